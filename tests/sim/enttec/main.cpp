// enttec_sim: the receiving side of a simulated Enttec Open DMX USB interface as a program of its
// own, so that a person can watch what the application sends to the lights (see --help).
#include "sim/enttec/enttec_interface.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTextStream>

#include <csignal>

namespace {

// Prints what a host sends over the simulated line, with a time stamp on each note. main() turns
// the options into a packet size and a link path, connects the simulator's signals to handlers and
// only then starts the pty pair. After that the handlers do the work from the event loop and share
// the last packet, the last line text and a running count. A refused packet size or link path ends
// the program with 2, a failure reported by the simulator ends the event loop with 1.
const char* const description = R"(Simulated Enttec Open DMX USB interface, receiving side.

Makes a pty pair with socat; the application opens the host end as the interface's serial line
(250000 baud 8N2) and writes DMX packets to it. A pty carries no break, so packets are told apart
by their length (--packet-size, the start code and 512 channels by default). Every packet whose
levels differ from the one before is printed with its lit channels, and the line settings the
application put on its end are printed when they change.)";

void on_signal(int)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    const QCommandLineOption link_option(QStringLiteral("pty-link"),
        QStringLiteral("Path of the host end (default /tmp/enttec)."), QStringLiteral("path"),
        QStringLiteral("/tmp/enttec"));
    const QCommandLineOption size_option(QStringLiteral("packet-size"),
        QStringLiteral("Bytes per packet, start code included (default 513)."),
        QStringLiteral("bytes"), QString::number(sim::enttec_interface::default_packet_size));
    parser.addOption(link_option);
    parser.addOption(size_option);
    // Leaves the program by itself for --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    QTextStream out(stdout);
    // Qt::endl flushes as well as ending the line, so notes show at once even when the output goes
    // to a pipe.
    auto note = [&out](const QString& text) {
        out << QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")) << ' ' << text
            << Qt::endl;
    };

    bool ok = false;
    const int packet_size = parser.value(size_option).toInt(&ok);
    // The least is a start code and one channel, the most a start code and 512 channels.
    if (!ok || packet_size < 2 || packet_size > 513) {
        note(QStringLiteral("--packet-size must be 2 to 513"));
        return 2;
    }

    sim::enttec_interface interface;
    interface.set_packet_size(packet_size);
    QObject::connect(&interface, &sim::enttec_interface::failed, &app, [&](const QString& why) {
        note(why);
        app.exit(1);
    });
    QObject::connect(&interface, &sim::enttec_interface::ready, &app,
        [&](const QString& link) { note(QStringLiteral("ready: open %1").arg(link)); });

    // Starts empty, which no received packet is, so the first packet is printed even when it is
    // all dark.
    QByteArray previous;
    QString previous_line;
    long long count = 0;
    QObject::connect(
        &interface, &sim::enttec_interface::packet_received, &app, [&](const QByteArray& packet) {
            ++count;
            // The settings are read again at each packet, so a change of baud rate shows up with
            // the next packet that arrives.
            const auto line = interface.line_settings();
            const QString line_text = QStringLiteral("line %1 baud, %2 stop bits")
                                          .arg(line.output_baud)
                                          .arg(line.stop_bits);
            if (line.ok && line_text != previous_line) {
                note(line_text);
                previous_line = line_text;
            }
            if (packet != previous) {
                // count also includes the packets that were not printed: when packets 1 to 40 are
                // equal and 41 differs, the output shows 1 and then 41.
                note(QStringLiteral("packet %1: %2")
                         .arg(count)
                         .arg(sim::enttec_interface::describe(packet)));
                previous = packet;
            }
        });

    if (!interface.start(parser.value(link_option))) {
        note(QStringLiteral("the link path may hold letters, digits and /._+- only"));
        return 2;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    return app.exec();
}
