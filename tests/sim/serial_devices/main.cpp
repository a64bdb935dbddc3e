// The simulated serial studio devices as a program of their own, for a person who wants to run
// the application without the hardware:
//     serial_devices_sim --device sorvik --pty-link /tmp/turntable
// makes a pty pair, keeps /tmp/turntable.device and leaves /tmp/turntable for the program (whose
// port finder is then pointed at it). The halvik light box listens on TCP instead.

#include "sim/serial_devices/halvik_box_sim.h"
#include "sim/serial_devices/pty_pair.h"
#include "sim/serial_devices/ryx_light_sim.h"
#include "sim/serial_devices/sorvik_turntable_sim.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to end 0 and the event loop reads from end 1. Both are -1 until main()
// has made the pair, and the handler is installed only after that.
int signal_pipe[2] = { -1, -1 };

void on_signal(int)
{
    // A signal handler may call only async-signal-safe functions. write() is one,
    // QCoreApplication::quit() is not, so the handler just wakes the event loop; the value of the
    // byte does not matter.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[0], &byte, 1);
}

void print(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    // Output to a pipe is block buffered, so without the flush a script waiting for the "ready"
    // line could wait until the program ends.
    std::fflush(stdout);
}

// Has to be called before attach(), or the notes about opening the port, including the reason for
// a failure, are not printed.
void show_traffic(sim::serial_sim_device& device)
{
    QObject::connect(&device, &sim::serial_sim_device::request_received, [](const QByteArray& f) {
        print(QStringLiteral("<- %1").arg(sim::serial_sim_device::hex(f)));
    });
    QObject::connect(&device, &sim::serial_sim_device::reply_sent, [](const QByteArray& r) {
        print(QStringLiteral("-> %1").arg(sim::serial_sim_device::hex(r)));
    });
    QObject::connect(&device, &sim::serial_sim_device::message, [](const QString& t) { print(t); });
}

} // namespace

