// osc_camera_sim: the simulated 360-degree camera as a program of its own, so that a person can
// point the application at it (see --help). Every request is printed (never the credentials);
// faults are injected by typing commands on standard input.
#include "sim/osc_camera/osc_camera.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const char* const description
    = R"(Simulated 360-degree camera speaking the Open Spherical Camera HTTP API (level 2).

Serves GET /osc/info, POST /osc/state, POST /osc/commands/execute (camera.getOptions,
camera.setOptions, camera.takePicture, camera.delete), POST /osc/commands/status and the
picture files under /files/. The server binds 127.0.0.1 unless --bind says otherwise.

To run the application against it without a camera:
  osc_camera_sim --port 8080 --auth digest --user THETAYL00000000 --password 00000000
  and in the application's settings: Ricoh Theta address 127.0.0.1:8080 with that user name and
  password.

A picture takes --capture-ms to be taken (or --capture-polls status queries); the result is an
equirectangular JPEG of --result-width pixels (height half of it), padded to --result-size bytes
when given.

Commands on standard input (<target> is a path without its leading slash, "osc/state",
"osc/info", "osc/commands/status", "files", or a command name such as "camera.takePicture"):
  fail-next <target> <http status> [count]   answer with that HTTP status and an OSC error
  stall-next <target> [count]         read the request, never answer
  garbage-next <target> [count]       answer 200 with a body that is not JSON
  body-next <target> <json> [count]   answer 200 with this body
  close-next <target> [count]         close the connection instead of answering
  oversize-next <target> <bytes> [count]   answer as usual, padded to that many bytes
  clear-faults                        forget faults not used yet
  job-error                           the next capture job ends in the "error" state
  model <text>                        the model the camera reports, e.g. RICOH THETA V
  battery <level 0..1> <state>        battery level and state (charging, charged, disconnect)
  pace <bytes> <ms>                   send picture files in pieces of <bytes> every <ms>
  stall-download-after <bytes>        stop sending picture files after that many bytes (-1: never)
  options?   files?                   print the camera's options, the stored files
  quit)";

