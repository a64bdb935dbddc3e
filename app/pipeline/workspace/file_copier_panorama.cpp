// file_copier's interior panoramas: the tile thread with its generator, the start of a tile run
// and the checks before an interior shot.

#include "pipeline/workspace/file_copier.h"

#include "config/settings_keys.h"
#include "ov/pannellum/pannellum_multires_generator.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

void file_copier::start_tile_thread()
{
    tile_generator = new ov::pannellum_multires_generator;
    connect(
        tile_generator, &ov::pannellum_multires_generator::generated, this,
        [this] { emit pannellum_multires_done(true); }, Qt::QueuedConnection);
    connect(
        tile_generator, &ov::pannellum_multires_generator::failed, this,
        [this] { emit pannellum_multires_done(false); }, Qt::QueuedConnection);
    connect(tile_generator, &ov::pannellum_multires_generator::progress, this,
        &file_copier::pannellum_multires_progress, Qt::QueuedConnection);
    // Deleted on its own thread as that thread ends, so that a nona still running is ended by
    // the thread it was started from.
    connect(&tile_thread, &QThread::finished, tile_generator, &QObject::deleteLater);
    tile_thread.setObjectName(QStringLiteral("panorama tiles"));
    tile_thread.start();
    tile_generator->moveToThread(&tile_thread);
}

void file_copier::stop_tile_thread()
{
    tile_thread.quit();
    tile_thread.wait();
    tile_generator = nullptr;
}

bool file_copier::generate_pannellum_multires()
{
    const QFileInfoList panoramas = list_files(get_path(path_type::temp_interior_360), true);
    if (panoramas.isEmpty())
        return false;
    const QString nona = tile_generator->guess_nona_exe();
    if (nona.isEmpty() || !QFileInfo::exists(nona)) {
        qCritical("Specified nona executable '%s' could not be found", qUtf8Printable(nona));
        return false;
    }

    QSettings settings;
    ov::pannellum_settings viewer;
    // Only where the viewer starts looking changes; the panorama itself stays as it was taken.
    if (settings_keys::rotate_interior_panorama.value(settings).toBool())
        viewer.yaw = settings_keys::rotate_interior_panorama_by.value(settings).toInt();

    QMetaObject::invokeMethod(tile_generator, "generate", Qt::QueuedConnection,
        Q_ARG(QString, nona), Q_ARG(QString, panoramas.first().absoluteFilePath()),
        Q_ARG(QString, get_path(path_type::temp_interior_360_tiles)),
        Q_ARG(ov::pannellum_settings, viewer),
        Q_ARG(QVector<ov::pannellum_hotspot>, QVector<ov::pannellum_hotspot>()));
    return true;
}

bool file_copier::check_360_interior_folders(QWidget* parent, bool camera)
{
    const QString interior = get_path(path_type::temp_interior_360);
    const QString tiles = get_path(path_type::temp_interior_360_tiles);
    // Without a workspace both paths are empty, and an empty path is the current folder.
    if (interior.isEmpty() || tiles.isEmpty()) {
        qWarning("file_copier: no workspace folder for the interior panorama");
        return false;
    }

    const int pictures = count_files_in_dir(interior, false);
    if (pictures > 0 && camera) {
        const QMessageBox::StandardButton answer
            = ov::message_box::question(parent, tr("Remove existing interior panorama?"),
                tr("You can only shot a single 360° interior panorama at one time.\n"
                   "Delete previous shot and take a new one?"),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer != QMessageBox::Ok)
            return false;
        bool removed = true;
        for (const QFileInfo& file : list_files(interior, false))
            removed = QFile::remove(file.absoluteFilePath()) && removed;
        if (!removed) {
            ov::message_box::warning(parent, tr("Cleaning up failed"),
                tr("Could not remove previously taken interior panorama image.\n"
                   "Please manually ensure %1 is empty and try again.")
                    .arg(interior),
                QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
    }
    if (pictures == 0 && !camera) {
        ov::message_box::warning(parent, tr("No image present"),
            tr("No images found.\n"
               "Please put your equirectangular 360° interior panorama image in %1 and try again.")
                .arg(interior),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }

    // Counted at every depth: a run that failed leaves its level folders without a file beside
    // them, and their tiles would otherwise end up among the next panorama's.
    if (count_files_in_dir(tiles, true) > 0) {
        const bool removed = QDir(tiles).removeRecursively();
        const bool created = QDir().mkpath(tiles);
        if (!removed || !created) {
            ov::message_box::warning(parent, tr("Cleaning up failed"),
                tr("Cleaning up generated 360° interior multiresolution tiles failed.\n"
                   "Please manually ensure %1 exists and is empty and try again.")
                    .arg(tiles),
                QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
    }
    return true;
}