// Runs in four stages: read the options, build and configure one simulator, connect it to its
// line, then run the event loop until a signal or a lost line ends it. The exit code is 0 after a
// signal, 2 when the setup is refused, and 1 when the device cannot attach or socat fails or ends.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("serial_devices_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated serial studio devices: the Sorvik panorama turntable and the "
                       "ryx light controller on a pty, the halvik light box on TCP."));
    parser.addHelpOption();
    const QCommandLineOption device_option(QStringLiteral("device"),
        QStringLiteral("sorvik, ryx or halvik (default sorvik)."), QStringLiteral("name"),
        QStringLiteral("sorvik"));
    const QCommandLineOption pty_link_option(QStringLiteral("pty-link"),
        QStringLiteral("Start socat for a pty pair; the program opens <path>, the device keeps "
                       "<path>.device."),
        QStringLiteral("path"));
    const QCommandLineOption pty_option(QStringLiteral("pty"),
        QStringLiteral("Attach the device to an existing pty or serial device."),
        QStringLiteral("path"));
    const QCommandLineOption speed_option(QStringLiteral("degrees-per-second"),
        QStringLiteral("Turntable speed (default 36)."), QStringLiteral("d"), QStringLiteral("36"));
    const QCommandLineOption unit_option(QStringLiteral("time-unit-ms"),
        QStringLiteral("Length of one camera time unit in ms (default 100)."), QStringLiteral("ms"),
        QStringLiteral("100"));
    const QCommandLineOption progress_option(QStringLiteral("progress-tenths"),
        QStringLiteral("Send ':^' every this many tenths of a degree of a move (default 0: "
                       "never)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption channels_option(QStringLiteral("channels"),
        QStringLiteral("Channels of the light controller (default 4)."), QStringLiteral("n"),
        QStringLiteral("4"));
    const QCommandLineOption bind_option(QStringLiteral("bind"),
        QStringLiteral("Address of the halvik box's sockets (default 127.0.0.1)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption tcp_option(QStringLiteral("tcp-port"),
        QStringLiteral("Control port of the halvik box (default 20553)."), QStringLiteral("port"),
        QStringLiteral("20553"));
    const QCommandLineOption discovery_option(QStringLiteral("discovery-port"),
        QStringLiteral("Port on which the halvik box counts discovery datagrams (default 20553)."),
        QStringLiteral("port"), QStringLiteral("20553"));
    parser.addOptions({ device_option, pty_link_option, pty_option, speed_option, unit_option,
        progress_option, channels_option, bind_option, tcp_option, discovery_option });
    // Handles --help and unknown options by ending the process itself, so the code below sees only
    // known options. Their values are still unchecked text.
    parser.process(app);

    auto fail = [](const QString& text) {
        std::fprintf(stderr, "serial_devices_sim: %s\n", qPrintable(text));
        return 2;
    };
    // Accepts zero and fractions; callers add their own upper limit, and those that need a whole
    // number cut the fraction off, so "2.9" channels become 2. The value is written even when the
    // result is false, so it must not be used then.
    auto number = [&parser](const QCommandLineOption& option, double& value) {
        bool ok = false;
        value = parser.value(option).toDouble(&ok);
        return ok && value >= 0;
    };

    const QString kind = parser.value(device_option);
    // Once the branches below are passed, exactly one of these two is set, and the later code
    // tests device to tell a pty simulator from the TCP box.
    std::unique_ptr<sim::serial_sim_device> device;
    std::unique_ptr<sim::halvik_box_sim> box;
    double value = 0;
    if (kind == QLatin1String("sorvik")) {
        auto turntable = std::make_unique<sim::sorvik_turntable_sim>();
        // The order matters: number() fills value first, and the second test then excludes the
        // zero that number() lets through.
        if (!number(speed_option, value) || value <= 0)
            return fail(QStringLiteral("--degrees-per-second takes a positive number"));
        turntable->set_degrees_per_second(value);
        if (!number(unit_option, value))
            return fail(QStringLiteral("--time-unit-ms takes a number of 0 or more"));
        turntable->set_time_unit_ms(value);
        if (!number(progress_option, value))
            return fail(QStringLiteral("--progress-tenths takes a number of 0 or more"));
        turntable->set_progress_every_tenths(int(value));
        device = std::move(turntable);
    } else if (kind == QLatin1String("ryx")) {
        auto lights = std::make_unique<sim::ryx_light_sim>();
        // The controller reports its channel count in four bits, so 15 is the most it can tell the
        // host; 16 would be reported as 0.
        if (!number(channels_option, value) || value > 15)
            return fail(QStringLiteral("--channels takes 0..15"));
        lights->set_channels(int(value));
        device = std::move(lights);
    } else if (kind == QLatin1String("halvik")) {
        box = std::make_unique<sim::halvik_box_sim>();
        QObject::connect(
            box.get(), &sim::halvik_box_sim::message, [](const QString& t) { print(t); });
        // Prints the command as two hex digits, so 0x41 appears as "<- 41".
        QObject::connect(box.get(), &sim::halvik_box_sim::command_received,
            [](int c) { print(QStringLiteral("<- %1").arg(c, 2, 16, QLatin1Char('0'))); });
        const QHostAddress bind(parser.value(bind_option));
        // The address is parsed without a name lookup, so a host name such as "localhost" gives a
        // null address and is refused here.
        if (bind.isNull())
            return fail(QStringLiteral("--bind takes an IPv4 address"));
        // 0 is allowed and lets the system choose a free port, which is why the ready line below
        // asks the box for its ports instead of repeating the options.
        if (!number(tcp_option, value) || value > 65535)
            return fail(QStringLiteral("--tcp-port takes 0..65535"));
        if (!box->listen(bind, quint16(value)))
            return fail(QStringLiteral("cannot listen on the control port"));
        // The default equals the control port's, which causes no clash because TCP and UDP have
        // separate port spaces.
        if (!number(discovery_option, value) || value > 65535)
            return fail(QStringLiteral("--discovery-port takes 0..65535"));
        if (!box->listen_discovery(bind, quint16(value)))
            return fail(QStringLiteral("cannot bind the discovery port"));
        print(QStringLiteral("ready; halvik box on %1 port %2, discovery port %3")
                  .arg(bind.toString())
                  .arg(box->port())
                  .arg(box->discovery_port()));
    } else {
        return fail(QStringLiteral("--device takes sorvik, ryx or halvik"));
    }

    // Lives at function level because it has to last through the event loop. With --pty or the
    // halvik box it is never started, and stop() then returns at once.
    sim::pty_pair pair;
    if (device) {
        show_traffic(*device);
        // Equal flags mean that both options were given or neither was; exactly one is required.
        if (parser.isSet(pty_link_option) == parser.isSet(pty_option))
            return fail(QStringLiteral("give either --pty-link or --pty"));
        if (parser.isSet(pty_option)) {
            // attach() has already reported the reason through message(), so nothing more is
            // printed here.
            if (!device->attach(parser.value(pty_option)))
                return 1;
            print(QStringLiteral("ready; %1 on %2").arg(kind, parser.value(pty_option)));
        } else {
            const QString host = parser.value(pty_link_option);
            QObject::connect(&pair, &sim::pty_pair::ready, [&] {
                if (!device->attach(pair.device_path()))
                    app.exit(1);
                else
                    print(QStringLiteral("ready; the program opens %1").arg(host));
            });
            // Without socat the line is dead, so its end during the run ends the program with code
            // 1.
            QObject::connect(&pair, &sim::pty_pair::closed, &app, [&app] { app.exit(1); });
            QObject::connect(&pair, &sim::pty_pair::failed, &app, [&app](const QString& text) {
                std::fprintf(stderr, "serial_devices_sim: %s\n", qPrintable(text));
                app.exit(1);
            });
            // Started only after the signals are connected, so that none is missed. The pair is
            // not running yet, so a false result here can only come from a refused path.
            if (!pair.start(host + QStringLiteral(".device"), host))
                return fail(QStringLiteral("pty link paths may hold letters, digits and /._+- "
                                           "only"));
        }
    }

    // SIGINT and SIGTERM end the event loop, so that socat is stopped and its links removed.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) == 0) {
        auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
            char byte;
            // The byte has to be taken out, because the notifier keeps firing as long as the
            // socket is readable.
            [[maybe_unused]] const ssize_t n = ::read(signal_pipe[1], &byte, 1);
            app.quit();
        });
        // Installed last, when the socket pair and its reader exist. A signal that comes before
        // exec() is not lost: its byte waits in the socket until the loop runs. If socketpair()
        // fails, the default action stays and a signal kills the process without the cleanup
        // below.
        std::signal(SIGINT, on_signal);
        std::signal(SIGTERM, on_signal);
    }
    const int code = app.exec();
    // Stopping socat makes the pair emit closed(), which is cut off here because an intended end
    // is not a lost line. The device is detached before the pair stops, so it does not see its
    // port fail.
    QObject::disconnect(&pair, nullptr, nullptr, nullptr);
    if (device)
        device->detach();
    pair.stop();
    return code;
}
