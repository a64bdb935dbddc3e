// Uploading 200 files of 4 MB to an S3-compatible server (s3rver on 127.0.0.1): our S3 package
// (one signed put at a time, streamed from disk) against `aws s3 cp --recursive` of Debian's
// awscli (its own thread pool, ten puts at once) into the same server. Files per second and
// MB/s for each, and the ratio of the two at the end. The files are written and read once
// before timing, so both read from the page cache. Puts go with an unsigned payload, as the
// provider sends them; a second row of ours signs every body (the file's SHA-256 before it is
// sent, as a client that signs payloads over plain http does), and two rows hash the same files
// with libcrypto, which the client uses, and with Qt's own SHA-256.
//
//     build-release/bench/bench_s3_upload [--files N] [--megabytes M] [--benchmark_repetitions=3]
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/s3_client.h"
#include "peer_process.h"

#include <benchmark/benchmark.h>

#include "ov/upload/s3/aws_sigv4_signer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Both sizes may be replaced in main by --files and --megabytes. That has to happen before setup
// is constructed, because its constructor writes the files from them, and count() later works out
// the rates from the same values.
int file_count = 200;
qint64 file_size = 4ll * 1024 * 1024;

// Built once in main and reached by the rows through `environment`. `ok` turns true only at the
// very end of the constructor, so a file that cannot be written or a server that does not start
// leaves it false and the upload rows skip themselves. `scratch` is declared first and so
// destroyed last, after the server whose folder lies inside it.
struct setup {
    QTemporaryDir scratch;
    QString files;
    peer_process s3rver;
    bool ok = false;

    setup()
    {
        files = scratch.filePath("files");
        QDir().mkpath(files);
        QByteArray block(static_cast<int>(file_size), Qt::Uninitialized);
        quint32 state = 12345;
        // A linear congruential generator modulo 2^32 with a fixed seed, so every run uploads the
        // same bytes. The top byte is taken because the low bits of such a generator repeat after
        // short periods. The first step takes 12345 to 87628868, whose top byte is 5.
        for (char& byte : block) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        for (int i = 0; i < file_count; ++i) {
            // The index overwrites the first bytes of the shared block, so no two files have the
            // same content or the same hash.
            std::memcpy(block.data(), &i, sizeof i);
            QFile file(files + QStringLiteral("/shot_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
                return;
        }
        // Warm the page cache.
        for (const QString& name : QDir(files).entryList(QDir::Files)) {
            QFile file(files + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly))
                while (!file.read(1 << 20).isEmpty()) { }
        }
        if (!s3rver.start_s3rver(scratch.filePath("s3rver"), { "ours", "awscli" })) {
            std::fprintf(stderr, "%s\n", qPrintable(s3rver.error()));
            return;
        }
        ok = true;
    }
};

setup* environment = nullptr;
// Mean seconds of one iteration, keyed by the row names that main looks up after the run. With
// repetitions, a later one replaces the value of the one before.
std::map<std::string, double> seconds_per_run;

void count(benchmark::State& state, const char* name, double seconds)
{
    seconds_per_run[name] = seconds;
    // The counter takes the amount of one iteration; the library multiplies it by the iterations
    // and divides by the total time. Three iterations of 200 files in 6 s give 200 * 3 / 6 = 100
    // files/s.
    state.counters["files/s"]
        = benchmark::Counter(file_count, benchmark::Counter::kIsIterationInvariantRate);
    // These are decimal megabytes: 200 files of 4 * 1024 * 1024 bytes count as 838.86 MB.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(file_count) * file_size / 1e6,
        benchmark::Counter::kIsIterationInvariantRate);
}

void s3_package(
    benchmark::State& state, ov::s3_client::payload_signing_policy signing, const char* name)
{
    if (!environment->ok) {
        state.SkipWithError("no s3rver");
        return;
    }
    ov::aws_client_configuration configuration;
    configuration.region = QStringLiteral("us-east-1");
    configuration.endpoint_override = environment->s3rver.endpoint();
    const auto client = std::make_shared<ov::s3_client>(
        ov::aws_credentials("S3RVER", "S3RVER"), configuration, signing);
    // Debug and info messages are dropped so that printing them does not count in the timing; the
    // rest still reach stderr. The handler is global to the process, so the previous one is put
    // back after the loop.
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        auto package = std::make_shared<ov::amazon_s3_upload_package>(
            QStringLiteral("run"), QStringLiteral("bench"));
        package->add_dir(environment->files, false, QString());
        package->set_params(
            { { "bucket", "ours" }, { "delimiter", "/" }, { "sns_enabled", false } });
        package->set_clients(client, nullptr);
        QEventLoop loop;
        // The loop is the connection's context object and is destroyed before the package, which
        // cuts the connection before the captured reference dangles.
        QObject::connect(package.get(), &ov::upload_package::state_changed, &loop,
            [&loop](ov::upload_package*, ov::upload_package_state s) {
                if (s == ov::upload_package_state::done || s == ov::upload_package_state::error)
                    loop.quit();
            });
        QElapsedTimer timer;
        timer.start();
        package->process();
        loop.exec();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
        // Leaves by break and not by return, so that the message handler is still restored below.
        if (package->get_state() != ov::upload_package_state::done) {
            state.SkipWithError(qPrintable(package->get_error_string()));
            break;
        }
    }
    qInstallMessageHandler(previous);
    count(state, name, runs ? total / runs : 0);
}

