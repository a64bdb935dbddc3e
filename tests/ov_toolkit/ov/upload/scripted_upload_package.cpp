/*
 * Simulates an upload package without any network traffic: files count as sent or failed when a
 * caller says so through send_file(), or one per event loop turn when automatic is set. Both
 * routes end in settle(), which advances the counters and picks the next state. save() and load()
 * carry the counters, error, parameters and automatic flag through a JSON state file, and the
 * restored flag lets the first process() after a load continue from the saved counts.
 */
#include "scripted_upload_package.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

scripted_upload_package::scripted_upload_package(const QString& package_id)
{
    id = package_id;
}

std::shared_ptr<scripted_upload_package> scripted_upload_package::load(const QString& path)
{
    QJsonObject object;
    if (!read_state_file(path, object))
        return {};
    // The id is needed before the object can be constructed, so it is checked ahead of the
    // remaining state.
    const QJsonValue id_value = object.value(QLatin1String("id"));
    if (!id_value.isString())
        return {};
    auto package = std::make_shared<scripted_upload_package>(id_value.toString());
    if (!package->read_common_state(object))
        return {};
    package->done_count = object.value(QLatin1String("done")).toInt();
    package->failed_count = object.value(QLatin1String("failed")).toInt();
    package->error_text = object.value(QLatin1String("error")).toString();
    package->params = object.value(QLatin1String("params")).toObject().toVariantMap();
    package->automatic = object.value(QLatin1String("automatic")).toBool();
    // Absent counters read as 0 and pass. Counts that cannot fit the file list reject the package:
    // with 3 files, done 2 and failed 2 gives 4 and returns null.
    if (package->done_count < 0 || package->failed_count < 0
        || package->done_count + package->failed_count > package->local_files.size())
        return {};
    package->restored = true;
    for (const QString& file : package->get_local_files()) {
        // Entries starting with "virtual:" need no file on disk. One other missing file is enough
        // to put the whole package in the error state.
        if (!file.startsWith(QLatin1String("virtual:")) && !QFileInfo::exists(file)) {
            package->state = ov::upload_package_state::error;
            break;
        }
    }
    return package;
}

void scripted_upload_package::process()
{
    ++process_calls;
    if (!restored) {
        done_count = 0;
        failed_count = 0;
    }
    // The saved counts are kept for one run only; a later process() starts again from zero.
    restored = false;
    change_state(ov::upload_package_state::uploading);
    if (automatic)
        QTimer::singleShot(0, this, [this] { next_automatic(); });
}

void scripted_upload_package::set_params(QVariantMap new_params)
{
    // Non-empty parameters from a saved package win over new ones until process() clears restored.
    if (restored && !params.isEmpty())
        return;
    params = new_params;
}

float scripted_upload_package::get_progress() const
{
    // The negative value marks no measurable progress, and the empty check also prevents division
    // by zero. Failed files don't count: 3 done and 1 failed of 4 gives 0.75.
    if (state == ov::upload_package_state::waiting || local_files.isEmpty())
        return -0.01f;
    return float(done_count) / float(local_files.size());
}

bool scripted_upload_package::can_restart() const
{
    return state == ov::upload_package_state::error;
}

void scripted_upload_package::restart()
{
    error_text.clear();
    done_count = 0;
    failed_count = 0;
    change_state(ov::upload_package_state::waiting);
}

QString scripted_upload_package::get_error_string() const
{
    return error_text;
}

bool scripted_upload_package::can_resume() const
{
    return resumable;
}

void scripted_upload_package::pause()
{
    ++pause_calls;
    // Only a request: the state changes when settle() next finishes a file with others still left.
    pause_requested = true;
}

void scripted_upload_package::resume()
{
    ++resume_calls;
    pause_requested = false;
    if (automatic)
        QTimer::singleShot(0, this, [this] { next_automatic(); });
}

bool scripted_upload_package::save(const QString& folder, std::size_t index) const
{
    QJsonObject object;
    write_common_state(object);
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("done"), done_count);
    object.insert(QStringLiteral("failed"), failed_count);
    object.insert(QStringLiteral("error"), error_text);
    object.insert(QStringLiteral("params"), QJsonObject::fromVariantMap(params));
    object.insert(QStringLiteral("automatic"), automatic);
    return write_state_file(folder, index, object);
}

void scripted_upload_package::send_file(bool ok)
{
    settle(ok);
}

void scripted_upload_package::fail(const QString& error)
{
    error_text = error;
    change_state(ov::upload_package_state::error);
}

void scripted_upload_package::add_entry(const QString& local, const QString& relative)
{
    local_files.append(local);
    relative_files.append(relative);
}

void scripted_upload_package::settle(bool ok)
{
    // With an empty file list this is skipped and the package goes straight to done.
    if (done_count + failed_count < local_files.size()) {
        if (ok)
            ++done_count;
        else
            ++failed_count;
        emit progress(this, done_count, local_files.size(), failed_count);
    }
    // Completion is tested before the pause request, so a pause made during the last file still
    // ends in done or error. One failure among many files is enough for error.
    if (done_count + failed_count >= local_files.size()) {
        if (failed_count > 0) {
            error_text = tr("%1 files failed to upload.").arg(failed_count);
            change_state(ov::upload_package_state::error);
        } else {
            change_state(ov::upload_package_state::done);
        }
        return;
    }
    if (pause_requested)
        change_state(ov::upload_package_state::paused);
    else
        emit changed(this);
}

void scripted_upload_package::next_automatic()
{
    if (state != ov::upload_package_state::uploading && state != ov::upload_package_state::paused)
        return;
    // Returning without a new timer ends the chain; resume() starts it again.
    if (pause_requested)
        return;
    settle(true);
    if (state == ov::upload_package_state::uploading || state == ov::upload_package_state::paused)
        QTimer::singleShot(0, this, [this] { next_automatic(); });
}
