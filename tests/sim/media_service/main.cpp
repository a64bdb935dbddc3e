// media_service_sim: the simulated vehicle-media service as a program of its own, so that a
// person can point the application at it (see --help). Every request is printed (never the
// credentials); faults are injected by typing commands on standard input.
#include "sim/media_service/media_service.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs the media service under a Qt event loop, set up from options and then steered by commands
// typed on standard input. main() checks and applies the options, starts listening, installs the
// request printer and creates the console, which turns each input line into calls on the service.
// Requests, commands and stored objects all report through print() on standard output, while
// start-up failures go to standard error and end the program with 2. The text below serves both
// --help and the help command, so a new command has to be described here and handled in
// console::run().
const char* const description
    = R"(Simulated vehicle-media service with the storage behind its presigned addresses.

Serves POST /api/storage/360-degree-images/requests and POST /api/storage/images/multi-requests
(HTTP Basic authentication), the presigned uploads PUT /upload/<token>?expires=..&signature=..
and the uploaded objects under GET /media/<name>. Binds 127.0.0.1 unless --bind says otherwise.

To run the application against it:
  media_service_sim --port 8090
  TARSKEN_API_URL=http://127.0.0.1:8090 tessaline
with the testing environment chosen in the upload settings (its built-in account is the
simulator's default one) and a dealer country and id filled in.

A 360-degree request must carry the view's next revision (a new VIN starts at 1); otherwise
the answer is 409 InvalidRevision naming the expected one. Repeated file names give 400
FilenamesNotDistinct, extensions outside --extensions 400 InvalidFileExtension.

Commands on standard input (<target> is "requests" for both service endpoints, "360",
"images", or "upload"; [match] limits an upload fault to objects whose name contains it):
  error-next <target> <http status> <errorCode> [message...]   answer with the service's error
  fail-next <target> <http status> [count]      answer with that status and no error code
  stall-next <target> [count]                   read the request, never answer
  close-next <target> [count]                   close the connection instead of answering
  drop-upload <bytes> [match]                   close an upload after that many body bytes
  fail-upload <http status> <match>             refuse the upload of a matching object
  oversize-next <target> <bytes> [count]        answer as usual, padded to that many bytes
  timeout-first <ms> [match]                    take the next (matching) upload, answer "408
                                                Request Timeout" without closing, and its
                                                own answer that long after
  endless-next <target> <chunked|length|close> <bytes> <ms> [match]
                                                take the next (matching) request, answer
                                                "200 OK" with a body that never ends: that
                                                many bytes every that many ms, in chunks,
                                                after a length of 10^17, or up to the end
                                                of the connection
  silent-body-next <target> <chunked|length> [match]
                                                take the next (matching) request, answer
                                                with the head of a "200 OK" (in chunks, or
                                                a length of 1000) and then nothing
  revision <vin> <EXTERIOR|INTERIOR> <n>        the view's current revision (next must be n+1)
  order <numbered|reversed|rotated>             order of the address entries
  lifetime <seconds|-1>                         validity of new addresses (-1: as asked)
  pace <bytes> <ms>                             read uploads slowly (0 0: at full speed)
  delay <ms>                                    hold every answer back
  close-kept <never|answer|later <ms>|next <bytes>|timeout <ms>>
                                                end kept upload connections without saying
                                                so: after each answer, that long after it, or
                                                once a later upload sent that many bytes; or
                                                that long after each answer with a "408
                                                Request Timeout" and "Connection: close"
  clear-faults   objects?   quit)";

