// The companion programs' share of file_copier: the wrappers and the crop-and-resize connection
// it owns, their settings and what they have in common. The commands themselves are in
// file_copier_background_removal.cpp, file_copier_web_spin.cpp and file_copier_vasquill.cpp.
#include "pipeline/workspace/file_copier.h"

#include "config/settings_keys.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"

#include <QtCore/QSettings>

#include <utility>

namespace {

// An "ActionDone" report names what was done under "Name", compared exactly.
bool reports(const QVariantMap& arguments, const QString& action)
{
    const QVariant name = arguments.value(QStringLiteral("Name"));
    return name.isValid() && name.toString() == action;
}

} // namespace

void file_copier::setup_tools()
{
    // The masking tool is given a brush file by name, so the built-in one needs a real file.
    tessaline_init_resources();
    default_brush_file.reset(
        QTemporaryFile::createNativeFile(QStringLiteral(":/images/default.brush")));
    if (!default_brush_file)
        qWarning("file_copier: could not copy the default brush to a temporary file");

    dolmarin_tool.register_void_command(
        QStringLiteral("ActionDone"), [this](QVariantMap arguments) {
            if (reports(arguments, QStringLiteral("ImageSaved"))) {
                note_result_saved(dolmarin_tool);
                emit dolmarin_done();
            }
        });
    fendrake_tool.register_void_command(
        QStringLiteral("ActionDone"), [this](QVariantMap arguments) {
            if (reports(arguments, QStringLiteral("ImageSaved"))) {
                note_result_saved(fendrake_tool);
                emit fendrake_done();
            }
        });
    korvelle_tool.register_void_command(
        QStringLiteral("ActionDone"), [this](QVariantMap arguments) {
            if (reports(arguments, QStringLiteral("Export")))
                on_korvelle_export_reported();
        });
    connect(&korvelle_tool, &ipc_wrapper::failed, this, &file_copier::on_korvelle_failed);
    // After the wrapper's own handlers: a connection's first ready() has run its setup.
    connect(&korvelle_tool, &ipc_wrapper::ready, this, &file_copier::send_korvelle_exports);
    // Most commands of the background-removal tools are not waited for: without a bound on
    // their replies a tool that hangs would look ready to every check, and a shot would wait
    // for its pictures for good. The web-spin tool answers its export only when it is done.
    for (ipc_wrapper* tool : { &dolmarin_tool, &fendrake_tool }) {
        tool->set_void_answer_limit(tool_answer_limit_ms);
        connect(tool, &ipc_wrapper::stopped_answering, this,
            [this, tool] { emit background_removal_tool_not_answering(tool->display_name()); });
        // A new connection is a program started anew (the operator closed it, or it crashed)
        // or one that was reached again: it has no automatic mode of this run's.
        // A connection taken up again to the program that ran on finds it as it left it.
        connect(tool, &ov::ipc_v2::ready, this, [this, tool] {
            if (tool != background_removal_tool_get_ipc())
                return;
            if (tool->connection_taken_up_again())
                return;
            auto_mode = false;
            auto_mode_held = false;
            first_auto_mode_of_connection = true;
            // A program started anew has nothing of the last one's: neither what it was
            // handed nor a reset it was owed. What the last one left in its export folder is
            // all it made.
            result_account->program_started_anew(
                list_files(get_path(path_type::temp_extracted), false));
            reset_owed.reset();
        });
        connect(tool, &ipc_wrapper::connection_lost, this, [this, tool] {
            if (tool == background_removal_tool_get_ipc())
                emit background_removal_tool_connection_lost(tool->display_name());
        });
        tool->set_connection_setup([this, tool] { send_tool_folders(*tool); });
        // After the commands and functions that waited for it: the folders first.
        connect(tool, &ipc_wrapper::ready, this, [this, tool] { restore_auto_mode(*tool); });
        connect(tool, &ipc_wrapper::ready, this, [this, tool] { hand_over_unfreed(*tool); });
        connect(tool, &ipc_wrapper::ready, this, [this, tool] {
            if (tool != background_removal_tool_get_ipc() || !tool->is_connected())
                return;
            // ready() comes again at every start() on the same connection: it was taken up
            // again once.
            const bool new_connection
                = std::exchange(connection_told[tool], tool->connection_number())
                != tool->connection_number();
            emit background_removal_tool_connected(
                tool->display_name(), new_connection && tool->connection_taken_up_again());
        });
        // The log's line of the program's end is all the operator would otherwise have of it.
        connect(&tool->child(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, tool] {
                if (tool == background_removal_tool_get_ipc() && !tool->quit_sent())
                    emit background_removal_tool_ended(tool->display_name());
            });
    }

    for (ipc_wrapper* tool : { &korvelle_tool, &dolmarin_tool, &fendrake_tool })
        tool->set_log_sink(&log);

    // Every wait for a tool's answer holds the window's input; the window shows what it waits
    // for, so that a slow or silent program does not look like a frozen window.
    const auto tell_waits = [this](ov::ipc_v2& client, const QString& name) {
        connect(&client, &ov::ipc_v2::reply_wait_begun, this,
            [this, name](const QString&, int limit_ms) { emit tool_wait_begun(name, limit_ms); });
        connect(&client, &ov::ipc_v2::reply_wait_ended, this, &file_copier::tool_wait_ended);
    };
    for (ipc_wrapper* tool : { &korvelle_tool, &dolmarin_tool, &fendrake_tool })
        tell_waits(*tool, tool->display_name());
    tell_waits(vasquill_client, QStringLiteral("Vasquill"));
}

