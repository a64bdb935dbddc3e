// vorbelin_sim: the simulated vorbelin studio controller as a program of its own, so that a
// person can point the application at it (see --help). Every frame received and sent is printed
// in hexadecimal; faults are injected by typing commands on standard input.
#include "sim/vorbelin/vorbelin_controller.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// This text is shown in two places: main() hands it to the command line parser for --help, and the
// typed command "help" writes it out as it stands. It is plain ASCII, which suits both the
// fromLatin1() conversion there and the direct fputs() here. A new option or command has to be
// described here by hand, and standalone_program() in the tests looks for some of these words.
const char* const description
    = R"(Simulated vorbelin studio controller: turntable, camera output, DMX lights and laser.

Serves the controller's 9-byte frames over TCP and over a serial line (a pty pair made by
socat), and answers the UDP discovery datagram "VORBELIN". Every socket binds 127.0.0.1 unless
--bind says otherwise; discovery then also listens on 127.255.255.255, and answers go only to
loopback senders unless --allow-remote-discovery is given.

To run the application against it without hardware:
  vorbelin_sim                             network: TCP 127.0.0.1:10001, discovery on 20555
  (the application's discovery broadcast must be set to 127.255.255.255, or its address set to
  127.0.0.1 with "connect to specific address")
  vorbelin_sim --pty-link /tmp/vorbelin    USB: the application opens /tmp/vorbelin
  vorbelin_sim --pty-link /tmp/vorbelin --address 15   USB long distance mode, a box that has
                                           not been configured (use --address 2 for one that has)

Behaviour where the real controller's is not known (all configurable):
  - a move at 100 % speed turns --degrees-per-second degrees per second (default 36), at p %
    p/100 of that, without a ramp; time runs --time-scale times faster than real time;
  - move types: 0 the shorter way, 1 positive sense, 2 negative sense, 3 relative;
  - the motor latch is set when a motion ends or on a stop, the camera latch when a shot ends
    (focus + trigger duration); a status request with sub-type 1 reports, then clears both;
  - a shooting run turns the shooting angle (default 360) once per layer and fires the camera
    at evenly spaced angles;
  - DMX: sub 1..128 store levels, 0x81/0x84 show them, 0x82 darkens, 0x83 clears the store;
    0x83, 0x84 and command 25 need firmware 1.9.4 or newer;
  - one TCP connection at a time: a new one replaces the old one.

Commands on standard input (numbers decimal or 0x hexadecimal; [command] limits a fault to
frames of that command code):
  corrupt-next [count] [command]      take requests as damaged: status 1 "Checksum Error"
  corrupt-reply [count] [command]     send replies with a wrong checksum byte
  drop-next [count] [command]         execute, but send no reply
  error-next <status> [count] [command]  answer with that status, do not execute
  wrong-command-next [count] [command]   reply naming another command code
  split-next [first] [count] [command]   send replies in two pieces
  clear-faults                        forget faults not used yet
  silent on|off                       receive, but neither execute nor answer anything
  echo on|off                         echo every byte on the serial line
  pulse-limit on|off, auto-mode on|off, wifi on|off   status bits
  position?  status?  dmx?            print the turntable position, status bits, DMX levels
  position <degrees>                  put the turntable there
  firmware <major.minor.patch>        change the reported firmware version
  answer-form <template>              discovery answer: {name} {address} {address0} {port} {nul}
  send <hex bytes> [serial]           write raw bytes to the host
  disconnect                          close the TCP connection
  quit)";

// A connected socket pair that carries a signal into the event loop: on_signal() writes into end 0
// and a QSocketNotifier in main() watches end 1. Both stay -1 until socketpair() has succeeded.
int signal_pipe[2] = { -1, -1 };

// Runs in signal context, where Qt calls such as quit() are not allowed, but POSIX permits
// write(). It therefore sends one byte through signal_pipe, and the notifier in main() does the
// actual quitting later, from the event loop.
void on_signal(int)
{
    // The value of the byte carries no meaning; its arrival is the message.
    const char byte = 1;
    // A handler has nowhere to report a failed write, so the result is only kept to satisfy
    // compilers that warn about an ignored return value of write().
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[0], &byte, 1);
}

