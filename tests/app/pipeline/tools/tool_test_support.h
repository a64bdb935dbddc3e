#pragma once

// What the tests of file_copier's companion-program control share: the simulated tools started
// like the real ones from their bundles (their ports and records in a private folder), a
// simulator the test starts itself (its console open for notifications), boxes answered
// instead of the operator, and the requests a simulator received, decoded from their bytes.

#include "config/settings_keys.h"
#include "ov/ipc/ipc_v2.h"
#include "ov/widgets/message_box.h"
#include "sim/companion/record_file.h"
#include "sim/companion/wire_format.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

namespace tool_test {

inline const int wait_ms = test_support::event_wait_ms();

inline QString tool_of(const QString& endpoint)
{
    for (const char* tool : { "dolmarin", "fendrake", "korvelle", "vasquill" }) {
        if (endpoint.contains(QLatin1String(tool)))
            return QLatin1String(tool);
    }
    return QStringLiteral("unknown");
}

inline quint16 read_port(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? quint16(in.readAll().trimmed().toUInt()) : quint16(0);
}

// The simulators the application starts itself, from the bundles named in the settings. Their
// options come through the environment: each writes its port and its record into this object's
// folder, under its tool name; the lookup finds each endpoint there (port 0, where nothing
// answers, until the tool has written it).
class bundled_tools {
public:
    QTemporaryDir dir;

    bundled_tools() { set_options(); }
    ~bundled_tools() { qunsetenv("COMPANION_SIM_OPTIONS"); }

    // Takes effect for the programs started from now on.
    void set_options(const QString& extra = QString())
    {
        const QString options = QStringLiteral("--port 0 --port-file \"%1\" --record \"%2\" %3")
                                    .arg(dir.filePath(QStringLiteral("{tool}.port")),
                                        dir.filePath(QStringLiteral("{tool}.jsonl")), extra);
        qputenv("COMPANION_SIM_OPTIONS", options.toUtf8());
    }

    ov::ipc_v2::port_lookup lookup() const
    {
        const QString folder = dir.path();
        return [folder](const QString& endpoint) {
            return read_port(
                folder + QLatin1Char('/') + tool_of(endpoint) + QStringLiteral(".port"));
        };
    }

    sim::record_file record(const QString& tool) const
    {
        return sim::record_file(dir.filePath(tool + QStringLiteral(".jsonl")));
    }

    // The three bundles in the settings.
    static void configure()
    {
        const QString bundles = QStringLiteral(COMPANION_SIM_BUNDLES);
        QSettings settings;
        settings_keys::path_dolmarin.set_value(settings, bundles + QStringLiteral("/Dolmarin.app"));
        settings_keys::path_fendrake.set_value(settings, bundles + QStringLiteral("/Fendrake.app"));
        settings_keys::path_360korvelle.set_value(
            settings, bundles + QStringLiteral("/360 Korvelle.app"));
    }
};

// A simulator the test starts itself, with its console on standard input.
class own_sim {
public:
    QTemporaryDir dir;
    QProcess process;
    sim::record_file record { dir.filePath(QStringLiteral("record.jsonl")) };
    quint16 port = 0;

    QString path(const QString& name) const { return dir.filePath(name); }

    bool start(const QString& tool, const QStringList& extra = {})
    {
        const QString port_file = path(QStringLiteral("port"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(COMPANION_SIM_PROGRAM),
            QStringList { QStringLiteral("--tool"), tool, QStringLiteral("--enable-remote"),
                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                port_file, QStringLiteral("--record"), record.path() }
                + extra);
        if (!process.waitForStarted(wait_ms))
            return false;
        QDeadlineTimer deadline(wait_ms);
        while (!QFileInfo::exists(port_file) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        port = read_port(port_file);
        return port != 0;
    }

    ov::ipc_v2::port_lookup lookup() const
    {
        const quint16 at = port;
        return [at](const QString&) { return at; };
    }

    // One console line, e.g. "busy on" or "notify ActionDone {...}".
    void console(const QByteArray& line) { process.write(line + '\n'); }
    // The same, and wait until the tool's output shows `answer`.
    bool console(const QByteArray& line, const QByteArray& answer)
    {
        output += process.readAllStandardOutput();
        const int from = output.size();
        console(line);
        while (output.indexOf(answer, from) < 0) {
            if (!process.waitForReadyRead(wait_ms))
                return false;
            output += process.readAllStandardOutput();
        }
        return true;
    }
    QByteArray output;

    ~own_sim()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(wait_ms);
        }
    }
};

// One request a simulator received, decoded from the bytes on the wire with the simulator's
// own decoder, so that value types (an int, a string list, a nested map) are checked as sent.
struct request {
    QString command;
    QVariantMap arguments;
};

// The request one line of a record holds.
inline request request_of(const QVariantMap& line)
{
    request next;
    QVariant arguments;
    const QByteArray payload
        = QByteArray::fromHex(line.value(QStringLiteral("payload")).toString().toLatin1());
    if (sim::wire_format::decode_request(payload, next.command, arguments))
        next.arguments = arguments.toMap();
    else
        next.command = QStringLiteral("<undecodable>");
    return next;
}

inline QList<request> requests(const sim::record_file& record)
{
    QList<request> result;
    for (const QVariantMap& line : record.requests_in())
        result << request_of(line);
    return result;
}

// The requests the program a simulator was last started as received (a record holds every start
// of the tool's programs).
inline QList<request> requests_since_start(const sim::record_file& record)
{
    QList<request> result;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("started"))
            result.clear();
        if (line.value(QStringLiteral("dir")).toString() != QLatin1String("in")
            || line.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
            continue;
        result << request_of(line);
    }
    return result;
}

