// The shot's metadata written into a batch of pictures on a worker thread, while the GUI thread
// keeps answering.

#include "pipeline/workspace/file_copier.h"

#include "config/settings_keys.h"
#include "ov/exiftool/exiftool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QProgressDialog>

#include <atomic>
#include <memory>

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

QStringList file_copier::write_exif_info_all(
    const QStringList& paths, QWidget* parent, const ov::exiftool::tag_map* shot_tags)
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
    auto failed = std::make_shared<QStringList>();
    wait_for_worker(
        tr("Writing the shot's metadata into the pictures..."), total, parent,
        [paths, tags, exif, failed](std::atomic<int>& done) {
            for (const QString& path : paths) {
                if (!exif->write_exif_data(path, tags)) {
                    qWarning("file_copier: could not write the shot's metadata into '%s'",
                        qUtf8Printable(path));
                    *failed << path;
                }
                ++done;
            }
        },
        [this, total](int done) { emit metadata_progress(done, total); });
    return *failed;
}