// Writes one line with the local time in front, for instance "14:03:07.250 ok: no faults pending".
// Signal handlers of the box and the typed commands both report through it.
void print(const QString& line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz "))
        + line + QLatin1Char('\n');
    std::fputs(stamped.toLocal8Bit().constData(), stdout);
    // Output into a pipe is buffered in blocks, so without the flush a program reading this one
    // would wait for lines that were printed long ago. standalone_program() in the tests reads the
    // output that way.
    std::fflush(stdout);
}

// Reads a whole number and tells whether the entire text was one. On failure toInt() returns 0, so
// value is overwritten even then, and callers have to look at the result before using it.
bool parse_number(const QString& text, int& value)
{
    bool ok = false;
    // Base 0 picks the base from the prefix as C does: "24" gives 24, "0x18" gives 24 as well, and
    // a leading zero alone means octal, so "010" gives 8.
    value = text.toInt(&ok, 0);
    return ok;
}

// Splits at the dots and reads the three parts as numbers: "1.9.4" gives 1, 9 and 4, while "1.9"
// fails on the part count. The tests run from left to right and stop at the first failure, so the
// outputs are all set only when the result is true.
bool parse_firmware(const QString& text, int& major, int& minor, int& patch)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    return parts.size() == 3 && parse_number(parts[0], major) && parse_number(parts[1], minor)
        && parse_number(parts[2], patch);
}

// Accepts exactly "on" and "off" in lower case. With other text it returns false and leaves the
// output as it was.
bool parse_switch(const QString& text, bool& on)
{
    if (text == QLatin1String("on")) {
        on = true;
        return true;
    }
    if (text == QLatin1String("off")) {
        on = false;
        return true;
    }
    return false;
}

// Turns lines typed on standard input into calls on the simulated box. It has no thread of its
// own: the notifier calls read_input() from the event loop, which cuts the bytes into lines and
// passes them to run(), so a command never runs in the middle of the handling of a frame. No
// Q_OBJECT is needed, because the class declares no signals or slots and connects a lambda.
class console : public QObject {
public:
    // Keeps references to both objects, so they have to outlive the console. In main() it is
    // declared after them and is therefore destroyed first.
    console(sim::vorbelin_controller& box, QCoreApplication& app)
        : box(box)
        , app(app)
        , notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&notifier, &QSocketNotifier::activated, this, [this] { read_input(); });
    }