// Writes the line with fputs and not as a printf format, because request targets may hold percent
// signs such as %20. The flush makes each line appear at once when the output is a pipe or a file.
void print(const QString& line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz "))
        + line + QLatin1Char('\n');
    std::fputs(stamped.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Reads commands from the same event loop that main() runs for the service, so a command needs no
// locking against the request printer or the storing of objects. It keeps references only, so the
// service and the application must outlive it.
class console : public QObject {
public:
    console(sim::media_service& service, QCoreApplication& app)
        : service(service)
        , app(app)
        , notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&notifier, &QSocketNotifier::activated, this, [this] { read_input(); });
    }

private:
    // Does a single read per activation, which returns what is there and so does not block. A read
    // may end in the middle of a command or hold several, so the bytes go through pending and only
    // whole lines are run.
    void read_input()
    {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // At the end of input the descriptor stays readable, so a notifier left enabled would fire
        // again and again and keep the processor busy.
        if (n <= 0) {
            // No more commands (end of input or no terminal): the service keeps running.
            notifier.setEnabled(false);
            return;
        }
        // The length is needed because read() puts no terminating zero after the bytes.
        pending.append(chunk, int(n));
        int end;
        // When "delay 5" and then "00\nhelp\n" arrive, the first read runs nothing and the second
        // runs "delay 500" and "help". Text without a newline stays in pending.
        while ((end = pending.indexOf('\n')) >= 0) {
            // Decoding waits for the whole line, so a character of several bytes that was split
            // between two reads is still decoded correctly. Trimming also removes the carriage
            // return of a CRLF line.
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // run() takes the first word without checking that there is one, so blank lines must
            // be dropped here.
            if (!line.isEmpty())
                run(line);
        }
    }

    // The accepted word is handed to the service as typed, so a new target has to be known on both
    // sides.
    static bool is_target(const QString& word)
    {
        return word == QLatin1String("requests") || word == QLatin1String("360")
            || word == QLatin1String("images") || word == QLatin1String("upload");
    }

    // Reads an optional count that must be the last word. For index 2, "close-next 360" gives 1
    // and "close-next 360 3" gives 3, while "close-next 360 0" and "close-next 360 3 x" give -1.
    // Callers require a result above 0 before they use it.
    static int count_at(const QStringList& words, int index)
    {
        if (words.size() <= index)
            return 1;
        bool ok = false;
        const int count = words[index].toInt(&ok);
        return ok && count > 0 && words.size() == index + 1 ? count : -1;
    }

    // Each branch tests the verb together with its arguments, so a known verb with bad arguments
    // falls through to the last branch and changes nothing. Within a condition the word count
    // comes first, because indexing past the end of the list is not allowed. toInt() sets ok anew
    // on each call and gives 0 for text that is no number.
    void run(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.first();
        using kind = sim::media_service::fault_kind;
        bool ok = false;
        if (verb == QLatin1String("quit") || verb == QLatin1String("exit")) {
            // This only asks the event loop to end. Control returns to read_input(), which still
            // runs the lines already waiting in pending.
            app.quit();
        } else if (verb == QLatin1String("help")) {
            std::fputs(description, stdout);
            std::fputs("\n", stdout);
            std::fflush(stdout);
        } else if (verb == QLatin1String("error-next") && words.size() >= 4 && is_target(words[1])
            && words[2].toInt(&ok) >= 400 && ok) {
            // The message is everything from the fifth word on, so it may hold spaces: "error-next
            // 360 409 InvalidRevision expected 4" gives "expected 4". It is empty when only the
            // four required words are typed.
            const QString message
                = line.section(QLatin1Char(' '), 4, -1, QString::SectionSkipEmpty);
            service.add_error(words[1], words[2].toInt(), words[3], message);
            // Passing the strings in one arg() call replaces the markers in a single pass, so a
            // "%2" typed as part of a word is printed as it is.
            print(QStringLiteral("ok: next request to %1 gets %2 %3")
                      .arg(words[1], words[2], words[3]));
        } else if (verb == QLatin1String("fail-next") && words.size() >= 3 && is_target(words[1])
            && words[2].toInt(&ok) >= 400 && ok && count_at(words, 3) > 0) {
            service.add_fault(kind::http_error, words[1], count_at(words, 3), words[2].toInt());
            print(QStringLiteral("ok: HTTP %1 for %2 request(s) to %3")
                      .arg(words[2])
                      .arg(count_at(words, 3))
                      .arg(words[1]));
        } else if ((verb == QLatin1String("stall-next") || verb == QLatin1String("close-next"))
            && words.size() >= 2 && is_target(words[1]) && count_at(words, 2) > 0) {
            // Both verbs take the same arguments and differ only in the kind of fault, so they
            // share the branch.
            service.add_fault(verb == QLatin1String("stall-next") ? kind::stall : kind::close,
                words[1], count_at(words, 2));
            print(QStringLiteral("ok: %1 for %2 request(s) to %3")
                      .arg(verb)
                      .arg(count_at(words, 2))
                      .arg(words[1]));
        } else if (verb == QLatin1String("drop-upload") && words.size() >= 2
            && words[1].toLongLong(&ok) >= 0 && ok) {
            // The 1, 0 and empty array fill the count, status and error code, so that the match
            // and the byte limit land in their places. value(2) gives an empty string where
            // words[2] would be out of range when no match is typed.
            service.add_fault(kind::drop, QStringLiteral("upload"), 1, 0, QByteArray(),
                words.value(2), words[1].toLongLong());
            print(QStringLiteral("ok: the next upload is cut after %1 bytes").arg(words[1]));
        } else if (verb == QLatin1String("fail-upload") && words.size() == 3
            && words[1].toInt(&ok) >= 400 && ok) {
            // Unlike in drop-upload the match is required here, so the condition asks for exactly
            // three words and words[2] exists.
            service.add_fault(kind::http_error, QStringLiteral("upload"), 1, words[1].toInt(),
                QByteArray(), words[2]);
            print(QStringLiteral("ok: the upload of %1 gets %2").arg(words[2], words[1]));
        } else if (verb == QLatin1String("oversize-next") && words.size() >= 3
            && is_target(words[1]) && words[2].toLongLong(&ok) > 0 && ok
            && count_at(words, 3) > 0) {
            service.add_oversized_answer(words[1], words[2].toLongLong(), count_at(words, 3));
            print(QStringLiteral("ok: %1 request(s) to %2 answered with %3 bytes")
                      .arg(count_at(words, 3))
                      .arg(words[1], words[2]));
        } else if (verb == QLatin1String("timeout-first") && words.size() >= 2 && words.size() <= 3
            && words[1].toInt(&ok) >= 0 && ok) {
            // The target is fixed, as the command takes none: its words are the delay in
            // milliseconds and an optional match.
            service.add_time_out_before_answer(
                QStringLiteral("upload"), words[1].toInt(), words.value(2));
            print(QStringLiteral("ok: the next upload gets a 408 and its own answer %1 ms later")
                      .arg(words[1]));
        } else if (verb == QLatin1String("endless-next") && words.size() >= 5 && words.size() <= 6
            && is_target(words[1]) && words[3].toInt(&ok) > 0 && ok && words[4].toInt(&ok) > 0 && ok
            && QStringList({ "chunked", "length", "close" }).contains(words[2])) {
            using body = sim::media_service::endless_body;
            // The condition above admits just these three words, so the last case can only be
            // "close".
            const body how = words[2] == QLatin1String("chunked") ? body::chunked
                : words[2] == QLatin1String("length")             ? body::huge_length
                                                                  : body::until_close;
            service.add_endless_answer(
                words[1], how, words[3].toInt(), words[4].toInt(), words.value(5));
            print(QStringLiteral("ok: the next request to %1 gets an answer without end (%2)")
                      .arg(words[1], words[2]));
        } else if (verb == QLatin1String("silent-body-next") && words.size() >= 3
            && words.size() <= 4 && is_target(words[1])
            && QStringList({ "chunked", "length" }).contains(words[2])) {
            using body = sim::media_service::endless_body;
            // A silent body is an endless one that adds 0 bytes at every step of 1 ms. Here
            // "length" means short_length, whereas endless-next maps the same word to huge_length.
            service.add_endless_answer(words[1],
                words[2] == QLatin1String("chunked") ? body::chunked : body::short_length, 0, 1,
                words.value(3));
            print(QStringLiteral("ok: the next request to %1 gets a head and then nothing (%2)")
                      .arg(words[1], words[2]));
        } else if (verb == QLatin1String("revision") && words.size() == 4
            && words[3].toInt(&ok) >= 0 && ok) {
            // The number is the revision already reached, not the one to expect: after "revision V
            // EXTERIOR 4" the next request must carry 5. 0 is accepted and makes 1 the next one,
            // as for a new VIN.
            service.set_revision(words[1], words[2], words[3].toInt());
            print(QStringLiteral("ok: %1 %2 is at revision %3").arg(words[1], words[2], words[3]));
        } else if (verb == QLatin1String("order") && words.size() == 2) {
            if (words[1] == QLatin1String("reversed"))
                service.set_order(sim::media_service::order::reversed);
            else if (words[1] == QLatin1String("rotated"))
                service.set_order(sim::media_service::order::rotated);
            else
                service.set_order(sim::media_service::order::as_numbered);
            print(QStringLiteral("ok: entries %1").arg(words[1]));
        } else if (verb == QLatin1String("lifetime") && words.size() == 2
            && words[1].toInt(&ok) >= -1 && ok) {
            // -1 is the one negative value let through; it leaves the validity to what the request
            // asks for.
            service.set_url_lifetime(words[1].toInt());
            print(QStringLiteral("ok: addresses valid for %1 s").arg(words[1]));
        } else if (verb == QLatin1String("pace") && words.size() == 3) {
            service.set_upload_pace(words[1].toInt(), words[2].toInt());
            print(QStringLiteral("ok: uploads read %1 bytes every %2 ms").arg(words[1], words[2]));
        } else if (verb == QLatin1String("delay") && words.size() == 2) {
            service.set_answer_delay(words[1].toInt());
            print(QStringLiteral("ok: answers held back %1 ms").arg(words[1]));
        } else if (verb == QLatin1String("close-kept") && words.size() >= 2) {
            using when = sim::media_service::kept_close;
            // Parsed before the form is known. For "never" and "answer" there is no third word, so
            // ok is false and number 0, and those two branches look at neither.
            const qint64 number = words.value(2).toLongLong(&ok);
            if (words[1] == QLatin1String("never") && words.size() == 2) {
                service.set_kept_close(when::never);
            } else if (words[1] == QLatin1String("answer") && words.size() == 2) {
                service.set_kept_close(when::after_answer);
            } else if (words[1] == QLatin1String("later") && words.size() == 3 && ok && number >= 0
                && number <= 3600000) {
                // The upper limit of 3600000 ms, one hour, also keeps the conversion from qint64
                // to int exact.
                service.set_kept_close(when::later, int(number));
            } else if (words[1] == QLatin1String("next") && words.size() == 3 && ok
                && number >= 0) {
                // The number counts bytes here, so it goes into the third parameter as a qint64
                // and the time before it stays 0. That is why this form has no upper limit.
                service.set_kept_close(when::in_next_upload, 0, number);
            } else if (words[1] == QLatin1String("timeout") && words.size() == 3 && ok
                && number >= 0 && number <= 3600000) {
                service.set_kept_close(when::time_out, int(number));
            } else {
                print(QStringLiteral(
                    "usage: close-kept never|answer|later <ms>|next <bytes>|timeout <ms>"));
                // Returns early so that the confirmation below is printed only after a setting was
                // made.
                return;
            }
            // "close-kept" and the space after it are 11 characters, so "close-kept later 500" is
            // confirmed with "later 500".
            print(QStringLiteral("ok: kept upload connections end %1").arg(line.mid(11)));
        } else if (verb == QLatin1String("clear-faults")) {
            service.clear_faults();
            print(QStringLiteral("ok: no faults pending"));
        } else if (verb == QLatin1String("objects?")) {
            if (service.objects().isEmpty())
                print(QStringLiteral("no objects"));
            for (const auto& object : service.objects())
                print(QStringLiteral("%1 %2 bytes %3")
                          .arg(object.name)
                          .arg(object.body.size())
                          .arg(QString::fromLatin1(object.content_type)));
        } else {
            // Also reached by a known verb whose arguments were missing, out of range or too many,
            // so the whole line is quoted.
            print(QStringLiteral("unknown command \"%1\"; type help").arg(line));
        }
    }

    sim::media_service& service;
    QCoreApplication& app;
    QSocketNotifier notifier;
    // The bytes read after the last newline, kept until the rest of their line arrives.
    QByteArray pending;
};

} // namespace

