/*
 * Keeps one perl process running ExifTool in stay-open mode and exchanges commands and answers
 * with it over pipes. An operation on a file first refuses re-entry and unusable paths, then takes
 * the mutex, marks its thread as busy and hands its argument lines to run_command. That starts the
 * process again if needed, sends the lines with a numbered -execute and reads up to the matching
 * ready line. A null answer stands for a command that got no answer; a process that failed during
 * a command is dropped, and the next command starts a new one.
 */
#include "ov/exiftool/exiftool.h"

#include "ov/exiftool/exiftool_data.h"
#include "ov/exiftool/exiftool_process.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

namespace ov {

namespace {

// The bridge's own messages go straight to standard output, as the rest of the image
// library's do; the application log copies them from there.
void console(const QString& text)
{
    std::cout << text.toStdString() << std::endl;
}

// Marks the calling thread as the one running a command for as long as the command lasts.
class command_scope {
public:
    // Create it after locking the mutex: it is then destroyed first, and the mark is cleared while
    // the mutex is still held. In the other order it could wipe the mark of the next thread.
    explicit command_scope(std::atomic<std::thread::id>& owner)
        : owner(owner)
    {
        owner = std::this_thread::get_id();
    }
    // A default-constructed id equals that of no running thread, so is_reentry then answers false
    // for everyone.
    ~command_scope() { owner = std::thread::id(); }
    command_scope(const command_scope&) = delete;
    command_scope& operator=(const command_scope&) = delete;

private:
    std::atomic<std::thread::id>& owner;
};

bool has_line_break(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool has_line_break(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Shows line breaks in a log line instead of breaking the line.
QByteArray printable(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text.toUtf8();
}

// End of the answer: just past the line that is exactly `marker`, or -1 while that line
// has not arrived. A line of a tag value never stands alone like that, because ExifTool
// prints values of several lines on one line.
int answer_end(const QByteArray& buffer, const QByteArray& marker)
{
    int from = 0;
    for (;;) {
        const int at = buffer.indexOf(marker, from);
        if (at < 0)
            return -1;
        const int after = at + marker.size();
        // With the marker "{ready2}" and the buffer "a=b\n{ready2}\n", the marker is found at 4
        // and ends at 12, where a line break stands; the result is 13.
        const bool starts_line = at == 0 || buffer.at(at - 1) == '\n';
        const bool ends_line
            = after == buffer.size() || buffer.at(after) == '\n' || buffer.at(after) == '\r';
        if (starts_line && ends_line) {
            const int line_end = buffer.indexOf('\n', after);
            // A marker at the very end of the buffer counts too, even though its line break has
            // not arrived yet.
            return line_end < 0 ? buffer.size() : line_end + 1;
        }
        // The marker was only part of a longer line, so the search goes on one byte further.
        from = at + 1;
    }
}

bool is_tag_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
        || c == '-';
}

} // namespace

std::shared_ptr<exiftool> exiftool::instance()
{
    // Built on the first call, which also starts ExifTool; C++ makes other threads wait if they
    // call during that time. The static pointer keeps its reference until the program exits.
    static const std::shared_ptr<exiftool> bridge = std::make_shared<exiftool>();
    return bridge;
}

exiftool::exiftool()
{
    // A failed start is only logged here, since ensure_running tries again at the first command.
    start();
}

exiftool::~exiftool()
{
    // With no live process there is nobody to ask to quit. If process_died has already dropped it,
    // the codes printed are those it saved.
    if (!proc || !proc->is_running()) {
        if (proc) {
            exit_code = proc->exit_code();
            exit_status = proc->exit_status();
        }
        console(QStringLiteral("Exiftool is not running... It exited with code %1 and status is %2")
                    .arg(exit_code)
                    .arg(exit_status));
        return;
    }
    // Asks ExifTool to leave its stay-open loop and end by itself; only if that takes longer than
    // five seconds is it killed.
    write_to_proc(QStringLiteral("-stay_open\nFalse\n"));
    QByteArray printed;
    const bool exited = proc->wait_for_exit(5000, printed);
    if (!printed.isEmpty())
        console(QStringLiteral("[exiftool2] exit data: '%1'").arg(QString::fromUtf8(printed)));
    if (!exited) {
        console(QStringLiteral("Exiftool didn't quit in time. Killing it."));
        proc->kill();
    }
}

bool exiftool::start()
{
    const QString script = script_path();
    QString error;
    if (script.isEmpty()) {
        error = QStringLiteral("no ExifTool script: setting \"%1\" is empty and exiftool is not "
                               "on the search path")
                    .arg(QLatin1String(script_path_key));
    } else if (!QFileInfo(script).isFile()) {
        error = QStringLiteral("the ExifTool script \"%1\" does not exist").arg(script);
    } else {
        auto process = std::make_unique<exiftool_process>();
        // ExifTool takes its commands from standard input ("-@", "-"), and what follows
        // -common_args applies to each of them. There, -args makes it print "-TAG=VALUE" lines,
        // the form read_exif_data takes apart, and the charset matches the UTF-8 that
        // write_to_proc sends.
        const QStringList arguments { script, QStringLiteral("-stay_open"), QStringLiteral("True"),
            QStringLiteral("-@"), QStringLiteral("-"), QStringLiteral("-common_args"),
            QStringLiteral("-charset"), QStringLiteral("filename=utf8"), QStringLiteral("-args"),
            QStringLiteral("-f"), QStringLiteral("-sort") };
        if (process->start(QStringLiteral("perl"), arguments, process_environment(), error)) {
            // The members change only after a successful start; a process that failed to start is
            // dropped with the local pointer.
            proc = std::move(process);
            running = true;
            exit_code = 0;
            exit_status = 0;
            pid = proc->pid();
            return true;
        }
        error = QStringLiteral("perl: %1").arg(error);
    }
    console(QStringLiteral("Error: Could not start Exiftool..."));
    qWarning("ov::exiftool: %s", qUtf8Printable(error));
    return false;
}

bool exiftool::ensure_running()
{
    if (running && proc && proc->is_running())
        return true;
    // The process ended since the last command: its codes are saved and the old object is dropped
    // before start() puts a new one in its place.
    if (running)
        process_died();
    return start();
}

void exiftool::process_died()
{
    if (proc) {
        // A process that closed its output or stopped reading is no use any more either.
        proc->kill();
        // Copied before proc is reset, because the warning below and the destructor still need
        // them.
        exit_code = proc->exit_code();
        exit_status = proc->exit_status();
    }
    proc.reset();
    running = false;
    pid = 0;
    qWarning("ov::exiftool: ExifTool ended (exit code %d, status %d); the next command starts it "
             "again",
        exit_code, exit_status);
}

bool exiftool::write_to_proc(const QString& text)
{
    if (!running || !proc)
        return false;
    const QByteArray data = text.toUtf8();
    if (verbose_mode)
        qDebug("%s: Writing '%s'", Q_FUNC_INFO, data.constData());
    qint64 written = 0;
    // One write may take only part of the data, and the next attempt goes on from there: if 4096
    // of 10000 bytes were taken, it offers the remaining 5904. After 11 attempts the command
    // counts as failed.
    for (int attempt = 0; attempt < 11 && written < data.size(); ++attempt) {
        const qint64 n = proc->write(data.constData() + written, data.size() - written);
        if (n < 0) {
            console(QStringLiteral("[write_to_proc] proc->write() failed (rc=-1)"));
            // The pipe only fails for good: the process has stopped reading.
            break;
        }
        written += n;
    }
    if (written < data.size()) {
        console(QStringLiteral("[write_to_proc] Could not write all required data to exiftool "
                               "pipe. Wrote: %1. Wanted: %2!")
                    .arg(written)
                    .arg(data.size()));
        // Part of the command may already be in the pipe. run_command then drops the process, as
        // the next command would otherwise be joined to that remainder.
        return false;
    }
    return true;
}

// Collects standard output until the line `marker` has arrived and returns everything up to and
// including it. There is no overall time limit: a slow command is waited for as long as the
// process lives. A null string means that the process ended or closed its output first.
QString exiftool::read_proc_response(const QByteArray& marker)
{
    if (!running || !proc) {
        console(QStringLiteral("Uh oh..."));
        return QString();
    }
    QByteArray buffer;
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        // Waits only for the rest of the quiet second: 300 ms after the last output, 700 are left.
        // The lower bound of 0 covers a second that has already run over.
        const int left = static_cast<int>(std::max<qint64>(0, 1000 - quiet.elapsed()));
        const exiftool_process::output output = proc->read(left);
        keep_standard_error(output.standard_error);
        if (!output.standard_output.isEmpty()) {
            if (verbose_mode)
                qDebug("%s: Read '%s'", Q_FUNC_INFO, output.standard_output.constData());
            buffer += output.standard_output;
            // Only standard output restarts the quiet second; error text alone does not.
            quiet.restart();
            const int end = answer_end(buffer, marker);
            if (end >= 0) {
                // ExifTool prints its errors before the answer; what the pipe still holds of
                // them belongs to this command.
                keep_standard_error(proc->read(0).standard_error);
                return QString::fromUtf8(buffer.constData(), end);
            }
        }
        // Tested after the buffer, so a complete answer that arrives together with the end of the
        // output is still returned.
        if (output.closed) {
            console(QStringLiteral("Exiftool died while we are waiting for output."));
            return QString();
        }
        if (quiet.elapsed() >= 1000) {
            // Timers and network replies of this thread go on; the operator's input waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!proc->is_running()) {
                console(QStringLiteral("Exiftool died while we are waiting for output."));
                return QString();
            }
            if (!silent_mode)
                console(QStringLiteral(
                    "Warning: Exiftool didn't supply any data in the last 1000 msec."));
            quiet.restart();
        }
    }
}