private:
    // Takes what is there, at most 512 bytes, and returns to the event loop. Longer input is no
    // problem, since the notifier fires again as long as unread bytes remain.
    void read_input()
    {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // No more commands (end of input or no terminal): the box keeps running.
            notifier.setEnabled(false);
            return;
        }
        // A chunk may end in the middle of a line, so bytes are collected in pending and only
        // complete lines are taken out. Text without a final newline waits there and is not run.
        pending.append(chunk, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            // The conversion is done on a whole line, so a multi-byte character cut in two by the
            // chunk limit is put together again first. trimmed() also removes the carriage return
            // of a CR LF line end.
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // run() takes the first word without looking whether there is one, so blank lines have
            // to be stopped here.
            if (!line.isEmpty())
                run(line);
        }
    }

    // Reads the optional [count] [command] arguments from position `from` on.
    bool count_and_command(const QStringList& words, int from, int& count, int& command)
    {
        // These values stand when the arguments are left out: one request, and -1, which no
        // one-byte command code can equal, for no particular command.
        count = 1;
        command = -1;
        // For "drop-next 2 24" from is 1: words[1] gives the count 2 and words[2] the command 24.
        // Words that are not there are skipped, words that are no numbers make the whole command
        // fail.
        if (words.size() > from && !parse_number(words[from], count))
            return false;
        if (words.size() > from + 1 && !parse_number(words[from + 1], command))
            return false;
        // Anything after the two optional words is refused. With from = 1 at most three words are
        // accepted, so "drop-next 2 24 9" fails.
        return words.size() <= from + 2;
    }

    // Carries out one line through a single chain of conditions. Several conditions also read the
    // arguments: the verb is compared first, so that count, command, number and on are filled for
    // the matching verb, and arguments that do not parse let the line fall through to "unknown
    // command" at the end. Other branches check their arguments inside and print a usage line
    // instead.
    void run(const QString& line)
    {
        // Empty parts are skipped so that several blanks between two words count as one and do not
        // shift the argument positions.
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.first();
        int count = 1, command = -1, number = 0;
        bool on = false;
        using kind = sim::vorbelin_controller::fault_kind;

        if (verb == QLatin1String("quit") || verb == QLatin1String("exit")) {
            // quit() makes exec() return 0 in main(), after which the box and its links are
            // cleaned up as main() leaves.
            app.quit();
        } else if (verb == QLatin1String("help")) {
            std::fputs(description, stdout);
            std::fputs("\n", stdout);
            std::fflush(stdout);
        } else if ((verb == QLatin1String("corrupt-next") || verb == QLatin1String("corrupt-reply")
                       || verb == QLatin1String("drop-next")
                       || verb == QLatin1String("wrong-command-next"))
            && count_and_command(words, 1, count, command)) {
            // The condition above let in four verbs and three are tested here, so the last value
            // belongs to wrong-command-next. A fifth verb added above needs its own case, or it
            // would silently become a wrong_command fault.
            const kind k = verb == QLatin1String("corrupt-next") ? kind::damaged_request
                : verb == QLatin1String("corrupt-reply")         ? kind::corrupt_reply_checksum
                : verb == QLatin1String("drop-next")             ? kind::drop_reply
                                                                 : kind::wrong_command;
            box.inject_fault(k, count, command);
            print(QStringLiteral("ok: %1 for %2 request(s)").arg(verb).arg(count));
        } else if (verb == QLatin1String("error-next") && words.size() >= 2
            && parse_number(words[1], number) && count_and_command(words, 2, count, command)) {
            // The status is passed on without a range check, so that a host can also be shown
            // codes outside the known table. "error-next 7 2 4" answers two requests with command
            // code 4 with status 7 and carries out neither.
            box.error_next(number, count, command);
            print(QStringLiteral("ok: status %1 (%2) for %3 request(s)")
                      .arg(number)
                      .arg(sim::vorbelin_controller::status_text(number))
                      .arg(count));
        } else if (verb == QLatin1String("split-next")) {
            // Without an argument a 9-byte reply is cut after 4 bytes, leaving 5 for the second
            // piece.
            int first = 4;
            if (words.size() >= 2 && !parse_number(words[1], first)) {
                print(QStringLiteral("usage: split-next [first] [count] [command]"));
                return;
            }
            // Here the optional words start at position 2, behind the size of the first piece. For
            // a bare "split-next" the list is shorter than that, and the defaults stand.
            if (!count_and_command(words, 2, count, command)) {
                print(QStringLiteral("usage: split-next [first] [count] [command]"));
                return;
            }
            box.split_next(first, count, command);
            print(QStringLiteral("ok: split replies after %1 bytes").arg(first));
        } else if (verb == QLatin1String("clear-faults")) {
            box.clear_faults();
            print(QStringLiteral("ok: no faults pending"));
        } else if (words.size() == 2 && parse_switch(words[1], on)
            && (verb == QLatin1String("silent") || verb == QLatin1String("echo")
                || verb == QLatin1String("pulse-limit") || verb == QLatin1String("auto-mode")
                || verb == QLatin1String("wifi"))) {
            // One condition has already read the on or off word for all five switches. The final
            // else therefore means wifi, and a new switch has to be added both above and before
            // that else.
            if (verb == QLatin1String("silent"))
                box.set_silent(on);
            else if (verb == QLatin1String("echo"))
                box.set_serial_echo(on);
            else if (verb == QLatin1String("pulse-limit"))
                box.set_pulse_limit_exceeded(on);
            else if (verb == QLatin1String("auto-mode"))
                box.set_auto_mode(on);
            else
                box.set_wifi_on(on);
            // Both texts go into one arg() call, which fills the places in one pass, so that a
            // percent sign inside a text cannot be taken for another place.
            print(QStringLiteral("ok: %1 %2").arg(verb, words[1]));
        } else if (verb == QLatin1String("position?")) {
            // Prints the exact position with three decimals next to the whole degrees that the box
            // reports to the host, which makes it visible what is lost in the frame.
            print(QStringLiteral("position %1 degrees (reported %2), %3")
                      .arg(box.turntable().position(), 0, 'f', 3)
                      .arg(box.turntable().reported_position())
                      .arg(box.turntable().motor_running() ? "running" : "standing"));
        } else if (verb == QLatin1String("position") && words.size() == 2) {
            bool ok = false;
            // Fractions are accepted, with a point as the decimal sign whatever the locale of the
            // system.
            const double degrees = words[1].toDouble(&ok);
            if (!ok) {
                print(QStringLiteral("usage: position <degrees>"));
                return;
            }
            box.turntable().set_position(degrees);
            // Answers with the position as the box reports it, not with the typed text, so a
            // person sees at once what the host will read.
            print(QStringLiteral("ok: position %1").arg(box.turntable().reported_position()));
        } else if (verb == QLatin1String("status?")) {
            const auto& t = box.turntable();
            // The two status bytes are printed as two hexadecimal digits with a leading zero, so 1
            // appears as 01. The three version numbers are first joined into one text, so that
            // they fill the single place %9.
            print(QStringLiteral("status %1 %2: running %3, motor latch %4, camera %5, camera "
                                 "latch %6, address %7, dmx address %8, firmware %9")
                      .arg(box.status_byte(), 2, 16, QLatin1Char('0'))
                      .arg(box.status_byte2(), 2, 16, QLatin1Char('0'))
                      .arg(t.motor_running())
                      .arg(t.motor_latch())
                      .arg(t.camera_active())
                      .arg(t.camera_latch())
                      .arg(box.address())
                      .arg(box.dmx_address())
                      .arg(QStringLiteral("%1.%2.%3")
                               .arg(box.firmware()[0])
                               .arg(box.firmware()[1])
                               .arg(box.firmware()[2])));
        } else if (verb == QLatin1String("dmx?")) {
            // Channels are counted from 1 to 512, as in DMX. Dark ones are left out to keep the
            // line readable: levels of 255 on channel 1 and 10 on channel 6 print as "1=255 6=10".
            QStringList lit;
            for (int channel = 1; channel <= 512; ++channel) {
                if (box.dmx_level(channel) > 0)
                    lit << QStringLiteral("%1=%2").arg(channel).arg(box.dmx_level(channel));
            }
            print(QStringLiteral("dmx: %1; laser %2")
                      .arg(lit.isEmpty() ? QStringLiteral("all dark") : lit.join(QLatin1Char(' ')))
                      .arg(box.laser_on() ? "on" : "off"));
        } else if (verb == QLatin1String("firmware") && words.size() == 2) {
            // Left without values on purpose: they are read only after parse_firmware() has
            // returned true, and by then it has set all three.
            int major, minor, patch;
            if (!parse_firmware(words[1], major, minor, patch)) {
                print(QStringLiteral("usage: firmware <major.minor.patch>"));
                return;
            }
            box.set_firmware(major, minor, patch);
            print(QStringLiteral("ok: firmware %1").arg(words[1]));
        } else if (verb == QLatin1String("answer-form") && words.size() >= 2) {
            // Takes everything behind the first blank from the line itself, not from the split
            // words, so that several blanks inside a template survive. The condition asks for at
            // least two words, so a blank is certain to be found.
            box.set_discovery_answer_template(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
            print(QStringLiteral("ok: discovery answer \"%1\"")
                      .arg(QString::fromLatin1(box.discovery_answer())
                               .replace(QLatin1Char('\0'), QStringLiteral("\\0"))));
        } else if (verb == QLatin1String("send") && words.size() >= 2) {
            // TCP is the default; a last word "serial" or "tcp" names the line explicitly.
            QString link = QStringLiteral("tcp");
            QStringList hex_words = words.mid(1);
            if (hex_words.last() == QLatin1String("serial")
                || hex_words.last() == QLatin1String("tcp"))
                link = hex_words.takeLast();
            // The words are joined before they are read in pairs, so each byte needs two digits:
            // "01 18" gives two bytes, while "1 2" would give the single byte 0x12. No checksum is
            // added, the bytes go out as typed.
            const QByteArray bytes = QByteArray::fromHex(hex_words.join(QString()).toLatin1());
            box.send_raw(bytes, link);
        } else if (verb == QLatin1String("disconnect")) {
            box.disconnect_tcp_client();
            print(QStringLiteral("ok: disconnecting"));
        } else {
            print(QStringLiteral("unknown command \"%1\"; type help").arg(line));
        }
    }

    // The box and the application belong to main(); the console merely uses them.
    sim::vorbelin_controller& box;
    QCoreApplication& app;
    QSocketNotifier notifier;
    // Bytes received after the last newline, waiting for the rest of their line.
    QByteArray pending;
};

} // namespace

