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

QStringList file_copier::write_exif_info_all(const QStringList& paths, QWidget* parent)
{
    if (paths.isEmpty())
        return {};
    const ov::exiftool::tag_map tags = resumed_tags ? *resumed_tags : exif_tags();
    // Nothing to write is nothing that can fail.
    if (tags.empty())
        return {};
    // Made here, on the GUI thread, before the worker uses it: the bridge is bound to no thread
    // and serialises its commands itself, so the worker may call it while this thread waits.
    const std::shared_ptr<ov::exiftool> exif = ov::exiftool::instance();

    struct shared_state {
        std::atomic<int> done { 0 };
        QStringList failed;
    };
    auto state = std::make_shared<shared_state>();
    const int total = paths.size();

    QProgressDialog dialog(
        tr("Writing the shot's metadata into the pictures..."), QString(), 0, total, parent);
    dialog.setWindowTitle(tr("Finishing the shot"));
    // Not modal: a modal progress window runs the event loop from inside setValue, which would
    // hand the progress reports out of order. The operator's input waits in the loop below.
    dialog.setWindowModality(Qt::NonModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);

    // The worker only counts; this thread reads the count and reports each step in order. No
    // object or closure crosses between the threads but the shared count and the failures,
    // which this thread reads only after the worker has ended.
    std::unique_ptr<QThread> worker(QThread::create([paths, tags, exif, state] {
        for (const QString& path : paths) {
            if (!exif->write_exif_data(path, tags)) {
                qWarning("file_copier: could not write the shot's metadata into '%s'",
                    qUtf8Printable(path));
                state->failed << path;
            }
            ++state->done;
        }
    }));
    worker->setObjectName(QStringLiteral("metadata writer"));
    int reported = 0;
    const auto report = [&] {
        const int done = state->done.load();
        while (reported < done) {
            ++reported;
            emit metadata_progress(reported, total);
        }
        dialog.setValue(reported);
    };
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(25);
    connect(&poll, &QTimer::timeout, &loop, report);
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    poll.start();
    worker->start();
    // Timers, devices and tool replies go on and the window repaints; the operator's clicks wait
    // until the pictures are done, as they would for any other step of the finalisation. The
    // loop runs even when the worker was quicker: its end is a queued event like any other.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    poll.stop();
    report();
    return state->failed;
}