// Sends one command and returns its answer, or null if there is none. The caller holds the mutex,
// which also guards command_count and command_errors. `arguments` must be empty or end with a line
// break, because "-execute" is added right behind it and has to stand on a line of its own.
QString exiftool::run_command(const QString& arguments)
{
    if (!ensure_running()) {
        console(QStringLiteral("Uh oh..."));
        return QString();
    }
    // ExifTool repeats the number of the command in its ready line, so an answer ends only
    // at its own ready line.
    command_errors.clear();
    const QByteArray number = QByteArray::number(++command_count);
    // For command 12, "-execute12" is answered by "{ready12}": the last character of ready_marker
    // is dropped, then the number and a new brace are added.
    const QByteArray marker = ready_marker.chopped(1).toLatin1() + number + '}';
    if (!write_to_proc(arguments + QStringLiteral("-execute") + QString::fromLatin1(number)
            + QLatin1Char('\n'))) {
        // Killing the process also discards what is left of the failed exchange, so it cannot mix
        // with the next command.
        process_died();
        return QString();
    }
    const QString answer = read_proc_response(marker);
    if (answer.isNull())
        process_died();
    return answer;
}

// While read_proc_response waits, it processes events, and a handler may call the bridge again on
// the same thread. That thread already holds the mutex, and locking it twice would hang or worse,
// so the operations ask here before they lock. Other threads have a different id; they pass and
// wait at the mutex.
bool exiftool::is_reentry(const char* operation) const
{
    if (command_thread.load() != std::this_thread::get_id())
        return false;
    qWarning("ov::exiftool::%s: refused: called from an event handler while this thread waits for "
             "an ExifTool answer",
        operation);
    return true;
}

