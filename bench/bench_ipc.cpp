// Round trips per second and MB/s of the tool IPC's call_sync over loopback, against a plain
// QTcpSocket echo of the same bytes (the floor). Both peers run on a thread of their own with
// an event loop; the caller is the main thread, as in the application. A table of the median
// times per round trip and their ratio (ours / echo) for each payload size ends the listing.
#include "ov/ipc/ipc_payload.h"
#include "ov/ipc/ipc_v2_client.h"
#include "ov/ipc/ipc_v2_server.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Runs `make` on a new thread with an event loop; the object it returns lives there.
class peer_thread {
public:
    explicit peer_thread(std::function<QObject*()> make)
    {
        thread.start();
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context, [&] { object = make(); }, Qt::BlockingQueuedConnection);
    }
    ~peer_thread()
    {
        QMetaObject::invokeMethod(
            object, [this] { delete object; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QThread thread;
    QObject* object = nullptr;
};

// The tool's side: one command that answers with the bytes it was given.
struct ipc_peer {
    peer_thread runner { [] {
        auto* server = new ov::ipc_v2_server;
        server->set_port_lookup([](const QString&) { return quint16(0); });
        server->start(QStringLiteral("bench"));
        server->register_command(QStringLiteral("Echo"),
            [](QVariantMap arguments) { return arguments.value(QStringLiteral("data")); });
        return server;
    } };
    quint16 port() const { return static_cast<ov::ipc_v2_server*>(runner.object)->port(); }
};

// The floor: whatever arrives goes straight back.
struct echo_peer {
    peer_thread runner { [] {
        auto* server = new QTcpServer;
        server->listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(server, &QTcpServer::newConnection, server, [server] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                    [socket] { socket->write(socket->readAll()); });
            }
        });
        return server;
    } };
    quint16 port() const { return static_cast<QTcpServer*>(runner.object)->serverPort(); }
};

QVariantMap echo_arguments(int bytes)
{
    return { { QStringLiteral("data"), QByteArray(bytes, 'x') } };
}

// Bytes on the wire for one round trip of the IPC: the request frame and the reply frame.
qint64 round_trip_bytes(int bytes)
{
    const QVariantMap arguments = echo_arguments(bytes);
    return ov::ipc_payload::frame(
               QStringLiteral(">"), 1, ov::ipc_payload::request(QStringLiteral("Echo"), arguments))
               .size()
        + ov::ipc_payload::frame(
            QStringLiteral("<"), 1, ov::ipc_payload::value(arguments.value(QStringLiteral("data"))))
              .size();
}

// Microseconds per round trip of every run, by payload size, for the closing table of medians.
std::map<int, std::vector<double>> ours_us;
std::map<int, std::vector<double>> echo_us;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The usual listing; the measured runs' times are kept for the table.
class table_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const double us = run.GetAdjustedRealTime()
                * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond)
                / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const int bytes = std::atoi(run.run_name.args.c_str());
            if (run.run_name.function_name == "call_sync_round_trip")
                ours_us[bytes].push_back(us);
            else if (run.run_name.function_name == "plain_socket_echo")
                echo_us[bytes].push_back(us);
        }
    }
};

void report(benchmark::State& state, qint64 bytes_per_round_trip)
{
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes_per_round_trip);
    state.counters["round_trips_per_s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void call_sync_round_trip(benchmark::State& state)
{
    const int bytes = int(state.range(0));
    ipc_peer peer;
    ov::ipc_v2_client client;
    const quint16 port = peer.port();
    client.set_port_lookup([port](const QString&) { return port; });
    if (!client.start(QStringLiteral("bench"))) {
        state.SkipWithError("cannot connect");
        return;
    }
    const QVariantMap arguments = echo_arguments(bytes);
    // Warm: the first calls allocate the sockets' buffers.
    for (int i = 0; i < 10; ++i)
        client.call_sync(QStringLiteral("Echo"), arguments, 10000);
    long long failures = 0;
    for (auto _ : state) {
        if (client.call_sync(QStringLiteral("Echo"), arguments, 10000).toByteArray().size()
            != bytes)
            ++failures;
    }
    if (failures > 0)
        state.SkipWithError("a call failed");
    report(state, round_trip_bytes(bytes));
}

void plain_socket_echo(benchmark::State& state)
{
    const int bytes = int(state.range(0));
    echo_peer peer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), peer.port());
    if (!socket.waitForConnected(10000)) {
        state.SkipWithError("cannot connect");
        return;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The bytes of the same call's request frame go out and come back.
    const QByteArray frame = ov::ipc_payload::frame(QStringLiteral(">"), 1,
        ov::ipc_payload::request(QStringLiteral("Echo"), echo_arguments(bytes)));
    auto round_trip = [&] {
        socket.write(frame);
        qint64 received = 0;
        while (received < frame.size()) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
                return false;
            received += socket.readAll().size();
        }
        return true;
    };
    for (int i = 0; i < 10; ++i)
        round_trip();
    long long failures = 0;
    for (auto _ : state) {
        if (!round_trip())
            ++failures;
    }
    if (failures > 0)
        state.SkipWithError("an echo failed");
    report(state, 2 * qint64(frame.size()));
}

BENCHMARK(call_sync_round_trip)->Arg(0)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024)->UseRealTime();
BENCHMARK(plain_socket_echo)->Arg(0)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Every call logs two debug lines (sent, answered), on any transport alike; the figures are
    // about the transport.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Five runs of each, interleaved at random, so that a burst of load from elsewhere on the
    // machine does not fall on one side only; the table takes the medians. Flags given on the
    // command line come later and win.
    std::vector<char*> args { argv[0] };
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.end(), { repetitions, interleave });
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    table_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Medians of the repetitions.
    std::printf("\n%12s %14s %14s %8s\n", "payload", "ours us", "echo us", "ratio");
    for (const auto& entry : ours_us) {
        const auto echo = echo_us.find(entry.first);
        if (echo == echo_us.end())
            continue;
        const double ours = median(entry.second);
        const double floor = median(echo->second);
        if (floor <= 0)
            continue;
        std::printf("%12d %14.1f %14.1f %8.2f\n", entry.first, ours, floor, ours / floor);
    }
    return 0;
}