void print(const QString& line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz "))
        + line + QLatin1Char('\n');
    std::fputs(stamped.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

class console : public QObject {
public:
    console(sim::osc_camera& camera, QCoreApplication& app)
        : camera(camera)
        , app(app)
        , notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&notifier, &QSocketNotifier::activated, this, [this] { read_input(); });
    }

private:
    void read_input()
    {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // No more commands (end of input or no terminal): the camera keeps running.
            notifier.setEnabled(false);
            return;
        }
        pending.append(chunk, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                run(line);
        }
    }

    static bool count_at(const QStringList& words, int index, int& count)
    {
        count = 1;
        if (words.size() <= index)
            return true;
        bool ok = false;
        count = words[index].toInt(&ok);
        return ok && count > 0 && words.size() == index + 1;
    }

    void run(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.first();
        using kind = sim::osc_camera::fault_kind;
        int count = 1;
        bool ok = false;
        if (verb == QLatin1String("quit") || verb == QLatin1String("exit")) {
            app.quit();
        } else if (verb == QLatin1String("help")) {
            std::fputs(description, stdout);
            std::fputs("\n", stdout);
            std::fflush(stdout);
        } else if (verb == QLatin1String("fail-next") && words.size() >= 3
            && words[2].toInt(&ok) >= 100 && ok && count_at(words, 3, count)) {
            camera.add_fault(kind::http_error, words[1], count, words[2].toInt());
            print(QStringLiteral("ok: HTTP %1 for %2 request(s) to %3")
                      .arg(words[2])
                      .arg(count)
                      .arg(words[1]));
        } else if ((verb == QLatin1String("stall-next") || verb == QLatin1String("garbage-next")
                       || verb == QLatin1String("close-next"))
            && words.size() >= 2 && count_at(words, 2, count)) {
            const kind k = verb == QLatin1String("stall-next") ? kind::stall
                : verb == QLatin1String("close-next")          ? kind::close
                                                               : kind::body;
            camera.add_fault(k, words[1], count, 200, "<html>not a camera</html>");
            print(QStringLiteral("ok: %1 for %2 request(s) to %3")
                      .arg(verb)
                      .arg(count)
                      .arg(words[1]));
        } else if (verb == QLatin1String("body-next") && words.size() >= 3) {
            const QString rest = line.section(QLatin1Char(' '), 2);
            camera.add_fault(kind::body, words[1], 1, 200, rest.toUtf8());
            print(QStringLiteral("ok: next answer to %1 is %2").arg(words[1], rest));
        } else if (verb == QLatin1String("oversize-next") && words.size() >= 3
            && words[2].toLongLong(&ok) > 0 && ok && count_at(words, 3, count)) {
            camera.add_oversized_answers(words[1], words[2].toLongLong(), count);
            print(QStringLiteral("ok: %1 request(s) to %2 answered with %3 bytes")
                      .arg(count)
                      .arg(words[1], words[2]));
        } else if (verb == QLatin1String("clear-faults")) {
            camera.clear_faults();
            print(QStringLiteral("ok: no faults pending"));
        } else if (verb == QLatin1String("job-error")) {
            camera.fail_next_job();
            print(QStringLiteral("ok: the next capture job fails"));
        } else if (verb == QLatin1String("model") && words.size() >= 2) {
            camera.set_model(line.section(QLatin1Char(' '), 1));
            print(QStringLiteral("ok: model \"%1\"").arg(camera.model()));
        } else if (verb == QLatin1String("battery") && words.size() == 3) {
            const double level = words[1].toDouble(&ok);
            if (!ok) {
                print(QStringLiteral("usage: battery <level 0..1> <state>"));
                return;
            }
            camera.set_battery(level, words[2]);
            print(QStringLiteral("ok: battery %1 %2").arg(level).arg(words[2]));
        } else if (verb == QLatin1String("pace") && words.size() == 3) {
            camera.set_download_pace(words[1].toInt(), words[2].toInt());
            print(QStringLiteral("ok: files in pieces of %1 bytes every %2 ms")
                      .arg(words[1], words[2]));
        } else if (verb == QLatin1String("stall-download-after") && words.size() == 2) {
            camera.set_download_stall_after(words[1].toLongLong());
            print(QStringLiteral("ok: files stop after %1 bytes").arg(words[1]));
        } else if (verb == QLatin1String("options?")) {
            print(
                QString::fromUtf8(QJsonDocument(camera.options()).toJson(QJsonDocument::Compact)));
        } else if (verb == QLatin1String("files?")) {
            const QStringList files = camera.files();
            print(files.isEmpty() ? QStringLiteral("no files") : files.join(QLatin1Char(' ')));
        } else {
            print(QStringLiteral("unknown command \"%1\"; type help").arg(line));
        }
    }

    sim::osc_camera& camera;
    QCoreApplication& app;
    QSocketNotifier notifier;
    QByteArray pending;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("osc_camera_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addHelpOption();
    const QCommandLineOption bind_option(QStringLiteral("bind"),
        QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"),
        QStringLiteral("127.0.0.1"));
    const QCommandLineOption port_option(QStringLiteral("port"),
        QStringLiteral("TCP port (default 8080, 0: any free port)."), QStringLiteral("port"),
        QStringLiteral("8080"));
    const QCommandLineOption model_option(QStringLiteral("model"),
        QStringLiteral("Model text (default \"RICOH THETA Z1\"; \"RICOH THETA V\", \"RICOH THETA "
                       "S\" and \"RICOH THETA SC\" are the other usual ones)."),
        QStringLiteral("text"), QStringLiteral("RICOH THETA Z1"));
    const QCommandLineOption serial_option(QStringLiteral("serial"),
        QStringLiteral("Serial number (default 10010104)."), QStringLiteral("text"),
        QStringLiteral("10010104"));
    const QCommandLineOption firmware_option(QStringLiteral("firmware"),
        QStringLiteral("Firmware version (default 2.10.3)."), QStringLiteral("text"),
        QStringLiteral("2.10.3"));
    const QCommandLineOption auth_option(QStringLiteral("auth"),
        QStringLiteral("none, basic or digest (default digest)."), QStringLiteral("scheme"),
        QStringLiteral("digest"));
    const QCommandLineOption user_option(QStringLiteral("user"),
        QStringLiteral("User name (default THETAYL00000000)."), QStringLiteral("name"),
        QStringLiteral("THETAYL00000000"));
    const QCommandLineOption password_option(QStringLiteral("password"),
        QStringLiteral("Password (default 00000000)."), QStringLiteral("text"),
        QStringLiteral("00000000"));
    const QCommandLineOption battery_option(QStringLiteral("battery-level"),
        QStringLiteral("Battery level 0..1 (default 0.67)."), QStringLiteral("level"),
        QStringLiteral("0.67"));
    const QCommandLineOption battery_state_option(QStringLiteral("battery-state"),
        QStringLiteral("charging, charged or disconnect (default charging)."),
        QStringLiteral("state"), QStringLiteral("charging"));
    const QCommandLineOption capture_ms_option(QStringLiteral("capture-ms"),
        QStringLiteral("How long a capture takes (default 3000)."), QStringLiteral("ms"),
        QStringLiteral("3000"));
    const QCommandLineOption capture_polls_option(QStringLiteral("capture-polls"),
        QStringLiteral("End a capture after this many status queries instead."),
        QStringLiteral("n"));
    const QCommandLineOption width_option(QStringLiteral("result-width"),
        QStringLiteral("Width of the picture (default 2048)."), QStringLiteral("pixels"),
        QStringLiteral("2048"));
    const QCommandLineOption size_option(QStringLiteral("result-size"),
        QStringLiteral("Pad the picture file to at least this many bytes."),
        QStringLiteral("bytes"), QStringLiteral("0"));
    parser.addOptions({ bind_option, port_option, model_option, serial_option, firmware_option,
        auth_option, user_option, password_option, battery_option, battery_state_option,
        capture_ms_option, capture_polls_option, width_option, size_option });
    parser.process(app);

    auto fail = [](const QString& text) {
        std::fprintf(stderr, "osc_camera_sim: %s\n", qPrintable(text));
        return 2;
    };

    sim::osc_camera camera;
    camera.set_model(parser.value(model_option));
    camera.set_serial_number(parser.value(serial_option));
    camera.set_firmware_version(parser.value(firmware_option));
    const QString auth = parser.value(auth_option);
    if (auth == QLatin1String("none"))
        camera.set_auth(sim::osc_camera::auth_scheme::none);
    else if (auth == QLatin1String("basic"))
        camera.set_auth(sim::osc_camera::auth_scheme::basic, parser.value(user_option),
            parser.value(password_option));
    else if (auth == QLatin1String("digest"))
        camera.set_auth(sim::osc_camera::auth_scheme::digest, parser.value(user_option),
            parser.value(password_option));
    else
        return fail(QStringLiteral("--auth must be none, basic or digest"));
    bool ok = false;
    const double level = parser.value(battery_option).toDouble(&ok);
    if (!ok || level < 0 || level > 1)
        return fail(QStringLiteral("--battery-level must lie between 0 and 1"));
    camera.set_battery(level, parser.value(battery_state_option));
    const int capture_ms = parser.value(capture_ms_option).toInt(&ok);
    if (!ok || capture_ms < 0)
        return fail(QStringLiteral("--capture-ms must be a number of milliseconds"));
    camera.set_capture_ms(capture_ms);
    if (parser.isSet(capture_polls_option)) {
        const int polls = parser.value(capture_polls_option).toInt(&ok);
        if (!ok || polls < 0)
            return fail(QStringLiteral("--capture-polls must be 0 or more"));
        camera.set_capture_polls(polls);
    }
    const int width = parser.value(width_option).toInt(&ok);
    if (!ok || width < 2 || width > 16384)
        return fail(QStringLiteral("--result-width must lie between 2 and 16384"));
    camera.set_result_width(width);
    const qint64 size = parser.value(size_option).toLongLong(&ok);
    if (!ok || size < 0)
        return fail(QStringLiteral("--result-size must be a number of bytes"));
    camera.set_result_size(size);

    const QHostAddress address(parser.value(bind_option));
    const int port = parser.value(port_option).toInt(&ok);
    if (address.isNull() || !ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--bind needs an address and --port a port number"));
    if (!camera.listen(address, quint16(port)))
        return fail(QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(port));

    camera.set_request_printer([](const sim::osc_camera::request_record& r) {
        QString line = QStringLiteral("%1 %2").arg(
            QString::fromLatin1(r.method), QString::fromLatin1(r.target));
        if (!r.command.isEmpty())
            line += QLatin1Char(' ') + r.command;
        if (!r.authorized)
            line += r.header("authorization").isEmpty() ? QStringLiteral(" (no credentials)")
                                                        : QStringLiteral(" (wrong credentials)");
        print(line);
    });
    print(QStringLiteral("%1 listening on %2:%3, %4 authentication; type help for commands")
              .arg(camera.model(), address.toString())
              .arg(camera.port())
              .arg(auth));
    console commands(camera, app);
    return app.exec();
}
