// companion_sim: the companion programs as one simulated program (see --help). It plays the
// masking tool, the chroma-keying tool, the web-spin exporter or the crop-and-resize tool,
// chosen by --tool or by the name it was started under, so that copies laid out as application
// bundles (Dolmarin.app/Contents/MacOS/Dolmarin, ...) can be started like the real programs.
#include "sim/companion/companion_tool.h"
#include "sim/companion/crop_resize_tool.h"
#include "sim/companion/masking_tool.h"
#include "sim/companion/web_spin_tool.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Shown both by --help and by the console's help command. Both decode it as Latin-1, so the text
// has to stay within that character set. As a raw string literal it would end early at a closing
// parenthesis directly followed by a double quote.
const char* const description = R"(Simulated companion programs of the studio application.

Plays one of:
  dolmarin   masking tool             endpoint ov.dolmarin.ipc
  fendrake   chroma-keying tool       endpoint ov.fendrake.ipc
  korvelle   web-spin exporter        endpoint ov.360korvelle.ipc
  vasquill   crop-and-resize tool     endpoint ov.vasquill.icp
chosen by --tool, or else by the program's file name (Dolmarin, Fendrake, 360_Korvelle,
Vasquill: the build tree holds copies laid out as application bundles, e.g.
"Dolmarin.app/Contents/MacOS/Dolmarin"). Like the real programs it only listens for remote
control when started with --enable-remote. It listens on 127.0.0.1 only, at the port derived
from the endpoint name unless --port says otherwise, and talks to one peer at a time.

What each tool does:
  masking / chroma keying: SetPath ExportLocation, LoadFiles Photo/Mask, LoadBrush (a PNG
    brush with a hexadecimal "Description"), SaveBrush
    (writes <photo>.brush), DoAction ActivateWindow / EnableAutoMode / DisableAutoMode /
    RefreshNewcomer / Save / Quit, Query IsBusy. In automatic mode every image that newly
    appears in the photo's folder is freed from its background and saved as PNG into the
    export location, and "ActionDone" {"Name": "ImageSaved"} is sent for it.
  web spin: DoAction Reset, SetPath ExportLocation / OutputFolder, LoadFiles Files /
    InteriorPanorama, DoAction SetSPBData (JSON) / Export (VLayers) / Quit, Query IsBusy.
    Export writes images/, preview/, config.json and index.html into
    <ExportLocation>/<OutputFolder> and then sends "ActionDone" {"Name": "Export"}.
  crop and resize: Enqueue (the six shot parameters; true when queued), Query IsBusy /
    QueueLength; results go to <--output>/<project>/<product_id>/<kind>/.
Unknown commands get no reply, as from a real peer. Fault switches: --slow, --no-reply,
--crash-on, --refuse (answer false), --late-on with --late (answer these late), --bad-frame-on
with --bad-frame (answer once with a frame no peer can read), --ignore-quit, --ignore-term,
--no-listen, --listen-after and --listen-when (open the endpoint late), --hang-while (hang: take
the connection, answer nothing), --drop-after-saved with --reopen-when (drop the connection and
close the endpoint once so many images are saved, go on working, open it again later),
--drop-on (drop the connection as a command arrives), --drop-after (drop it once a command is
carried out, its reply lost), --skip-result and --truncate-result (one result not written, or
written cut short), --truncate-results-of (every result of one photo cut short),
--numbered-results (results named in their order, not after their photos),
--skip-empty-newcomers (an empty picture is waited for, its photo held), --result-time
(results stamped with their photo's time and an offset), --write-time with --write-time-result
and --write-rest-when (a result written in two parts, reported once whole), --image-time and
--export-time (slow work, quick replies), --endless-export (an export that never ends nor
reports), --export-stops-after (an export that stands still part-written),
--export-writes-nothing (an export reported made that wrote nothing).

Options can also come from the environment variable COMPANION_SIM_OPTIONS (appended to the
command line; "{tool}" in it stands for the tool's name), for programs that start the tool
with a fixed argument list.

Commands on standard input: image-saved, export-done, notify <Command> <JSON arguments>,
busy on|off, save, status, disconnect, bad-frame garbage|variant|oversized, quit, help.)";

// A connected socket pair that carries signals into the event loop: on_signal() writes to the
// first end, and a notifier in main() reads from the second. It is global because a signal handler
// receives nothing but the signal number. Both ends are -1 until main() has made the pair.
int signal_pipe[2] = { -1, -1 };

// Runs in signal context, where Qt calls, allocation and stdio are off limits. It therefore passes
// on just the signal number as a single byte, and leaves the recording, printing and quitting to
// the notifier in main().
void on_signal(int number)
{
    const char byte = char(number);
    // A failed write cannot be reported from inside a handler. The variable takes up the result
    // because some C libraries have the compiler warn when it is dropped.
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[0], &byte, 1);
}