void exiftool::keep_standard_error(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    // Kept in silent mode too, because write_exif_data_to takes its error reasons from here.
    command_errors += text;
    if (silent_mode)
        return;
    // The console shows the text up to its first zero byte; command_errors keeps all of it.
    const int length = static_cast<int>(qstrnlen(text.constData(), uint(text.size())));
    console(
        QStringLiteral("[exiftool cerr] '%1'").arg(QString::fromLatin1(text.constData(), length)));
}

// Returns the absolute form of `path`, or a null string if it is refused, which callers test with
// isNull. `operation` only names the caller in the log.
QString exiftool::safe_path(const QString& path, const char* operation)
{
    if (path.isEmpty()) {
        qWarning("ov::exiftool::%s: refused an empty path", operation);
        return QString();
    }
    // A line break would split the path into two arguments.
    if (has_line_break(path)) {
        qWarning("ov::exiftool::%s: refused the path '%s': it holds a line break", operation,
            printable(path).constData());
        return QString();
    }
    // ExifTool reads every line as one argument, skips lines that begin with "#", drops white
    // space at the start of a line and takes a leading "-" for an option; an absolute path
    // begins with "/" and is always taken as the file it names.
    return QFileInfo(path).absoluteFilePath();
}

// Returns the file's tags by name, or an empty map if the call was refused or no answer came. With
// group names the keys carry a prefix, as in "ExifIFD:ISO".
exiftool::tag_map exiftool::read_exif_data(const QString& path, bool with_group_names, bool print)
{
    tag_map result;
    if (is_reentry("read_exif_data"))
        return result;
    const QString file = safe_path(path, "read_exif_data");
    if (file.isNull())
        return result;

    std::lock_guard<std::mutex> lock(mutex);
    command_scope scope(command_thread);
    QString command;
    if (with_group_names)
        command += QStringLiteral("-G1\n");
    command += QLatin1Char('\n') + file + QLatin1Char('\n');
    const QString answer = run_command(command);

    const QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line == ready_marker)
            continue;
        // The numbered ready line holds no "=" and is dropped here.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // "-ISO=200" has its first "=" at 4: left gives "-ISO", mid(1) takes off the dash, and the
        // value is "200". Later "=" signs stay in the value, and a key that is printed twice keeps
        // its last value.
        const QString key = line.left(equals).mid(1).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        result[key.toStdString()] = value.toStdString();
    }

    if (print) {
        std::cout << path.toStdString() << " {";
        bool first = true;
        for (const auto& [key, value] : result) {
            if (!first)
                std::cout << ", " << std::endl;
            std::cout << "{'" << key << "','" << value << "'}";
            first = false;
        }
        std::cout << "}" << std::endl;
    }
    return result;
}

