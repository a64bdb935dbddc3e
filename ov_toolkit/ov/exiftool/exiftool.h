#pragma once

#include <QtCore/QObject>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ov {

class exiftool_process;

// The program's one ExifTool process, kept open in ExifTool's stay-open mode: every command is
// a block of argument lines on its standard input, and its answer ends with a ready line on
// standard output. One command runs at a time; a caller waits for its answer, and on a
// thread with an event loop that thread's events (except user input) go on being handled
// after every second without an answer.
class exiftool : public QObject {
    Q_OBJECT

public:
    // Tag name to value, both UTF-8.
    using tag_map = std::map<std::string, std::string>;

    // Settings key of the ExifTool script to run; when unset, `exiftool` is looked up on the
    // search path.
    static constexpr const char* script_path_key = "exiftool/script_path";

    // The process-wide bridge, created (and its process started) on the first call.
    static std::shared_ptr<exiftool> instance();

    exiftool();
    ~exiftool() override;

    // The file's tags as ExifTool prints them; empty when the file or the process failed.
    // `with_group_names` prefixes every name with its group ("ExifIFD:UserComment");
    // `print` writes the map to standard output.
    tag_map read_exif_data(const QString& path, bool with_group_names, bool print);

    // Writes the tags into the file in place. A tag whose name or value cannot be passed to
    // ExifTool safely is left out with a warning, and the others are written. False when the
    // file was not updated, the process failed, or the path cannot be passed safely.
    bool write_exif_data(QString path, const tag_map& tags);

    // Runs one command on one file in place; `args` holds argument lines, each ended by a line
    // feed. Result as for write_exif_data.
    bool execute_raw_command(const QString& path, const QString& args);

    // Writes a copy of the file with the tags into the new file `output`, which must not exist
    // yet; the file itself is left as it is, and ExifTool makes no temporary beside it. So a
    // writer that renames the copy over the file afterwards never leaves a picture half written
    // or a temporary of ExifTool's behind, whatever moment its program is killed in. False
    // when no complete copy was written (ExifTool removes a partial one); `error` then holds
    // the reason ExifTool gave ("Error writing output file", "Not a valid JPG"), empty when it
    // gave none.
    bool write_exif_data_to(
        const QString& path, const QString& output, const tag_map& tags, QString* error = nullptr);

    // Sets "Software" and "CreatorTool" to "<organisation> - <application>".
    static void write_application_info_to_exif(tag_map& tags);
    void write_application_info_to_exif(QString path);

    // A copy of `tags` without the tags that must not be written back into a saved image:
    // tags ExifTool cannot write, look tags, the old file's encoding and thumbnail, and unless
    // `keep_file_tags` the file's name and folder.
    static tag_map remove_nonwriteable_tags(const tag_map& tags, bool keep_file_tags);

    // Silent drops the no-data warnings and the echo of ExifTool's error output; verbose adds
    // debug lines for everything sent and received.
    void silent(bool on);
    void verbose(bool on);

    // Operating-system id of the running ExifTool process, 0 when none runs.
    qint64 process_id() const { return pid; }

    // Whether ExifTool takes `name` as one tag name: optional group prefixes ("XMP-dc:"), then
    // letters, digits, "_" and "-", and a trailing "#" for the numeric value.
    static bool is_valid_tag_name(const std::string& name);

private:
    // The ExifTool script, from the settings or the platform's usual place.
    static QString script_path();
    // The environment ExifTool runs in: the program's own, with a locale the machine has.
    static QProcessEnvironment process_environment();

    bool start();
    bool ensure_running();
    void process_died();
    bool write_to_proc(const QString& text);
    QString read_proc_response(const QByteArray& marker);
    // Sends one command, numbered so its answer can be told apart, and returns the answer; a
    // null string when the process could not be reached or died on the way. The errors ExifTool
    // printed for it are in command_errors afterwards.
    QString run_command(const QString& arguments);
    // The tag lines of a write, leaving out (with a warning) what cannot be passed safely.
    static QString tag_arguments(const tag_map& tags);
    bool is_reentry(const char* operation) const;
    // Adds ExifTool's standard error to the current command's errors and shows it on the
    // console unless silent. Only run_command's callers get here, and they hold `mutex`, which
    // guards command_errors.
    void keep_standard_error(const QByteArray& text);
    static QString safe_path(const QString& path, const char* operation);

    std::unique_ptr<exiftool_process> proc;
    bool running = false;
    int exit_code = 0;
    int exit_status = 0;
    const QString ready_marker = QStringLiteral("{ready}");
    bool silent_mode = false;
    bool verbose_mode = false;
    std::mutex mutex;

    // The thread whose command holds the mutex: a second command from that same thread can
    // only come from an event handler run inside the wait, and would wait on itself.
    std::atomic<std::thread::id> command_thread {};
    std::atomic<qint64> pid { 0 };
    unsigned long long command_count = 0;
    // ExifTool's standard error while the current command ran; guarded by `mutex`.
    QByteArray command_errors;
};

} // namespace ov