// The order matters: the settings are applied before the service listens, the port file is written
// once the port is known, and the console comes last because it refers to both the service and the
// application.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("media_service_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addHelpOption();
    const QCommandLineOption bind_option(QStringLiteral("bind"),
        QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"),
        QStringLiteral("127.0.0.1"));
    // The value 0 lets the system choose, and the port file and the start message then tell which
    // port it became.
    const QCommandLineOption port_option(QStringLiteral("port"),
        QStringLiteral("TCP port (default 8090, 0: any free port)."), QStringLiteral("port"),
        QStringLiteral("8090"));
    const QCommandLineOption port_file_option(QStringLiteral("port-file"),
        QStringLiteral("Write the port listened on into this file."), QStringLiteral("file"));
    const QCommandLineOption user_option(QStringLiteral("user"),
        QStringLiteral("User name of Basic authentication (default orvantis)."),
        QStringLiteral("name"), QStringLiteral("orvantis"));
    const QCommandLineOption password_option(QStringLiteral("password"),
        QStringLiteral("Password (default: the service's testing password)."),
        QStringLiteral("text"), QStringLiteral("tolbrenq-vesmardion"));
    const QCommandLineOption no_auth_option(
        QStringLiteral("no-auth"), QStringLiteral("Ask for no credentials."));
    const QCommandLineOption order_option(QStringLiteral("order"),
        QStringLiteral("Order of the address entries: numbered, reversed or rotated."),
        QStringLiteral("order"), QStringLiteral("numbered"));
    const QCommandLineOption lifetime_option(QStringLiteral("url-lifetime"),
        QStringLiteral("Seconds a presigned address stays valid (default: as asked)."),
        QStringLiteral("seconds"), QStringLiteral("-1"));
    // Has no default value, so main() can tell a missing option from a given one and leaves the
    // service's own list alone when it is missing.
    const QCommandLineOption extensions_option(QStringLiteral("extensions"),
        QStringLiteral("Comma-separated file extensions that 360-degree requests may name."),
        QStringLiteral("list"));
    const QCommandLineOption store_option(QStringLiteral("store"),
        QStringLiteral("Also write every uploaded object into this folder."),
        QStringLiteral("folder"));
    parser.addOptions({ bind_option, port_option, port_file_option, user_option, password_option,
        no_auth_option, order_option, lifetime_option, extensions_option, store_option });
    // Ends the program by itself for --help and for unknown options.
    parser.process(app);

    // Returns the exit code, so that a check can report and leave main() in one statement.
    auto fail = [](const QString& text) {
        std::fprintf(stderr, "media_service_sim: %s\n", qPrintable(text));
        return 2;
    };

    sim::media_service service;
    // --no-auth works by leaving this call out, so a user name or password given along with it has
    // no effect.
    if (!parser.isSet(no_auth_option))
        service.set_credentials(parser.value(user_option), parser.value(password_option));
    const QString order = parser.value(order_option);
    if (order == QLatin1String("reversed"))
        service.set_order(sim::media_service::order::reversed);
    else if (order == QLatin1String("rotated"))
        service.set_order(sim::media_service::order::rotated);
    else if (order != QLatin1String("numbered"))
        return fail(QStringLiteral("--order must be numbered, reversed or rotated"));
    bool ok = false;
    const int lifetime = parser.value(lifetime_option).toInt(&ok);
    // -1 is the default and stands for the validity the request asks for, so only values below it
    // are refused.
    if (!ok || lifetime < -1)
        return fail(QStringLiteral("--url-lifetime must be a number of seconds"));
    service.set_url_lifetime(lifetime);
    if (parser.isSet(extensions_option))
        service.set_allowed_extensions(
            parser.value(extensions_option).split(QLatin1Char(','), Qt::SkipEmptyParts));

    const QString store = parser.value(store_option);
    if (!store.isEmpty()) {
        // mkpath() also succeeds when the folder exists, so a store can be used again by a later
        // run.
        if (!QDir().mkpath(store))
            return fail(QStringLiteral("cannot create %1").arg(store));
        // The folder name is copied into the handler, while the service is held by reference and
        // is the connection's context, so the handler cannot be called after the service is gone.
        QObject::connect(&service, &sim::media_service::object_stored, &service,
            [&service, store](const QString& name) {
                // Object names come from the client: keep them inside the folder.
                const QString path = QDir::cleanPath(store + QLatin1Char('/') + name);
                // cleanPath() resolves ".." in the text of the path. With the folder "out", the
                // name "../x" becomes "x" and is turned away. The slash at the end of the prefix
                // matters: without it "../out2/x", which becomes "out2/x", would pass as well.
                if (!path.startsWith(QDir::cleanPath(store) + QLatin1Char('/'))) {
                    print(QStringLiteral("not stored outside the folder: %1").arg(name));
                    return;
                }
                // A name may contain slashes, and opening a file does not create the folders above
                // it.
                QDir().mkpath(QFileInfo(path).absolutePath());
                // Opening with WriteOnly truncates, so a later upload under the same name replaces
                // the file. The body is looked up by name in the service, which must therefore
                // hold the object when the signal is emitted.
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write(service.objects().value(name).body);
            });
    }

    // QHostAddress parses numeric addresses only and looks up no names, so "localhost" gives a
    // null address and is refused below.
    const QHostAddress address(parser.value(bind_option));
    const int port = parser.value(port_option).toInt(&ok);
    if (address.isNull() || !ok || port < 0 || port > 65535)
        return fail(QStringLiteral("--bind needs an address and --port a port number"));
    // The range check above makes the conversion to quint16 exact; 65536 would otherwise turn into
    // 0, which means any free port.
    if (!service.listen(address, quint16(port)))
        return fail(QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(port));
    // Written after listen(), because with --port 0 the number exists only then. For the same
    // reason it is taken from the service and not from the option. A script that reads the port
    // from the file finds the service already listening.
    if (parser.isSet(port_file_option)) {
        QFile file(parser.value(port_file_option));
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(file.fileName()));
        file.write(QByteArray::number(service.port()) + '\n');
    }

    service.set_request_printer([](const sim::media_service::request_record& r) {
        // Cuts the target at the question mark, so "/upload/abc?expires=9&signature=x" is printed
        // as "/upload/abc" and the signature stays out of the output.
        QString line = QStringLiteral("%1 %2").arg(QString::fromLatin1(r.method),
            QString::fromLatin1(r.target).section(QLatin1Char('?'), 0, 0));
        // Uploads are printed by size because their bodies are file contents, and so is a record
        // with status -1, whatever its method. Other bodies are squeezed onto one line by
        // simplified(), which turns line breaks and runs of spaces into single spaces.
        if (r.method == "PUT" || r.status == -1)
            line += QStringLiteral(" (%1 bytes)").arg(r.body_size);
        else if (!r.body.isEmpty())
            line += QLatin1Char(' ') + QString::fromUtf8(r.body).simplified();
        print(line);
    });
    print(QStringLiteral("media service listening on %1, %2; type help for commands")
              .arg(service.base_url(),
                  parser.isSet(no_auth_option) ? QStringLiteral("no authentication")
                                               : QStringLiteral("Basic authentication")));
    // Declared after the service and the application, so it is destroyed before the objects it
    // refers to. Commands typed earlier wait in standard input until exec() starts the event loop.
    console commands(service, app);
    return app.exec();
}