// Turns each accepted tag into one line such as "-ISO=200". An empty value gives "-ISO=", which
// tells ExifTool to delete the tag.
QString exiftool::tag_arguments(const tag_map& tags)
{
    // One odd tag is left out on its own; the rest (the image size among them) still goes in.
    QString arguments;
    for (const auto& [tag, value] : tags) {
        if (!is_valid_tag_name(tag)) {
            qWarning("ov::exiftool::write_exif_data: refused the tag name '%s'",
                printable(QString::fromStdString(tag)).constData());
            continue;
        }
        // The part after the break would be read as an argument of its own.
        if (has_line_break(value)) {
            qWarning("ov::exiftool::write_exif_data: refused the value of %s: it holds a line "
                     "break",
                tag.c_str());
            continue;
        }
        arguments += QStringLiteral("-%1=%2\n")
                         .arg(QString::fromStdString(tag), QString::fromStdString(value));
    }
    return arguments;
}

bool exiftool::write_exif_data(QString path, const tag_map& tags)
{
    // Path check, re-entry check and locking happen in execute_raw_command. Tags refused by
    // tag_arguments are only logged and do not make the result false.
    return execute_raw_command(path, tag_arguments(tags));
}

bool exiftool::write_exif_data_to(
    const QString& path, const QString& output, const tag_map& tags, QString* error)
{
    // Cleared first, so after a refused call or path `error` is empty and the reason is in the log
    // alone.
    if (error)
        error->clear();
    if (is_reentry("write_exif_data_to"))
        return false;
    const QString file = safe_path(path, "write_exif_data_to");
    const QString copy = safe_path(output, "write_exif_data_to");
    if (file.isNull() || copy.isNull())
        return false;

    std::lock_guard<std::mutex> lock(mutex);
    command_scope scope(command_thread);
    // "-o" sends the result to `copy` and leaves `file` unchanged; "-m" lets ExifTool go on past
    // minor errors.
    const QString answer = run_command(QLatin1Char('\n') + file + QStringLiteral("\n-o\n") + copy
        + QStringLiteral("\n-m\n") + tag_arguments(tags));
    // An answer without its counts (no process) wrote nothing either.
    const bool written = !answer.isNull()
        && !answer.contains(QLatin1String("files weren't updated due to errors"))
        && !answer.contains(QLatin1String("files weren't created due to errors"))
        && QFileInfo(copy).isFile();
    // The mutex is still held, so command_errors still belongs to this command.
    if (!written && error) {
        // "Error: Not a valid JPG - /path/of/picture": the reason, without the path.
        QStringList reasons;
        for (QString line : QString::fromUtf8(command_errors).split(QLatin1Char('\n'))) {
            line = line.trimmed();
            if (!line.startsWith(QLatin1String("Error: ")))
                continue;
            // Seven characters are "Error: ". In the example above, the last " - " is then at 15,
            // and cutting there leaves "Not a valid JPG". A reason that is given twice is listed
            // once.
            line = line.mid(7);
            const int dash = line.lastIndexOf(QLatin1String(" - "));
            if (dash > 0)
                line.truncate(dash);
            if (!reasons.contains(line))
                reasons << line;
        }
        *error = reasons.join(QStringLiteral("; "));
    }
    return written;
}

