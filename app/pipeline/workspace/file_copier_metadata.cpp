// The shot's metadata written into a batch of pictures on a worker thread, while the GUI thread
// keeps answering.

#include "pipeline/workspace/file_copier.h"

#include "config/settings_keys.h"
#include "ov/core/exiftool_leftover.h"
#include "ov/exiftool/exiftool.h"
#include "pipeline/workspace/file_operations.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QProgressDialog>

#include <atomic>
#include <memory>

namespace {

// Whether the tags ExifTool read from a picture hold each of `tags` with its value, both without
// the white space at their ends (ExifTool prints the values without it).
bool carries(const ov::exiftool::tag_map& found, const ov::exiftool::tag_map& tags)
{
    for (const auto& [name, value] : tags) {
        const auto it = found.find(name);
        if (it == found.end()
            || QString::fromStdString(it->second).trimmed()
                != QString::fromStdString(value).trimmed())
            return false;
    }
    return true;
}

} // namespace

ov::exiftool::tag_map file_copier::exif_tags() const
{
    QSettings settings;
    ov::exiftool::tag_map tags;
    if (settings_keys::exif_write_user_comment.value(settings).toBool()) {
        QString comment = project_name + QLatin1Char(' ') + product_id;
        if (!label_name.isEmpty())
            comment += QLatin1Char(' ') + label_name;
        tags["UserComment"] = comment.toStdString();
    }
    const QString copyright = settings_keys::exif_copyright.value(settings).toString();
    if (!copyright.isEmpty())
        tags["Copyright"] = copyright.toStdString();
    return tags;
}

void file_copier::wait_for_worker(const QString& text, int total, QWidget* parent,
    const std::function<void(std::atomic<int>& done)>& work,
    const std::function<void(int done)>& reached)
{
    QProgressDialog dialog(text, QString(), 0, std::max(total, 1), parent);
    dialog.setWindowTitle(tr("Finishing the shot"));
    // Not modal: a modal progress window runs the event loop from inside setValue, which would
    // hand the progress reports out of order. The operator's input waits in the loop below.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);

    // The worker only counts; this thread reads the count and reports each step in order. What
    // else the work shares with this thread, this thread reads only after the worker has ended.
    auto done = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<QThread> worker(QThread::create([work, done] { work(*done); }));
    worker->setObjectName(QStringLiteral("end of shot"));
    int reported = 0;
    const auto report = [&] {
        const int now = done->load();
        while (reported < now) {
            ++reported;
            if (reached)
                reached(reported);
        }
        dialog.setValue(std::min(reported, std::max(total, 1)));
    };
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(25);
    connect(&poll, &QTimer::timeout, &loop, report);
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    poll.start();
    worker->start();
    // Timers, devices and tool replies go on and the window repaints; the operator's clicks wait
    // until the work is done, as they would for any other step of the finalisation. The loop
    // runs even when the worker was quicker: its end is a queued event like any other.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    poll.stop();
    report();
}