void tessaline_s3_package(benchmark::State& state)
{
    s3_package(state, ov::s3_client::payload_signing_policy::never, "ours");
}

void tessaline_s3_package_signed(benchmark::State& state)
{
    s3_package(state, ov::s3_client::payload_signing_policy::always, "ours, signed");
}

// The SHA-256 of every file, as a signed put computes it before sending.
void sha256_of_files(benchmark::State& state, bool libcrypto, const char* name)
{
    // `ok` is not asked here, as hashing needs the files but no server. The listing is made once,
    // outside the timed span.
    const QStringList names = QDir(environment->files).entryList(QDir::Files);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& file_name : names) {
            QFile file(environment->files + QLatin1Char('/') + file_name);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot read the files");
                // Returning without count() leaves no entry for this row, and main then omits the
                // SHA-256 line.
                return;
            }
            QByteArray hex;
            if (libcrypto) {
                QString error;
                if (!ov::aws_sigv4_signer::sha256_hex(&file, hex, error)) {
                    state.SkipWithError(qPrintable(error));
                    return;
                }
            } else {
                QCryptographicHash sha(QCryptographicHash::Sha256);
                sha.addData(&file);
                hex = sha.result().toHex();
            }
            benchmark::DoNotOptimize(hex);
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    count(state, name, runs ? total / runs : 0);
}

void sha256_libcrypto(benchmark::State& state)
{
    sha256_of_files(state, true, "sha256 libcrypto");
}

void sha256_qt(benchmark::State& state)
{
    sha256_of_files(state, false, "sha256 qt");
}

void awscli_cp_recursive(benchmark::State& state)
{
    if (!environment->ok) {
        state.SkipWithError("no s3rver");
        return;
    }
    // The credentials, region and config files are fixed here so that the user's own AWS settings
    // cannot change the result. Disabling the metadata service keeps the client from looking for
    // EC2.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AWS_ACCESS_KEY_ID", "S3RVER");
    env.insert("AWS_SECRET_ACCESS_KEY", "S3RVER");
    env.insert("AWS_DEFAULT_REGION", "us-east-1");
    env.insert("AWS_EC2_METADATA_DISABLED", "true");
    env.insert("AWS_CONFIG_FILE", "/dev/null");
    env.insert("AWS_SHARED_CREDENTIALS_FILE", "/dev/null");
    env.insert("AWS_PAGER", "");
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess aws;
        aws.setProcessEnvironment(env);
        aws.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        // The measured time includes starting the process, which every iteration pays anew.
        aws.start("/usr/bin/aws",
            { "s3", "cp", "--recursive", "--only-show-errors", "--endpoint-url",
                environment->s3rver.endpoint(), environment->files, "s3://awscli/run/" });
        aws.waitForFinished(-1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
        if (aws.exitStatus() != QProcess::NormalExit || aws.exitCode() != 0) {
            state.SkipWithError("aws s3 cp failed");
            break;
        }
    }
    count(state, "awscli", runs ? total / runs : 0);
}

} // namespace

BENCHMARK(tessaline_s3_package)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(awscli_cp_recursive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(tessaline_s3_package_signed)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(sha256_libcrypto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sha256_qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // These two options are read by hand, each taking the next argument as its value: --megabytes
    // 8 gives 8388608 bytes.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0)
            file_count = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--megabytes") == 0)
            file_size = std::atoll(argv[i + 1]) * 1024 * 1024;
    }
    ov::aws_api::init({});
    setup s;
    environment = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both sides send the same bytes, so the throughput ratio is the inverse ratio of the times: 6
    // s for awscli against 3 s for ours prints 2.00. count() is asked before operator[], which
    // would insert a missing row; rows left out by a filter thus print nothing.
    for (const char* ours : { "ours", "ours, signed" }) {
        if (seconds_per_run.count(ours) && seconds_per_run.count("awscli")
            && seconds_per_run[ours] > 0)
            std::printf("throughput %s / awscli: %.2f (%d files of %lld MB)\n", ours,
                seconds_per_run["awscli"] / seconds_per_run[ours], file_count,
                file_size / (1024 * 1024));
    }
    if (seconds_per_run.count("sha256 libcrypto") && seconds_per_run.count("sha256 qt")
        && seconds_per_run["sha256 libcrypto"] > 0)
        std::printf("SHA-256 of the files: libcrypto %.0f MB/s, Qt %.0f MB/s\n",
            double(file_count) * double(file_size) / 1e6 / seconds_per_run["sha256 libcrypto"],
            double(file_count) * double(file_size) / 1e6 / seconds_per_run["sha256 qt"]);
    environment = nullptr;
    ov::aws_api::shutdown({});
    return 0;
}