// Works in a fixed order: define and read the options, connect the printing, pass the settings to
// the box, open the TCP server, discovery and the serial line, then hand over to the event loop. A
// wrong argument returns 2, a line or port that cannot be opened returns 1, and a normal quit
// returns 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorbelin_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addHelpOption();
    const QCommandLineOption bind_option(QStringLiteral("bind"),
        QStringLiteral("Address of the TCP server and of discovery (default 127.0.0.1)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption tcp_option(QStringLiteral("tcp-port"),
        QStringLiteral("TCP port of the control connection (default 10001, 0: any free port)."),
        QStringLiteral("port"), QStringLiteral("10001"));
    const QCommandLineOption no_tcp_option(
        QStringLiteral("no-tcp"), QStringLiteral("No TCP server."));
    const QCommandLineOption discovery_option(QStringLiteral("discovery-port"),
        QStringLiteral("UDP port on which discovery is answered (default 20555)."),
        QStringLiteral("port"), QStringLiteral("20555"));
    const QCommandLineOption no_discovery_option(
        QStringLiteral("no-discovery"), QStringLiteral("Do not answer discovery."));
    // Has no default value, because the code below asks with isSet() whether to fall back to the
    // --bind address.
    const QCommandLineOption discovery_bind_option(QStringLiteral("discovery-bind"),
        QStringLiteral("Address for discovery (default: the --bind address; with a 127.x address "
                       "127.255.255.255 is listened on as well, 0.0.0.0 listens everywhere)."),
        QStringLiteral("address"));
    const QCommandLineOption answer_port_option(QStringLiteral("answer-port"),
        QStringLiteral("UDP port the discovery answer goes to (default 20556, 0: the sender's "
                       "port)."),
        QStringLiteral("port"), QStringLiteral("20556"));
    const QCommandLineOption answer_address_option(QStringLiteral("answer-address"),
        QStringLiteral("Address the discovery answer goes to (default: the sender's)."),
        QStringLiteral("address"));
    const QCommandLineOption answer_form_option(QStringLiteral("answer-form"),
        QStringLiteral("Discovery answer template (default \"{name},{address}:{port}\"; "
                       "\"{name},{address0}:{port}\" writes the address with leading zeros, "
                       "\"{name},{address}\" leaves the port out)."),
        QStringLiteral("template"), QStringLiteral("{name},{address}:{port}"));
    const QCommandLineOption name_option(QStringLiteral("name"),
        QStringLiteral("Box name in the discovery answer (default VORBELIN-SIM)."),
        QStringLiteral("name"), QStringLiteral("VORBELIN-SIM"));
    const QCommandLineOption advertise_address_option(QStringLiteral("advertise-address"),
        QStringLiteral("Address text in the discovery answer (default: the TCP address)."),
        QStringLiteral("text"));
    const QCommandLineOption advertise_port_option(QStringLiteral("advertise-port"),
        QStringLiteral("Port in the discovery answer (default: the TCP port)."),
        QStringLiteral("port"));
    const QCommandLineOption remote_option(QStringLiteral("allow-remote-discovery"),
        QStringLiteral("Answer discovery from and to addresses outside 127.0.0.0/8."));
    // This option and --pty are two ways to get the one serial line of the box: here a pair is
    // created by socat, there an existing device is opened.
    const QCommandLineOption pty_link_option(QStringLiteral("pty-link"),
        QStringLiteral("Start socat for a pty pair; the host opens <path>, the box keeps "
                       "<path>.box."),
        QStringLiteral("path"));
    const QCommandLineOption pty_option(QStringLiteral("pty"),
        QStringLiteral("Attach the box to an existing pty or serial device."),
        QStringLiteral("path"));
    const QCommandLineOption echo_option(
        QStringLiteral("echo"), QStringLiteral("Echo every byte on the serial line."));
    const QCommandLineOption firmware_option(QStringLiteral("firmware"),
        QStringLiteral("Firmware version (default 1.9.4)."), QStringLiteral("x.y.z"),
        QStringLiteral("1.9.4"));
    const QCommandLineOption sensor_option(QStringLiteral("sensor-type"),
        QStringLiteral("Position sensor type (default 1)."), QStringLiteral("n"),
        QStringLiteral("1"));
    const QCommandLineOption address_option(QStringLiteral("address"),
        QStringLiteral("Module address (default 1; 15: not configured, 2: configured on the long "
                       "distance line)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption dmx_option(QStringLiteral("dmx-address"),
        QStringLiteral("Module address of the DMX output (default: the module address)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption mirrored_option(QStringLiteral("mirrored-motor"),
        QStringLiteral("Address of a mirrored second motor (default 0: none)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption reply_address_option(QStringLiteral("reply-address"),
        QStringLiteral("Byte 0 of every reply (default 0)."), QStringLiteral("n"),
        QStringLiteral("0"));
    const QCommandLineOption focus_option(QStringLiteral("focus-ms"),
        QStringLiteral("Focus duration held by the box (default 100)."), QStringLiteral("ms"),
        QStringLiteral("100"));
    const QCommandLineOption trigger_option(QStringLiteral("trigger-ms"),
        QStringLiteral("Trigger duration held by the box (default 100)."), QStringLiteral("ms"),
        QStringLiteral("100"));
    const QCommandLineOption speed_option(QStringLiteral("degrees-per-second"),
        QStringLiteral("Turning speed at 100 % (default 36)."), QStringLiteral("d"),
        QStringLiteral("36"));
    const QCommandLineOption scale_option(QStringLiteral("time-scale"),
        QStringLiteral("Simulated time runs this many times faster (default 1)."),
        QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption trigger_out_option(QStringLiteral("trigger-out"),
        QStringLiteral("Camera output: one UDP datagram \"TRIGGER <shot> <degrees>\" per shot to "
                       "this port on 127.0.0.1, where a camera double (camera_double) listens."),
        QStringLiteral("port"));
    const QCommandLineOption quiet_option(QStringLiteral("quiet"),
        QStringLiteral("Do not print the frames of the status and position polls."));
    // An option that is missing from this list is unknown to the parser, and using it on the
    // command line ends the program with an error.
    parser.addOptions({ bind_option, tcp_option, no_tcp_option, discovery_option,
        no_discovery_option, discovery_bind_option, answer_port_option, answer_address_option,
        answer_form_option, name_option, advertise_address_option, advertise_port_option,
        remote_option, pty_link_option, pty_option, echo_option, firmware_option, sensor_option,
        address_option, dmx_option, mirrored_option, reply_address_option, focus_option,
        trigger_option, speed_option, scale_option, quiet_option, trigger_out_option });
    // process() itself ends the program for --help and for unknown options. It runs before the box
    // exists, so no port has been opened by then.
    parser.process(app);

    // Prints the reason to standard error, apart from the frame log on standard output, and
    // returns the exit code so that the caller can write "return fail(...)".
    auto fail = [](const QString& text) {
        std::fprintf(stderr, "vorbelin_sim: %s\n", qPrintable(text));
        return 2;
    };
    // Reads an option as a whole number and checks it against an inclusive range. A default value
    // passes through the same check. value is overwritten even when the check fails, so it may be
    // used only after a true result.
    auto number = [&parser](const QCommandLineOption& option, int low, int high, int& value) {
        return parse_number(parser.value(option), value) && value >= low && value <= high;
    };

    // Declared after the application object, so it is destroyed before it on each way out of
    // main(), the early returns included.
    sim::vorbelin_controller box;
    const bool quiet = parser.isSet(quiet_option);
    // The connections are made before the settings and the opening of ports, so that whatever the
    // box reports while it starts is printed too.
    QObject::connect(
        &box, &sim::vorbelin_controller::message, [](const QString& text) { print(text); });
    QObject::connect(&box, &sim::vorbelin_controller::frame_received,
        [quiet](const QString& link, const QByteArray& frame) {
            // In a request the command code is byte 1. Codes 15 and 16 are the position and status
            // queries, which a host repeats so often that they would bury the rest of the log.
            if (quiet && (frame[1] == 15 || frame[1] == 16))
                return;
            // The width -6 pads the name of the line on the right to six characters, the length of
            // "serial", so that the bytes of both lines stand in the same column: "tcp" is
            // followed by three filling blanks and the one of the template.
            print(QStringLiteral("<- %1 %2  %3")
                      .arg(link, -6)
                      .arg(sim::vorbelin_controller::hex(frame),
                          sim::vorbelin_controller::describe_request(frame)));
        });
    QObject::connect(&box, &sim::vorbelin_controller::frame_sent,
        [quiet](const QString& link, const QByteArray& frame) {
            // In a reply the command code is byte 3 and the status byte 2. Only polls answered
            // with 100, the status of success, are hidden: 00 01 64 0f ... is left out, while 00
            // 01 01 0f ... is an error and still printed.
            if (quiet && (frame[3] == 15 || frame[3] == 16) && quint8(frame[2]) == 100)
                return;
            // The status is converted through quint8, because a plain char may be signed and a
            // code above 127 would then reach status_text() as a negative number.
            print(QStringLiteral("-> %1 %2  %3")
                      .arg(link, -6)
                      .arg(sim::vorbelin_controller::hex(frame),
                          sim::vorbelin_controller::status_text(quint8(frame[2]))));
        });
    QObject::connect(&box, &sim::vorbelin_controller::raw_sent,
        [](const QString& link, const QByteArray& bytes) {
            // Bytes sent by hand need not form a frame, so they are printed without an attempt to
            // explain them.
            print(QStringLiteral("-> %1 %2  (raw)")
                      .arg(link, -6)
                      .arg(sim::vorbelin_controller::hex(bytes)));
        });
    QObject::connect(&box.turntable(), &sim::vorbelin_turntable::motion_finished, [](int position) {
        print(QStringLiteral("turntable at rest at %1 degrees").arg(position));
    });
    QObject::connect(&box, &sim::vorbelin_controller::serial_ready,
        [](const QString& path) { print(QStringLiteral("serial: the host opens %1").arg(path)); });
    // A serial line that fails while the event loop runs ends the program with 1, the same code as
    // a failure to open it below.
    QObject::connect(&box, &sim::vorbelin_controller::serial_error, &app,
        [&app](const QString&) { app.exit(1); });

    int major, minor, patch;
    if (!parse_firmware(parser.value(firmware_option), major, minor, patch))
        return fail(QStringLiteral("--firmware takes major.minor.patch"));
    box.set_firmware(major, minor, patch);
    // Shared by the checks below, each of which overwrites it. A setter therefore has to stand
    // directly behind its own check.
    int value = 0;
    if (!number(sensor_option, 0, 255, value))
        return fail(QStringLiteral("--sensor-type takes 0..255"));
    box.set_position_sensor_type(value);
    if (!number(address_option, 1, 254, value))
        return fail(QStringLiteral("--address takes 1..254"));
    box.set_address(value);
    if (!number(dmx_option, 0, 254, value))
        return fail(QStringLiteral("--dmx-address takes 1..254"));
    box.set_dmx_address(value);
    if (!number(mirrored_option, 0, 254, value))
        return fail(QStringLiteral("--mirrored-motor takes 0..254"));
    box.set_mirrored_motor_address(value);
    if (!number(reply_address_option, 0, 255, value))
        return fail(QStringLiteral("--reply-address takes 0..255"));
    box.set_reply_address(value);
    // The duration travels in two bytes of the frame, 500 ms as 01 f4 for example, and 65535 is
    // the largest number these can hold. Zero is refused.
    if (!number(focus_option, 1, 65535, value))
        return fail(QStringLiteral("--focus-ms takes 1..65535"));
    box.set_focus_ms(value);
    if (!number(trigger_option, 1, 65535, value))
        return fail(QStringLiteral("--trigger-ms takes 1..65535"));
    box.set_trigger_ms(value);
    bool ok = false;
    const double dps = parser.value(speed_option).toDouble(&ok);
    // Zero is refused along with negative numbers, since a turntable with no speed would never
    // reach its target. At 36 degrees per second a turn of 90 degrees takes 2.5 s.
    if (!ok || dps <= 0)
        return fail(QStringLiteral("--degrees-per-second takes a positive number"));
    box.turntable().set_degrees_per_second(dps);
    // Multiplies the speed as seen from outside: with a scale of 2 the same 90 degrees are done
    // after 1.25 s of real time.
    const double scale = parser.value(scale_option).toDouble(&ok);
    if (!ok || scale <= 0)
        return fail(QStringLiteral("--time-scale takes a positive number"));
    box.turntable().set_time_scale(scale);

    // Reads a numeric address only; a host name is not looked up and gives a null address. It is
    // checked even with --no-tcp, because discovery falls back to it.
    const QHostAddress bind(parser.value(bind_option));
    if (bind.isNull())
        return fail(QStringLiteral("--bind takes an IPv4 address"));
    if (!parser.isSet(no_tcp_option)) {
        // Port 0 lets the system choose a free one, so several simulators can run side by side.
        if (!number(tcp_option, 0, 65535, value))
            return fail(QStringLiteral("--tcp-port takes 0..65535"));
        if (!box.listen_tcp(bind, quint16(value)))
            return 1;
    }

    box.set_discovery_name(parser.value(name_option));
    box.set_discovery_answer_template(parser.value(answer_form_option));
    // Set only when given, so that otherwise the box fills in the address and port of its TCP
    // server.
    if (parser.isSet(advertise_address_option))
        box.set_advertised_address(parser.value(advertise_address_option));
    if (parser.isSet(advertise_port_option)) {
        if (!number(advertise_port_option, 0, 65535, value))
            return fail(QStringLiteral("--advertise-port takes 0..65535"));
        box.set_advertised_port(value);
    }
    box.set_answer_remote_discovery(parser.isSet(remote_option));
    if (!number(answer_port_option, 0, 65535, value))
        return fail(QStringLiteral("--answer-port takes 0..65535"));
    // 0 is passed on as well and means that the answer goes back to the port the request came
    // from.
    box.set_discovery_answer_port(quint16(value));
    if (parser.isSet(answer_address_option)) {
        const QHostAddress to(parser.value(answer_address_option));
        if (to.isNull())
            return fail(QStringLiteral("--answer-address takes an IPv4 address"));
        box.set_discovery_answer_address(to);
    }
    if (!parser.isSet(no_discovery_option)) {
        // An address of its own wins over --bind. The null check that follows matters for that
        // case alone, since bind was checked above.
        const QHostAddress discovery_bind = parser.isSet(discovery_bind_option)
            ? QHostAddress(parser.value(discovery_bind_option))
            : bind;
        if (discovery_bind.isNull())
            return fail(QStringLiteral("--discovery-bind takes an IPv4 address"));
        if (!number(discovery_option, 0, 65535, value))
            return fail(QStringLiteral("--discovery-port takes 0..65535"));
        if (!box.start_discovery(quint16(value), discovery_bind))
            return 1;
    }

    if (parser.isSet(trigger_out_option)) {
        // The range starts at 1, as port 0 is no destination a datagram can be sent to. The
        // receiver is always on this machine.
        if (!number(trigger_out_option, 1, 65535, value))
            return fail(QStringLiteral("--trigger-out takes 1..65535"));
        box.set_trigger_output(QHostAddress(QHostAddress::LocalHost), quint16(value));
    }

    box.set_serial_echo(parser.isSet(echo_option));
    // The box has one serial line, so asking for both ways to open it is an error and not a matter
    // of precedence.
    if (parser.isSet(pty_link_option) && parser.isSet(pty_option))
        return fail(QStringLiteral("--pty-link and --pty exclude each other"));
    if (parser.isSet(pty_link_option)) {
        const QString host_link = parser.value(pty_link_option);
        // With --pty-link /tmp/vorbelin the host opens /tmp/vorbelin and the box keeps
        // /tmp/vorbelin.box, the two ends of the pair that socat makes.
        if (!box.start_serial_pair(host_link + QStringLiteral(".box"), host_link))
            return 1;
    } else if (parser.isSet(pty_option)) {
        if (!box.attach_serial(parser.value(pty_option)))
            return 1;
    }

    // SIGINT and SIGTERM end the event loop, so that socat is stopped and its links removed.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) == 0) {
        // The application is the parent and deletes the notifier.
        auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
            char byte;
            // Takes the byte out again. Left in the socket it would keep the descriptor readable,
            // and the notifier would fire over and over.
            [[maybe_unused]] const ssize_t n = ::read(signal_pipe[1], &byte, 1);
            app.quit();
        });
        // The handlers are installed only after the pair exists, so on_signal() never writes to
        // -1. If socketpair() fails, both signals keep their usual effect and end the process
        // directly.
        std::signal(SIGINT, on_signal);
        std::signal(SIGTERM, on_signal);
    }

    // Created last, when the box is set up. Commands already waiting on standard input are read
    // once the event loop runs.
    console commands(box, app);
    // The module and DMX addresses are asked from the box, so the line shows what is in force,
    // including a DMX address that follows the module address.
    print(QStringLiteral("ready; firmware %1, module address %2, DMX address %3; type help for "
                         "commands")
              .arg(parser.value(firmware_option))
              .arg(box.address())
              .arg(box.dmx_address()));
    // Returns 0 after quit, SIGINT or SIGTERM, and 1 when the serial line reported an error.
    return app.exec();
}