QString file_copier::tag_picture(
    const QString& path, const ov::exiftool::tag_map& tags, ov::exiftool& exif, const QString& keep)
{
    const QFileInfo info(path);
    // A link's target lies elsewhere, outside the shot's folders: nothing is written through it.
    if (info.isSymLink())
        return tr("it is a link to %1").arg(QDir::toNativeSeparators(info.symLinkTarget()));
    if (!file_operations::is_regular_file(path))
        return info.exists() ? tr("it is not a regular file") : tr("it is not there");
    const QString folder = info.absolutePath();

    // ExifTool writing in place leaves "<picture>_exiftool_tmp" when its program is killed in
    // the middle; it is no picture, so it goes from beside the picture, but into "Cleanup"
    // (where nothing is replaced) rather than away: a write cut short in place may have left it
    // the only whole copy.
    const QString stale = ov::exiftool_leftover_of(path);
    if (QFileInfo::exists(stale) || QFileInfo(stale).isSymLink()) {
        const QString kept = keep.isEmpty() || !QDir().mkpath(keep)
            ? QString()
            : move_to_free_name(stale, keep + QLatin1Char('/') + QFileInfo(stale).fileName());
        if (kept.isEmpty())
            return tr("ExifTool's temporary file %1 is in the way")
                .arg(QDir::toNativeSeparators(stale));
        qWarning("file_copier: '%s' was left by a write cut short; it is kept as '%s'",
            qUtf8Printable(stale), qUtf8Printable(kept));
    }

    // The tagged copy is written beside the picture under a hidden name of this program's and
    // renamed over it in one step: at every moment the picture is whole, untagged or tagged,
    // and what a kill leaves behind is this program's own, hidden from every listing and
    // upload, and replaced at the next try.
    const QString copy
        = folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".metadata-new");
    QFile::remove(copy);
    QString exif_error;
    if (!exif.write_exif_data_to(path, copy, tags, &exif_error)) {
        QFile::remove(copy);
        // The disk's own reason when the folder cannot take the copy; ExifTool's otherwise.
        const QString disk = file_operations::write_problem(folder, info.size());
        if (!disk.isEmpty())
            return disk;
        return exif_error.isEmpty() ? tr("ExifTool did not write it") : exif_error;
    }
    file_operations::note_error(0);
    if (!file_operations::flush_file(copy) || !file_ops->replace_file(copy, path)) {
        const QString why = file_operations::last_error();
        QFile::remove(copy);
        return why.isEmpty() ? tr("the picture could not be replaced") : why;
    }
    return QString();
}

QStringList file_copier::write_exif_info_all(const QStringList& paths, QWidget* parent,
    const ov::exiftool::tag_map* shot_tags, QStringList* causes)
{
    if (paths.isEmpty())
        return {};
    const ov::exiftool::tag_map tags = shot_tags ? *shot_tags : exif_tags();
    // Nothing to write is nothing that can fail.
    if (tags.empty())
        return {};
    // Made here, on the GUI thread, before the worker uses it: the bridge is bound to no thread
    // and serialises its commands itself, so the worker may call it while this thread waits.
    const std::shared_ptr<ov::exiftool> exif = ov::exiftool::instance();
    const int total = paths.size();
    const QString keep = get_path(path_type::cleanup);
    if (!keep.isEmpty())
        QDir().mkpath(keep);
    auto failed = std::make_shared<QStringList>();
    auto reasons = std::make_shared<QStringList>();
    wait_for_worker(
        tr("Writing the shot's metadata into the pictures..."), total, parent,
        [this, paths, tags, exif, failed, reasons, keep](std::atomic<int>& done) {
            for (const QString& path : paths) {
                const QString cause = tag_picture(path, tags, *exif, keep);
                if (!cause.isEmpty()) {
                    qWarning("file_copier: could not write the shot's metadata into '%s': %s",
                        qUtf8Printable(path), qUtf8Printable(cause));
                    // A picture tagged before (the masking tool's results get it for the web
                    // spin) lacks nothing when this write fails: only a picture without it is
                    // named to the operator and tried again. Never read through a link.
                    if (file_operations::is_regular_file(path)
                        && carries(exif->read_exif_data(path, false, false), tags)) {
                        qInfo("file_copier: '%s' carries the shot's metadata already",
                            qUtf8Printable(path));
                    } else {
                        *failed << path;
                        if (!reasons->contains(cause))
                            *reasons << cause;
                    }
                }
                finalisation_journal::step(QStringLiteral("tagged %1").arg(++done));
            }
        },
        [this, total](int done) { emit metadata_progress(done, total); });
    if (causes)
        *causes = *reasons;
    return *failed;
}

QStringList file_copier::carrying_tags(
    const QStringList& paths, const ov::exiftool::tag_map& tags, QWidget* parent)
{
    if (paths.isEmpty() || tags.empty())
        return {};
    const std::shared_ptr<ov::exiftool> exif = ov::exiftool::instance();
    auto carrying = std::make_shared<QStringList>();
    wait_for_worker(tr("Completing the interrupted finalisation..."), int(paths.size()), parent,
        [paths, tags, exif, carrying](std::atomic<int>& done) {
            for (const QString& path : paths) {
                // Never read through a link: what it leads to is no picture of the shot.
                if (file_operations::is_regular_file(path)
                    && carries(exif->read_exif_data(path, false, false), tags))
                    *carrying << path;
                ++done;
            }
        });
    return *carrying;
}