void print(const QString& line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz "))
        + line + QLatin1Char('\n');
    std::fputs(stamped.toUtf8().constData(), stdout);
    // Standard output is usually fully buffered when it goes to a pipe or a file. Without the
    // flush a reader would see the lines late, and an abort would lose those still in the buffer.
    std::fflush(stdout);
}

// Only the last part of the path counts, so a folder named after another tool does not decide. The
// search ignores case and accepts extra characters: "360_Korvelle" becomes "360_korvelle", which
// contains "korvelle". A name that fits none gives an empty string, which main() turns away unless
// --tool is given.
QString tool_from_program_name(const QString& program)
{
    const QString name = QFileInfo(program).fileName().toLower();
    for (const char* tool : { "dolmarin", "fendrake", "korvelle", "vasquill" }) {
        if (name.contains(QLatin1String(tool)))
            return QLatin1String(tool);
    }
    return QString();
}

// Doubles as the list of known tools: main() treats an empty result as an unknown name. A new tool
// therefore needs a line here as well as a branch where main() creates the behaviour.
QString endpoint_of(const QString& tool)
{
    if (tool == QLatin1String("dolmarin"))
        return QStringLiteral("ov.dolmarin.ipc");
    if (tool == QLatin1String("fendrake"))
        return QStringLiteral("ov.fendrake.ipc");
    if (tool == QLatin1String("korvelle"))
        return QStringLiteral("ov.360korvelle.ipc");
    if (tool == QLatin1String("vasquill"))
        return QStringLiteral("ov.vasquill.icp");
    return QString();
}

// Reads typed commands from standard input inside the event loop and turns them into calls on the
// tool. It holds references to the tool and the application, so it has to be destroyed before
// both; main() sees to that by declaring it last. All of it runs on the main thread, in turn with
// the socket and timer work, so no locking is needed.
class console : public QObject {
public:
    console(sim::companion_tool& tool, QCoreApplication& app)
        : tool(tool)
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
        // At the end of input the descriptor stays readable, so a notifier left on would fire
        // without pause and keep the event loop spinning.
        if (n <= 0) {
            // Started with its input closed (as the application starts the tools): no console.
            notifier.setEnabled(false);
            return;
        }
        pending.append(chunk, int(n));
        int end;
        // A read may end in the middle of a line or bring several, so the bytes collect in pending
        // and only whole lines are taken out. If "busy o" arrives first and "n", a line break,
        // "status" and another line break follow, this runs "busy on" and then "status". Decoding
        // a whole line at a time also keeps a UTF-8 character intact when two reads split it.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                run(line);
        }
    }

    // Expects a trimmed line that is not empty, which read_input() ensures; words.first() relies
    // on it. A known verb with the wrong number of words falls through to the "unknown command"
    // answer at the end, since the word counts are part of the conditions.
    void run(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.first();
        if (verb == QLatin1String("quit")) {
            app.quit();
        } else if (verb == QLatin1String("help")) {
            print(QString::fromLatin1(description));
        } else if (verb == QLatin1String("image-saved")) {
            // Sends only the notification: no picture is written and the behaviour is not
            // involved. This lets a peer be tested with a report that has no file behind it;
            // export-done works the same way.
            tool.send_request(QStringLiteral("ActionDone"),
                { { QStringLiteral("Name"), QStringLiteral("ImageSaved") } });
        } else if (verb == QLatin1String("export-done")) {
            tool.send_request(QStringLiteral("ActionDone"),
                { { QStringLiteral("Name"), QStringLiteral("Export") } });
        } else if (verb == QLatin1String("notify") && words.size() >= 2) {
            // Taken from the line itself and not from words, because the JSON may contain spaces:
            // in notify ActionDone {"Name": "Export"} the section from the third field on is the
            // whole object.
            const QString json = line.section(QLatin1Char(' '), 2);
            const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
            // Missing JSON is allowed and sends an empty argument map. Text that does not parse,
            // or that parses to an array, is refused here, because object() would silently turn it
            // into an empty map.
            if (!json.isEmpty() && !document.isObject()) {
                print(QStringLiteral("usage: notify <Command> <JSON object>"));
                return;
            }
            tool.send_request(words[1], document.object().toVariantMap());
        } else if (verb == QLatin1String("busy") && words.size() == 2) {
            // Any second word other than "on" switches the forced state off.
            tool.force_busy(words[1] == QLatin1String("on"));
            print(QStringLiteral("ok: busy %1").arg(words[1]));
        } else if (verb == QLatin1String("save")) {
            // The cast gives null for the tools that are not masking tools, so for them the
            // command ends in "nothing to save" like a masking tool whose save_current() returns
            // false.
            auto* masking = qobject_cast<sim::masking_tool*>(&tool.behaviour());
            print(masking && masking->save_current() ? QStringLiteral("ok: saving")
                                                     : QStringLiteral("nothing to save"));
        } else if (verb == QLatin1String("status")) {
            print(tool.behaviour().status());
        } else if (verb == QLatin1String("disconnect")) {
            tool.drop_peer();
        } else if (verb == QLatin1String("bad-frame") && words.size() == 2) {
            if (!tool.send_bad_frame(words[1]))
                print(QStringLiteral("no peer, or not garbage, variant or oversized"));
        } else {
            print(QStringLiteral("unknown command \"%1\"; type help").arg(line));
        }
    }

    sim::companion_tool& tool;
    QCoreApplication& app;
    QSocketNotifier notifier;
    QByteArray pending;
};

} // namespace