// Runs `args`, one argument per line, on the file in place. Unlike the tags in tag_arguments, the
// lines are passed on unchecked, so the caller answers for their form.
bool exiftool::execute_raw_command(const QString& path, const QString& args)
{
    if (is_reentry("execute_raw_command"))
        return false;
    const QString file = safe_path(path, "execute_raw_command");
    if (file.isNull())
        return false;
    QString arguments = args;
    // Without this break, the "-execute" added by run_command would become part of the last
    // argument.
    if (!arguments.isEmpty() && !arguments.endsWith(QLatin1Char('\n')))
        arguments += QLatin1Char('\n');

    std::lock_guard<std::mutex> lock(mutex);
    command_scope scope(command_thread);
    const QString answer = run_command(QLatin1Char('\n') + file
        + QStringLiteral("\n-overwrite_original_in_place\n-m\n") + arguments);
    if (answer.isNull())
        return false;
    // ExifTool reports a failed update in its answer, so any answer without this phrase counts as
    // success.
    return !answer.contains(QLatin1String("files weren't updated due to errors"));
}

void exiftool::write_application_info_to_exif(tag_map& tags)
{
    const std::string creator
        = QStringLiteral("%1 - %2")
              .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName())
              .toStdString();
    // Replaces values already in the map, such as those copied from another picture.
    tags["Software"] = creator;
    tags["CreatorTool"] = creator;
}

void exiftool::write_application_info_to_exif(QString path)
{
    // The map holds just these two tags, so the file's other tags stay as they are.
    tag_map tags;
    write_application_info_to_exif(tags);
    write_exif_data(path, tags);
}

exiftool::tag_map exiftool::remove_nonwriteable_tags(const tag_map& tags, bool keep_file_tags)
{
    static const std::vector<std::string> look_tags { "LookAmount", "LookGroup", "LookName",
        "LookParametersCameraProfile", "LookParametersConvertToGrayscale",
        "LookParametersLookTable", "LookParametersProcessVersion", "LookParametersToneCurvePV2012",
        "LookParametersToneCurvePV2012Blue", "LookParametersToneCurvePV2012Green",
        "LookParametersToneCurvePV2012Red", "LookParametersVersion", "LookSupportsAmount",
        "LookSupportsMonochrome", "LookSupportsOutputReferred", "LookUuid",
        "OverrideLookVignette" };
    static const std::vector<std::string> file_location_tags { "FileName", "Directory" };
    // They describe how the old file was encoded and its embedded thumbnail, not the picture.
    static const char* const encoding_tags[] = { "SamplesPerPixel", "Compression", "RowsPerStrip",
        "BitsPerSample", "ThumbnailLength", "ThumbnailOffset", "PhotoshopThumbnail" };

    // Works on a copy; the caller's map is unchanged.
    tag_map result = tags;
    const auto& forbidden = exiftool_data::forbidden_tags;
    for (auto it = result.begin(); it != result.end();) {
        // The binary search needs forbidden_tags in ascending order; an entry out of place could
        // be missed. Whole keys are compared, so "System:FileName" does not match "FileName".
        if (std::binary_search(forbidden.begin(), forbidden.end(), std::string_view(it->first)))
            it = result.erase(it);
        else
            ++it;
    }
    for (const std::string& tag : look_tags)
        result.erase(tag);
    // Writing FileName or Directory makes ExifTool rename or move the file, so they go unless the
    // caller asks to keep them.
    if (!keep_file_tags) {
        for (const std::string& tag : file_location_tags)
            result.erase(tag);
    }
    for (const char* tag : encoding_tags)
        result.erase(tag);
    return result;
}

void exiftool::silent(bool on)
{
    // Mutes the echo of ExifTool's error output and the warning about slow answers; other messages
    // still appear.
    silent_mode = on;
}

void exiftool::verbose(bool on)
{
    verbose_mode = on;
}

// Accepts names such as "XMP-dc:Title#": the "#" is taken off, then "XMP-dc" and "Title" are
// checked in turn. "A::B", "A:" and "#" alone fail because they contain an empty part.
bool exiftool::is_valid_tag_name(const std::string& name)
{
    if (name.empty())
        return false;
    std::string_view rest(name);
    // A trailing "#" is ExifTool's way of asking for the unconverted value and is not part of the
    // name.
    if (rest.back() == '#')
        rest.remove_suffix(1);
    // Group prefixes and the name itself: each a non-empty run of tag characters that does
    // not begin with "-", which would turn the argument into another option.
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = rest.find(':', start);
        const std::string_view part = rest.substr(
            start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (part.empty() || part.front() == '-'
            || !std::all_of(part.begin(), part.end(), is_tag_character))
            return false;
        if (colon == std::string_view::npos)
            return true;
        start = colon + 1;
    }
}

} // namespace ov