void file_copier::load_tool_settings()
{
    QSettings settings;
    const QStringList arguments { QStringLiteral("--enable-remote") };
    dolmarin_tool.set_start_params(settings_keys::path_dolmarin.value(settings).toString()
            + QStringLiteral("/Contents/MacOS/Dolmarin"),
        arguments);
    fendrake_tool.set_start_params(settings_keys::path_fendrake.value(settings).toString()
            + QStringLiteral("/Contents/MacOS/Fendrake"),
        arguments);
    korvelle_tool.set_start_params(settings_keys::path_360korvelle.value(settings).toString()
            + QStringLiteral("/Contents/MacOS/360_Korvelle"),
        arguments);
}

QVariant file_copier::call_tool(ipc_wrapper& tool, const QString& command,
    const QVariantMap& arguments, int timeout_ms,
    const std::function<void(bool replied)>& delivered)
{
    // Written to an unconnected socket the request goes nowhere, and waiting out its time-out
    // would only freeze the GUI.
    if (!tool.is_connected()) {
        qInfo("file_copier: %s is not connected; '%s' not sent",
            qUtf8Printable(tool.display_name()), qUtf8Printable(command));
        if (delivered)
            delivered(false);
        return QVariant();
    }
    // Waiting out the time-out of a tool known to hang would hold the window (a Finalize) for
    // nothing; sent all the same, its reply shows the tool answering again. Within an
    // unawaited_tool_commands scope no command waits either.
    if (tool.not_answering() || unawaited_scopes > 0) {
        if (tool.not_answering())
            qInfo("file_copier: %s does not answer; '%s' is sent without waiting for its reply",
                qUtf8Printable(tool.display_name()), qUtf8Printable(command));
        else
            qInfo("file_copier: '%s' is sent to %s without waiting for its reply",
                qUtf8Printable(command), qUtf8Printable(tool.display_name()));
        tool.call_async_void(command, arguments, delivered);
        return QVariant();
    }
    bool answered = false;
    const QVariant reply = tool.call_sync(command, arguments, timeout_ms, &answered);
    if (delivered)
        delivered(answered);
    // A program that takes the connection but answers nothing (hung) looks ready to every other
    // check: without a word the shot would run and its pictures never be freed (the background-
    // removal tools signal it, see setup_tools).
    if (!answered && tool.is_connected()) {
        qWarning("file_copier: %s did not answer '%s' within %d ms; it counts as not answering "
                 "until it answers again",
            qUtf8Printable(tool.display_name()), qUtf8Printable(command), timeout_ms);
        tool.note_unanswered();
    }
    return reply;
}

file_copier::unawaited_tool_commands::unawaited_tool_commands(file_copier& copier)
    : copier(copier)
{
    ++copier.unawaited_scopes;
}

file_copier::unawaited_tool_commands::~unawaited_tool_commands()
{
    --copier.unawaited_scopes;
}

QString file_copier::checked_tool_folder(path_type type, const char* purpose) const
{
    const QString folder = get_path(type);
    if (folder.isEmpty())
        qWarning(
            "file_copier: no usable workspace folder for %s; nothing sent to the tool", purpose);
    return folder;
}

QString file_copier::default_brush_path() const
{
    return default_brush_file ? default_brush_file->fileName() : QString();
}

void file_copier::shutdown()
{
    background_removal_tool_shutdown();
    shutdown_korvelle();
}

void file_copier::on_korvelle_failed()
{
    if (exports->empty())
        return;
    exports->clear();
    emit korvelle_failed();
    ov::message_box::warning(nullptr, tr("%1 did not finish").arg(korvelle_tool.display_name()),
        tr("%1 ended or could not be reached before the web-spin export was finished.\nPlease "
           "start the web-spin processing again.")
            .arg(korvelle_tool.display_name()),
        QMessageBox::Ok, QMessageBox::Ok);
}

void file_copier::set_tool_port_lookup(const ov::ipc_v2::port_lookup& lookup)
{
    for (ov::ipc_v2* tool : std::initializer_list<ov::ipc_v2*> {
             &korvelle_tool, &dolmarin_tool, &fendrake_tool, &vasquill_client })
        tool->set_port_lookup(lookup);
}
