// Sending a vehicle view to the media service: our package (one address request through the
// provider's network access manager, then one PUT per file, each streamed from disk straight
// into the connection by the provider's ov::http_sender over a connection kept from file to
// file, sent once more over a new one when the server has closed it) against curl doing the
// same two stages (one process for the request, one process that PUTs every file over one
// connection), and a table of the medians and their ratio (ours / curl) at the end. Both talk to
// the simulated service, started as a program of its own on 127.0.0.1 for each run, so the figures
// say how our client compares, not how fast a real service is. Two views: a spin of 24 pictures of
// 1 MiB and a single file of 32 MiB.
//
// Run from the release tree: build-release/bench/bench_media_service_upload
#include "uploads/media_service/tarsken_media_service_package.h"
#include "uploads/media_service/tarsken_media_service_provider.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int spin_files = 24;
constexpr int spin_file_size = 1 << 20;
constexpr int large_file_size = 32 << 20;
// Every upload stays in the simulator's memory: a handful of rounds per run keeps it small.
constexpr int rounds = 5;

QTemporaryDir* work_dir = nullptr;

QString folder_of(int view)
{
    return work_dir->filePath(view == 0 ? QStringLiteral("spin") : QStringLiteral("large"));
}

void write_files(const QString& folder, int count, int size)
{
    QDir().mkpath(folder);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        QRandomGenerator(quint32(i + 1))
            .fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
        QFile file(QStringLiteral("%1/Spin_%2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != size)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

// The simulated service as a child process for one run; it goes with the run.
class simulator {
public:
    bool start(QString& why)
    {
#ifndef MEDIA_SERVICE_SIM_PROGRAM
        why = QStringLiteral("built without the tests, so without media_service_sim");
        return false;
#else
        const QString port_file = work_dir->filePath(QStringLiteral("sim.port"));
        QFile::remove(port_file);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(MEDIA_SERVICE_SIM_PROGRAM),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                port_file, QStringLiteral("--no-auth") });
        if (!process.waitForStarted(10000)) {
            why = QStringLiteral("media_service_sim does not start");
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && process.state() == QProcess::Running) {
            QFile file(port_file);
            if (file.open(QIODevice::ReadOnly)) {
                const int port = file.readAll().trimmed().toInt();
                if (port > 0) {
                    base = QStringLiteral("http://127.0.0.1:%1").arg(port);
                    return true;
                }
            }
            QThread::msleep(10);
        }
        why = QStringLiteral("media_service_sim names no port");
        return false;
#endif
    }

    ~simulator()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    QString base;

private:
    QProcess process;
};

QVariantMap params(const QString& base)
{
    return { { QStringLiteral("api_base"), base }, { QStringLiteral("country"), "de" },
        { QStringLiteral("dealerId"), "BENCH" } };
}

// One view through our package; false when it does not end as done.
bool send_with_package(const QString& base, const QString& folder, const QString& vin)
{
    auto package = std::make_shared<tarsken_media_service_package>(vin, "EXTERIOR", 1);
    package->add_dir(folder, true, QString());
    package->set_params(params(base));
    QEventLoop loop;
    QObject::connect(package.get(), &ov::upload_package::state_changed, &loop, [&] {
        const ov::upload_package_state state = package->get_state();
        if (state == ov::upload_package_state::done || state == ov::upload_package_state::error)
            loop.quit();
    });
    package->process();
    loop.exec();
    return package->get_state() == ov::upload_package_state::done;
}

bool run_curl(const QStringList& arguments, QByteArray* out)
{
    QProcess curl;
    if (!out)
        curl.setStandardOutputFile(QProcess::nullDevice());
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(600000))
        return false;
    if (out)
        *out = curl.readAllStandardOutput();
    return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

// The same view through curl: the address request, then every file in one curl run.
bool send_with_curl(const QString& base, const QString& folder, const QString& vin)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    const QJsonObject request { { "country", "de" }, { "dealerId", "BENCH" },
        { "urlValidForSeconds", 10800 }, { "vin", vin },
        { "fileNames", QJsonArray::fromStringList(names) }, { "revision", 1 },
        { "viewType", "EXTERIOR" } };
    QByteArray answer;
    if (!run_curl({ "-s", "-f", "-H", "Content-Type: application/json", "--data-binary",
                      QString::fromUtf8(QJsonDocument(request).toJson()),
                      base + tarsken_media_service_package::path_360_degree_images },
            &answer))
        return false;
    const QJsonArray entries
        = QJsonDocument::fromJson(answer).object().value("presignedUrlEntryList").toArray();
    if (entries.size() != names.size())
        return false;
    QStringList arguments { "-s", "-f", "--globoff", "-H", "Content-Type: image/jpeg" };
    for (const QJsonValue& entry : entries) {
        const int number = entry.toObject().value("number").toInt(-1);
        if (number < 0 || number >= names.size())
            return false;
        arguments << "-T" << folder + '/' + names[number]
                  << entry.toObject().value("presignedUrl").toString();
    }
    return run_curl(arguments, nullptr);
}

using sender = bool (*)(const QString&, const QString&, const QString&);

// Milliseconds per view of every repetition, by sender and view, for the closing table.
std::map<QString, std::map<int, std::vector<double>>> ms_per_view;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void run(benchmark::State& state, sender send, const char* who)
{
    const QString folder = folder_of(int(state.range(0)));
    simulator sim;
    QString why;
    if (!sim.start(why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    static int vin_number = 0;
    auto next_vin = [who] { return QStringLiteral("%1-%2").arg(who).arg(++vin_number); };
    // Warms the files' pages and the connection set-up paths before timing.
    if (!send(sim.base, folder, next_vin())) {
        state.SkipWithError("the warm-up upload failed");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (!send(sim.base, folder, next_vin())) {
            state.SkipWithError("an upload failed");
            return;
        }
    }
    if (state.iterations() > 0)
        ms_per_view[QString::fromLatin1(who)][int(state.range(0))].push_back(
            double(clock.nsecsElapsed()) / 1e6 / double(state.iterations()));
    const qint64 bytes
        = state.range(0) == 0 ? qint64(spin_files) * spin_file_size : qint64(large_file_size);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = state.range(0) == 0 ? spin_files : 1;
}

void BM_package(benchmark::State& state)
{
    run(state, &send_with_package, "OURS");
}

void BM_curl(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    run(state, &send_with_curl, "CURL");
}

// Argument 0: the spin of 24 pictures; 1: one large file.
BENCHMARK(BM_package)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(rounds)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_curl)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(rounds)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The package logs every file; the figures are what this program is for.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    work_dir = &dir;
    write_files(folder_of(0), spin_files, spin_file_size);
    write_files(folder_of(1), 1, large_file_size);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Medians of the repetitions.
    std::printf("\n%-28s %10s %10s %8s\n", "view", "ours ms", "curl ms", "ratio");
    for (const int view : { 0, 1 }) {
        const double ours = median(ms_per_view["OURS"][view]);
        const double curl = median(ms_per_view["CURL"][view]);
        std::printf("%-28s %10.1f %10.1f %8s\n",
            view == 0 ? "spin of 24 files of 1 MiB" : "one file of 32 MiB", ours, curl,
            ours > 0 && curl > 0 ? qPrintable(QString::number(ours / curl, 'f', 2)) : "-");
    }
    return 0;
}