// The replies that program gave.
inline int replies_since_start(const sim::record_file& record)
{
    int count = 0;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("started"))
            count = 0;
        if (line.value(QStringLiteral("dir")).toString() == QLatin1String("out")
            && line.value(QStringLiteral("kind")).toString() == QLatin1String("reply"))
            ++count;
    }
    return count;
}

// Requests as "Command" or "Command:Name".
inline QStringList names_of(const QList<request>& list)
{
    QStringList names;
    for (const request& next : list) {
        const QString name = next.arguments.value(QStringLiteral("Name")).toString();
        names << next.command + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
    }
    return names;
}

// The tool has replied to the call with this id. The application's ids grow with every call,
// also across its connections, and a tool answers in turn: the reply to the application's last
// call stands for every call it made before on that connection. A test that waits for it, rather
// than for as many replies as requests recorded, does not see the two agree for a moment while
// a call is still on its way (QTRY reads its condition again after the wait and then fails).
inline bool replied(const sim::record_file& record, qint64 id)
{
    for (const QVariantMap& line : record.replies_out()) {
        if (line.value(QStringLiteral("id")).toLongLong() == id)
            return true;
    }
    return false;
}

// The tool has replied to the last request it received as "Command" or "Command:Name". The
// record holds a request from its arrival on, and the tool carries it out only when its turn
// comes: until the reply, the tool may not have done what the request asks.
inline bool replied_to(const sim::record_file& record, const QString& name)
{
    qint64 id = -1;
    for (const QVariantMap& line : record.requests_in()) {
        if (names_of({ request_of(line) }).constFirst() == name)
            id = line.value(QStringLiteral("id")).toLongLong();
    }
    return id >= 0 && replied(record, id);
}

// A simulator's record in short, one entry per line, for the message of a wait that ran out:
// what the tool received and answered, what it took as old or new, what it wrote and reported.
inline QString record_summary(const sim::record_file& record)
{
    QStringList entries;
    for (const QVariantMap& line : record.lines()) {
        const QString dir = line.value(QStringLiteral("dir")).toString();
        const QString kind = line.value(QStringLiteral("kind")).toString();
        const QString id = line.value(QStringLiteral("id")).toString();
        if (dir == QLatin1String("in") && kind == QLatin1String("request")) {
            entries << QStringLiteral("received %1 (%2)")
                           .arg(names_of({ request_of(line) }).constFirst(), id);
        } else if (dir == QLatin1String("out") && kind == QLatin1String("reply")) {
            entries << QStringLiteral("replied (%1)").arg(id);
        } else if (dir == QLatin1String("out") && kind == QLatin1String("request")) {
            const QString name = line.value(QStringLiteral("args"))
                                     .toMap()
                                     .value(QStringLiteral("Name"))
                                     .toString();
            entries << QStringLiteral("sent %1 %2 (%3)%4")
                           .arg(line.value(QStringLiteral("command")).toString(), name, id,
                               line.value(QStringLiteral("sent")).toBool()
                                   ? QString()
                                   : QStringLiteral(", no peer"));
        } else if (dir == QLatin1String("in") && kind == QLatin1String("reply")) {
            entries << QStringLiteral("reply received (%1)").arg(id);
        } else {
            const QString event = line.value(QStringLiteral("event")).toString();
            QString detail;
            if (event == QLatin1String("old"))
                detail = QStringLiteral(" at %1: [%2]")
                             .arg(line.value(QStringLiteral("because")).toString(),
                                 line.value(QStringLiteral("files"))
                                     .toStringList()
                                     .join(QLatin1String(", ")));
            else if (line.contains(QStringLiteral("file")))
                detail = QLatin1Char(' ') + line.value(QStringLiteral("file")).toString();
            entries << event + detail;
        }
    }
    return entries.join(QLatin1String("; "));
}

// Boxes shown, as "title|text", answered with the standard button `answer` gives.
class boxes {
public:
    QStringList shown;

    explicit boxes(std::function<int(ov::message_box&)> answer = {})
    {
        ov::message_box::set_test_responder([this, answer](ov::message_box& box) {
            shown << box.windowTitle() + QLatin1Char('|') + box.text();
            return answer ? answer(box) : int(QMessageBox::Ok);
        });
    }
    ~boxes() { ov::message_box::set_test_responder({}); }
};

// A small real picture (metadata is written into it). Written under a name the tools skip and
// then renamed, so that a tool watching the folder never opens half a file.
inline bool write_picture(const QString& path, QColor colour = Qt::gray)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    const QString partial = path + QStringLiteral(".tmp");
    // A PNG is written as one, as a program writes its results: never a picture's bytes under
    // another name.
    const char* format
        = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? "PNG"
                                                                                           : "JPG";
    return image.save(partial, format) && QFile::rename(partial, path);
}

} // namespace tool_test