int main(int argc, char** argv)
{
    // Pictures are read and written without any window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this line, since the application object picks its
    // platform plugin while it is being constructed.
    QGuiApplication app(argc, argv);

    // The extra options go behind the real ones, which settles conflicts: for an option with one
    // value the parser returns the last one given, so the environment wins over the command line.
    // Options that take lists add up instead, because list_of() reads every occurrence.
    // splitCommand() honours double quotes, so a value may contain spaces.
    QStringList arguments = app.arguments();
    const QString extra
        = QProcessEnvironment::systemEnvironment().value(QStringLiteral("COMPANION_SIM_OPTIONS"));
    if (!extra.isEmpty())
        arguments += QProcess::splitCommand(extra);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addHelpOption();
    const QCommandLineOption tool_option(QStringLiteral("tool"),
        QStringLiteral(
            "dolmarin, fendrake, korvelle or vasquill (default: from the program name)."),
        QStringLiteral("name"));
    const QCommandLineOption endpoint_option(QStringLiteral("endpoint"),
        QStringLiteral("Endpoint name (default: the tool's)."), QStringLiteral("name"));
    const QCommandLineOption remote_option(QStringLiteral("enable-remote"),
        QStringLiteral("Listen for remote control (the application starts the tools with it)."));
    const QCommandLineOption port_option(QStringLiteral("port"),
        QStringLiteral("Port instead of the one derived from the endpoint name; 0: any free port."),
        QStringLiteral("port"));
    const QCommandLineOption port_file_option(QStringLiteral("port-file"),
        QStringLiteral("Write the port listened on into this file."), QStringLiteral("file"));
    const QCommandLineOption record_option(QStringLiteral("record"),
        QStringLiteral("Append every frame and event as a JSON line to this file."),
        QStringLiteral("file"));
    // The default "0" is needed because this value is converted whether or not the option was
    // given, and converting an empty string would fail. --late and --max-size have defaults for
    // the same reason; the number options without a default are converted only after an isSet()
    // test.
    const QCommandLineOption slow_option(QStringLiteral("slow"),
        QStringLiteral("Delay every reply, and take this long per image or task."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption no_reply_option(QStringLiteral("no-reply"),
        QStringLiteral("Never answer these commands (comma-separated, Command or Command:Name, "
                       "or all)."),
        QStringLiteral("list"));
    const QCommandLineOption crash_option(QStringLiteral("crash-on"),
        QStringLiteral("Abort when one of these commands arrives (same form)."),
        QStringLiteral("list"));
    const QCommandLineOption refuse_option(QStringLiteral("refuse"),
        QStringLiteral("Answer these commands with false without carrying them out (same form)."),
        QStringLiteral("list"));
    const QCommandLineOption late_on_option(QStringLiteral("late-on"),
        QStringLiteral("Answer these commands only --late ms after their turn comes; the "
                       "commands behind them wait as well (same form)."),
        QStringLiteral("list"));
    const QCommandLineOption late_option(QStringLiteral("late"),
        QStringLiteral("How late the commands of --late-on are answered."), QStringLiteral("ms"),
        QStringLiteral("0"));
    const QCommandLineOption bad_frame_on_option(QStringLiteral("bad-frame-on"),
        QStringLiteral("Answer these commands once each with a frame no peer can read (same "
                       "form; a command listed twice gets it twice)."),
        QStringLiteral("list"));
    const QCommandLineOption bad_frame_option(QStringLiteral("bad-frame"),
        QStringLiteral("The kind of that frame: garbage, variant or oversized."),
        QStringLiteral("kind"), QStringLiteral("garbage"));
    const QCommandLineOption ignore_quit_option(
        QStringLiteral("ignore-quit"), QStringLiteral("Answer DoAction Quit but keep running."));
    const QCommandLineOption ignore_term_option(
        QStringLiteral("ignore-term"), QStringLiteral("Keep running on SIGTERM."));
    const QCommandLineOption no_listen_option(
        QStringLiteral("no-listen"), QStringLiteral("Run, but never open the endpoint."));
    const QCommandLineOption listen_after_option(QStringLiteral("listen-after"),
        QStringLiteral("Open the endpoint only this long after the start, as a program that is "
                       "slow to come up."),
        QStringLiteral("ms"));
    const QCommandLineOption listen_when_option(QStringLiteral("listen-when"),
        QStringLiteral("Open the endpoint only once this file exists (looked at every 50 ms)."),
        QStringLiteral("file"));
    const QCommandLineOption hang_while_option(QStringLiteral("hang-while"),
        QStringLiteral("Hang while this file exists (looked at every 50 ms), as a program whose "
                       "main thread is stuck: nothing is read, carried out or answered and no "
                       "timer runs, while the system still takes connections and keeps what is "
                       "sent; then go on with what came in."),
        QStringLiteral("file"));
    const QCommandLineOption drop_after_saved_option(QStringLiteral("drop-after-saved"),
        QStringLiteral("Once this many images are saved, drop the connection and close the "
                       "endpoint, and go on with the work: the reports of what is saved meanwhile "
                       "reach no one. The endpoint opens again once the work is done, or once "
                       "the file of --reopen-when exists."),
        QStringLiteral("count"));
    const QCommandLineOption reopen_when_option(QStringLiteral("reopen-when"),
        QStringLiteral("With --drop-after-saved: open the endpoint again only once this file "
                       "exists (looked at every 50 ms)."),
        QStringLiteral("file"));
    const QCommandLineOption drop_on_option(QStringLiteral("drop-on"),
        QStringLiteral("Drop the connection, the endpoint kept open, as one of these commands "
                       "arrives, before it is carried out (same form; each entry is used up by "
                       "the first request it matches)."),
        QStringLiteral("list"));
    const QCommandLineOption drop_after_option(QStringLiteral("drop-after"),
        QStringLiteral("Drop the connection, the endpoint kept open, once one of these commands "
                       "has been carried out, without its reply (same form as --drop-on)."),
        QStringLiteral("list"));
    const QCommandLineOption skip_result_option(QStringLiteral("skip-result"),
        QStringLiteral("Masking tool: do not write (nor report) the Nth result it finishes, as a "
                       "folder that refused it for a moment."),
        QStringLiteral("n"));
    const QCommandLineOption truncate_result_option(QStringLiteral("truncate-result"),
        QStringLiteral("Masking tool: write the Nth result it finishes cut to half its bytes, as "
                       "a disk that ran full, and report it saved."),
        QStringLiteral("n"));
    const QCommandLineOption truncate_results_of_option(QStringLiteral("truncate-results-of"),
        QStringLiteral("Masking tool: write every result of the photo of this file name cut to "
                       "half its bytes, and report it saved."),
        QStringLiteral("name"));
    const QCommandLineOption numbered_results_option(QStringLiteral("numbered-results"),
        QStringLiteral("Masking tool: name each result cut_<n>.png in the order it finishes, not "
                       "after its photo, numbered on from the highest the export folder holds, "
                       "as a program that keeps no names."));
    const QCommandLineOption skip_empty_option(QStringLiteral("skip-empty-newcomers"),
        QStringLiteral("Masking tool: in the automatic mode an empty file is taken up only once it "
                       "holds bytes, as a program that waits for a picture being written; a "
                       "photo waits for such a mask."));
    const QCommandLineOption result_time_option(QStringLiteral("result-time"),
        QStringLiteral("Masking tool: set each result's modification time to its photo's plus "
                       "this many seconds (may be negative), cut to whole seconds, as a program "
                       "that stamps its results with the capture time."),
        QStringLiteral("seconds"));
    const QCommandLineOption write_time_option(QStringLiteral("write-time"),
        QStringLiteral("Masking tool: write each result in two parts, the first half of its bytes "
                       "and this long after the rest, and report it saved only then; meanwhile "
                       "the tool is not busy unless more work waits (it writes in the "
                       "background)."),
        QStringLiteral("ms"));
    const QCommandLineOption write_time_result_option(QStringLiteral("write-time-result"),
        QStringLiteral("Masking tool: with --write-time, write only the Nth result it finishes so "
                       "(default: every one)."),
        QStringLiteral("n"));
    const QCommandLineOption write_rest_when_option(QStringLiteral("write-rest-when"),
        QStringLiteral("Masking tool: with --write-time, write the rest of a result only once this "
                       "file exists as well (looked at every 50 ms)."),
        QStringLiteral("file"));
    const QCommandLineOption image_time_option(QStringLiteral("image-time"),
        QStringLiteral("Masking tool: each image takes this long; the replies do not wait."),
        QStringLiteral("ms"));
    const QCommandLineOption export_time_option(QStringLiteral("export-time"),
        QStringLiteral("Web-spin exporter: an export takes this long; the replies do not wait."),
        QStringLiteral("ms"));
    const QCommandLineOption endless_export_option(QStringLiteral("endless-export"),
        QStringLiteral("Web-spin exporter: an export, once begun, is answered but never finishes "
                       "nor reports; the exporter stays busy with it."));
    const QCommandLineOption export_stops_after_option(QStringLiteral("export-stops-after"),
        QStringLiteral("Web-spin exporter: an export writes only this many frames and then stands "
                       "still, busy, without its config and index and unreported, as a program "
                       "ended in the middle of it leaves it."),
        QStringLiteral("frames"));
    const QCommandLineOption export_writes_nothing_option(QStringLiteral("export-writes-nothing"),
        QStringLiteral("Web-spin exporter: an export writes nothing (a folder it cannot write) and "
                       "is reported made all the same."));
    const QCommandLineOption pairs_option(QStringLiteral("pairs"),
        QStringLiteral("Masking tool: take newcomers two at a time, photo and mask photo."));
    const QCommandLineOption output_option(QStringLiteral("output"),
        QStringLiteral("Crop-and-resize tool: root of its results (default ~/Vasquill Output)."),
        QStringLiteral("folder"));
    const QCommandLineOption size_option(QStringLiteral("max-size"),
        QStringLiteral("Crop-and-resize tool: longest side of a result (default 1200)."),
        QStringLiteral("pixels"), QStringLiteral("1200"));
    // An option has to be in this list to be recognised: one that is only declared above would be
    // rejected as unknown when someone passes it.
    parser.addOptions({ tool_option, endpoint_option, remote_option, port_option, port_file_option,
        record_option, slow_option, no_reply_option, crash_option, refuse_option, late_on_option,
        late_option, bad_frame_on_option, bad_frame_option, ignore_quit_option, ignore_term_option,
        no_listen_option, listen_after_option, listen_when_option, hang_while_option,
        drop_after_saved_option, reopen_when_option, drop_on_option, drop_after_option,
        skip_result_option, truncate_result_option, truncate_results_of_option,
        numbered_results_option, result_time_option, write_time_option, write_time_result_option,
        write_rest_when_option, image_time_option, export_time_option, endless_export_option,
        export_writes_nothing_option, skip_empty_option, export_stops_after_option, pairs_option,
        output_option, size_option });
    // Does not return for --help, an unknown option or a missing value: it prints its message and
    // ends the program. The code below can count on a command line that was parsed in full, but
    // the values themselves are still unchecked text.
    parser.process(arguments);

    // Prints the reason and gives exit code 2, for use as "return fail(...)". Each such return
    // comes before the tool object is created and the "started" line is recorded, so a start
    // refused here leaves neither in the record.
    auto fail = [](const QString& text) {
        std::fprintf(stderr, "companion_sim: %s\n", qPrintable(text));
        return 2;
    };
    // --tool goes before the program name and is lowercased, so "Vasquill" works as well. The
    // comparisons with tool names further down rely on the lower case.
    const QString tool_name = parser.isSet(tool_option) ? parser.value(tool_option).toLower()
                                                        : tool_from_program_name(arguments.first());
    // Also catches the empty name that results when neither --tool nor the program's file name
    // says which tool to play.
    if (endpoint_of(tool_name).isEmpty())
        return fail(QStringLiteral("unknown tool \"%1\"; give --tool").arg(tool_name));
    // For values that may contain "{tool}", mostly file paths: with vasquill, "{tool}.log" becomes
    // "vasquill.log". Several tools started with the same environment can thus write to separate
    // files. The command lists, the numbers, --endpoint and --bad-frame do not go through here, so
    // the placeholder stays as it is in them.
    auto value_of = [&](const QCommandLineOption& option) {
        return parser.value(option).replace(QStringLiteral("{tool}"), tool_name);
    };
    // Accepts commas and repeated options alike: "--refuse A,B --refuse C" gives A, B, C.
    // Duplicates are kept on purpose, since for --bad-frame-on, --drop-on and --drop-after each
    // entry is used up by one request, and listing a command twice makes it count twice.
    auto list_of = [&](const QCommandLineOption& option) {
        QStringList items;
        for (const QString& value : parser.values(option))
            items += value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        return items;
    };

    sim::companion_tool::options settings;
    settings.endpoint
        = parser.isSet(endpoint_option) ? parser.value(endpoint_option) : endpoint_of(tool_name);
    bool ok = true;
    // Without the option the port stays at -1, which means derived from the endpoint name. The
    // range check keeps -1 from being given by hand; 0 is allowed and asks for any free port.
    if (parser.isSet(port_option)) {
        settings.port = parser.value(port_option).toInt(&ok);
        if (!ok || settings.port < 0 || settings.port > 65535)
            return fail(QStringLiteral("--port takes 0..65535"));
    }
    settings.port_file = value_of(port_file_option);
    settings.record_file = value_of(record_option);
    settings.slow_ms = parser.value(slow_option).toInt(&ok);
    if (!ok || settings.slow_ms < 0)
        return fail(QStringLiteral("--slow takes milliseconds"));
    settings.no_reply = list_of(no_reply_option);
    settings.crash_on = list_of(crash_option);
    settings.refuse = list_of(refuse_option);
    settings.late_on = list_of(late_on_option);
    settings.late_ms = parser.value(late_option).toInt(&ok);
    if (!ok || settings.late_ms < 0)
        return fail(QStringLiteral("--late takes milliseconds"));
    settings.ignore_quit = parser.isSet(ignore_quit_option);
    settings.bad_frame_on = list_of(bad_frame_on_option);
    settings.bad_frame_kind = parser.value(bad_frame_option);
    // Builds a frame of the requested kind only to see whether the kind is known: an empty result
    // means it is not. A misspelt kind thus stops the program at the start and does not show up
    // later, in the middle of a run. The default kind passes through the same check.
    if (sim::wire_format::bad_frame(settings.bad_frame_kind, 1).isEmpty())
        return fail(QStringLiteral("--bad-frame takes garbage, variant or oversized"));
    // Checked whichever tool is played, though only the crop-and-resize tool receives the value.
    const int max_size = parser.value(size_option).toInt(&ok);
    if (!ok || max_size < 1)
        return fail(QStringLiteral("--max-size takes a positive number"));
    int listen_after_ms = 0;
    if (parser.isSet(listen_after_option)) {
        listen_after_ms = parser.value(listen_after_option).toInt(&ok);
        if (!ok || listen_after_ms < 0)
            return fail(QStringLiteral("--listen-after takes milliseconds"));
    }
    if (parser.isSet(drop_after_saved_option)) {
        settings.drop_after_saved = parser.value(drop_after_saved_option).toInt(&ok);
        if (!ok || settings.drop_after_saved < 1)
            return fail(QStringLiteral("--drop-after-saved takes a positive number"));
    }
    settings.reopen_when = value_of(reopen_when_option);
    settings.drop_on = list_of(drop_on_option);
    settings.drop_after = list_of(drop_after_option);
    // Both gates are empty when their option was not given, and an empty gate means no waiting.
    const QString listen_gate = value_of(listen_when_option);
    const QString hang_gate = value_of(hang_while_option);

    int skip_result = 0;
    int truncate_result = 0;
    // Each pair joins an option with the variable it fills, so both share one check and one
    // message. The variables are reached through pointers, and an option that was not given leaves
    // its 0 in place. Since 0 stands for "none", it is refused as a value: results are counted
    // from 1.
    for (const auto& [option, value] : { std::make_pair(&skip_result_option, &skip_result),
             std::make_pair(&truncate_result_option, &truncate_result) }) {
        if (!parser.isSet(*option))
            continue;
        *value = parser.value(*option).toInt(&ok);
        if (!ok || *value < 1)
            return fail(QStringLiteral("--%1 takes a number from 1").arg(option->names().first()));
    }
    // Exactly one behaviour is created, for the tool named above. The options of the other tools
    // are accepted and ignored, so that the same option string can serve every tool; most of them
    // are not even checked then, as their checks sit inside the branches.
    std::unique_ptr<sim::tool_behaviour> behaviour;
    if (tool_name == QLatin1String("dolmarin") || tool_name == QLatin1String("fendrake")) {
        // Both names share one class and differ in the method by which it frees the object. The
        // settings are made on the concrete type here, because after the move below only the
        // general tool_behaviour interface is at hand.
        auto masking = std::make_unique<sim::masking_tool>(tool_name == QLatin1String("dolmarin")
                ? sim::masking_tool::method::masking
                : sim::masking_tool::method::chroma_key,
            parser.isSet(pairs_option));
        masking->set_result_faults(skip_result, truncate_result);
        masking->set_numbered_results(parser.isSet(numbered_results_option));
        masking->set_skip_empty_newcomers(parser.isSet(skip_empty_option));
        masking->set_truncated_photo(value_of(truncate_results_of_option));
        // Any whole number is accepted, negative ones included, so the conversion is the only
        // check. The setter is called only when the option is given, because 0 seconds is itself a
        // meaningful offset.
        if (parser.isSet(result_time_option)) {
            const int seconds = parser.value(result_time_option).toInt(&ok);
            if (!ok)
                return fail(QStringLiteral("--result-time takes seconds"));
            masking->set_result_time(seconds);
        }
        // --write-time-result and --write-rest-when are looked at only inside this block, so
        // without --write-time they have no effect. A time of 0 is allowed and still selects the
        // two-part writing; nth stays 0 when every result is meant.
        if (parser.isSet(write_time_option)) {
            const int write_ms = parser.value(write_time_option).toInt(&ok);
            if (!ok || write_ms < 0)
                return fail(QStringLiteral("--write-time takes milliseconds"));
            int nth = 0;
            if (parser.isSet(write_time_result_option)) {
                nth = parser.value(write_time_result_option).toInt(&ok);
                if (!ok || nth < 1)
                    return fail(QStringLiteral("--write-time-result takes a number from 1"));
            }
            masking->set_slow_write(write_ms, nth, value_of(write_rest_when_option));
        }
        behaviour = std::move(masking);
    } else if (tool_name == QLatin1String("korvelle")) {
        auto web_spin = std::make_unique<sim::web_spin_tool>();
        web_spin->set_endless_export(parser.isSet(endless_export_option));
        web_spin->set_writes_nothing(parser.isSet(export_writes_nothing_option));
        // Here 0 is a valid number, an export that stops before its first frame, so it cannot
        // stand for "not given". The setter is called only when the option is present.
        if (parser.isSet(export_stops_after_option)) {
            const int frames = parser.value(export_stops_after_option).toInt(&ok);
            if (!ok || frames < 0)
                return fail(QStringLiteral("--export-stops-after takes a number from 0"));
            web_spin->set_stop_after_frames(frames);
        }
        behaviour = std::move(web_spin);
    } else {
        // Only the given folder goes through the "{tool}" replacement. process() in the
        // crop-and-resize tool creates the folders below this root, and the root itself if need
        // be, as each task runs.
        const QString output = parser.isSet(output_option)
            ? value_of(output_option)
            : QDir::homePath() + QStringLiteral("/Vasquill Output");
        behaviour = std::make_unique<sim::crop_resize_tool>(output, max_size);
    }
    // The work's own time, for one kind of tool (the options are the same for every tool the
    // application starts).
    int work_ms = -1;
    const bool masking
        = tool_name == QLatin1String("dolmarin") || tool_name == QLatin1String("fendrake");
    // Both options are checked for every tool, but only the one that fits sets the time. With
    // dolmarin, "--export-time 500" is accepted and changes nothing, while "--export-time x" still
    // ends the program. The two never apply together, and for the crop-and-resize tool neither
    // does, so work_ms then stays at -1.
    for (const auto& [option, applies] :
        { std::make_pair(&export_time_option, tool_name == QLatin1String("korvelle")),
            std::make_pair(&image_time_option, masking) }) {
        if (!parser.isSet(*option))
            continue;
        const int value = parser.value(*option).toInt(&ok);
        if (!ok || value < 0)
            return fail(QStringLiteral("--%1 takes milliseconds").arg(option->names().first()));
        if (applies)
            work_ms = value;
    }
    // Takes over the behaviour, so the local pointer is empty from here on and the behaviour is
    // reached through tool.behaviour(). The tool is declared after the application object and is
    // therefore destroyed before it.
    sim::companion_tool tool(settings, std::move(behaviour));
    // -1 means that no fitting option was given and leaves the tool's own time alone; 0 is a real
    // setting, work without delay.
    if (work_ms >= 0)
        tool.behaviour().set_work_ms(work_ms);
    QObject::connect(
        &tool, &sim::companion_tool::message, [](const QString& text) { print(text); });
    // Queued, so that quit() runs only when control is back in the event loop and the code that
    // emitted the signal has finished its own work.
    QObject::connect(&tool, &sim::companion_tool::quit_requested, &app, &QCoreApplication::quit,
        Qt::QueuedConnection);

    const bool ignore_term = parser.isSet(ignore_term_option);
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // effect of ending the process. That way on_signal() never has to deal with a descriptor of
    // -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) == 0) {
        auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &tool, ignore_term] {
            char number = 0;
            // Takes one byte for each activation. When several signals have come in, the rest stay
            // in the socket and the notifier fires again, so each one that reached it gets its own
            // line in the record.
            [[maybe_unused]] const ssize_t n = ::read(signal_pipe[1], &number, 1);
            const bool term = number == SIGTERM;
            tool.record({ { QStringLiteral("event"),
                term ? QStringLiteral("sigterm") : QStringLiteral("sigint") } });
            print(term ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT"));
            // Only SIGTERM can be ignored; SIGINT still quits, so a simulator started with
            // --ignore-term can be stopped from the keyboard. The signal is recorded in either
            // case, which lets a test see that it arrived.
            if (!(term && ignore_term))
                app.quit();
        });
        // Installed last, when the pair and its notifier are ready to receive what the handler
        // writes.
        std::signal(SIGINT, on_signal);
        std::signal(SIGTERM, on_signal);
    }

    // Written before the endpoint is opened, so it comes ahead of whatever a peer causes. The
    // arguments leave out the program path but include the options added from the environment.
    tool.record({ { QStringLiteral("event"), QStringLiteral("started") },
        { QStringLiteral("tool"), tool_name },
        { QStringLiteral("pid"), QVariant(QCoreApplication::applicationPid()) },
        { QStringLiteral("arguments"), QVariant(arguments.mid(1)) } });
    print(QStringLiteral("%1 simulator started (pid %2)")
              .arg(tool_name)
              .arg(QCoreApplication::applicationPid()));
    // The first condition that holds decides: without --enable-remote the other listening options
    // have no effect, and --no-listen goes before the two that delay. In these cases the program
    // still enters its event loop and keeps running, just without an endpoint.
    if (!parser.isSet(remote_option)) {
        // On standard error, as a real program reports what it cannot do.
        std::fprintf(stderr, "remote control is off; start with --enable-remote to listen on %s\n",
            qPrintable(settings.endpoint));
        std::fflush(stderr);
    } else if (parser.isSet(no_listen_option)) {
        print(QStringLiteral("not listening (--no-listen)"));
    } else if (listen_after_ms > 0 || !listen_gate.isEmpty()) {
        print(QStringLiteral("listening later (--listen-after, --listen-when)"));
        // With --listen-when alone the delay is 0 and this deadline has expired from the
        // beginning, so only the file counts. When both options are given, both conditions have to
        // hold: with 2000 ms and a file that appears after 500 ms, the endpoint opens at about
        // 2000 ms.
        const QDeadlineTimer due(listen_after_ms);
        auto* later = new QTimer(&app);
        QObject::connect(later, &QTimer::timeout, &app, [&app, &tool, later, due, listen_gate] {
            if (!due.hasExpired() || (!listen_gate.isEmpty() && !QFileInfo::exists(listen_gate)))
                return;
            // Stopped before listening, so the endpoint is tried once only. If that fails, the
            // event loop ends with code 1, which main() records and returns.
            later->stop();
            if (!tool.listen())
                app.exit(1);
        });
        later->start(50);
    } else if (!tool.listen()) {
        // Leaves before the event loop has started, so the record gets no "exit" line from here,
        // unlike a failure of the delayed start.
        return 1;
    }

    if (!hang_gate.isEmpty()) {
        // Blocks the main thread on purpose for as long as the file exists. Sockets, timers and
        // the console all depend on the event loop, so they stand still, and a SIGTERM is noted
        // only after the hang: its byte waits in the socket pair until the notifier can run. The
        // system goes on accepting connections and buffering data for an endpoint that is already
        // open.
        auto hang = [&tool, hang_gate] {
            if (!QFileInfo::exists(hang_gate))
                return;
            tool.record({ { QStringLiteral("event"), QStringLiteral("hung") } });
            print(QStringLiteral("hanging (--hang-while)"));
            while (QFileInfo::exists(hang_gate))
                QThread::msleep(50);
            tool.record({ { QStringLiteral("event"), QStringLiteral("resumed") } });
            print(QStringLiteral("going on"));
        };
        // Hung from the start: before the event loop reads anything that already came in.
        hang();
        // Looks for the file again every 50 ms, so a hang can also begin later in the run, and
        // more than once. While hang() is blocking, this timer cannot fire, so the calls do not
        // nest.
        auto* watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, hang);
        watch->start(50);
    }

    // Created after the first hang check, so commands typed during a hang at the start stay in
    // standard input until the event loop runs.
    console commands(tool, app);
    // Gives 0 after quit(), whether that came from the console, a signal or a peer's request, and
    // 1 when the delayed listening failed.
    const int code = app.exec();
    // Marks an orderly end. A run that aborts, as --crash-on makes it do, never gets here, so its
    // record has a "started" line without an "exit" line.
    tool.record(
        { { QStringLiteral("event"), QStringLiteral("exit") }, { QStringLiteral("code"), code } });
    print(QStringLiteral("exiting"));
    return code;
}
