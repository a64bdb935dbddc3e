#include "ov/pannellum/multires_tiler.h"

#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"

#include "zbk/thread_pool.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov {

namespace {

using face_image = image_unified<image_freeimage>;

// What the workers of one run share: the failures, and how many faces are loaded and not yet
// completely written, so that the caller loads no more faces at once than there are workers.
class run_state {
public:
    void fail(const QString& message)
    {
        std::lock_guard<std::mutex> guard(lock);
        errors << message;
    }

    QStringList take_errors()
    {
        std::lock_guard<std::mutex> guard(lock);
        return errors;
    }

    void face_started()
    {
        std::lock_guard<std::mutex> guard(lock);
        ++in_flight;
    }

    void face_finished()
    {
        std::lock_guard<std::mutex> guard(lock);
        --in_flight;
        ++finished;
        changed.notify_all();
    }

    // Waits until fewer than `limit` faces are under way or one more face has finished than
    // `seen`; returns the number finished.
    int wait(int limit, int seen)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return in_flight < limit || finished != seen; });
        return finished;
    }

    // Only the caller starts faces, so a free place stays free until it starts one.
    bool has_slot(int limit)
    {
        std::lock_guard<std::mutex> guard(lock);
        return in_flight < limit;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    QStringList errors;
    int in_flight = 0;
    int finished = 0;
};

// One face with its levels (index 0 the highest level). The last task that uses it reports the
// face finished.
struct face_work {
    int index = 0;
    std::vector<face_image> levels;
    std::atomic<int> pending { 1 };
    run_state* state = nullptr;

    void release()
    {
        if (--pending == 0)
            state->face_finished();
    }
};

// Writes the part (x, y, width, height) of `image` as a JPEG without copying its pixels.
bool write_region(const face_image& image, int x, int y, int width, int height, const QString& path,
    int quality, QString& error)
{
    const image_freeimage& pixels = image.image;
    const uchar* first = pixels.data_row(y) + std::size_t(x) * 4;
    const QImage view(first, width, height, pixels.bytes_per_line(), QImage::Format_RGB32);
    QImageWriter writer(path, "jpg");
    writer.setQuality(quality);
    if (writer.write(view))
        return true;
    error = writer.errorString();
    return false;
}

class tiler_run {
public:
    tiler_run(const multires_tiler::job& work, zbk::thread_pool<void>& pool, run_state& state)
        : work(work)
        , pool(pool)
        , state(state)
    {
    }

    void process_face(int index)
    {
        auto face = std::make_shared<face_work>();
        face->index = index;
        face->state = &state;
        try {
            load_and_cut(face);
        } catch (const std::exception& e) {
            state.fail(
                QStringLiteral("Face %1: %2").arg(index).arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            state.fail(QStringLiteral("Face %1 could not be processed.").arg(index));
        }
        face->release();
    }

private:
    void load_and_cut(const std::shared_ptr<face_work>& face)
    {
        const QString path
            = work.folder + QLatin1Char('/') + multires_tiler::face_file(face->index);
        face_image full;
        full.image.load(path, {});
        if (!full.image) {
            state.fail(QStringLiteral("Failed to load the cube face %1.").arg(path));
            return;
        }
        if (work.to_srgb && full.image.get_icc_profile_transform())
            full.image.transform_pixels(full.image.get_icc_profile_transform());
        if (full.image.bytes_per_pixel() != 4)
            full.image.convert_to_32_bits();
        if (full.image.bytes_per_pixel() != 4 || full.image.width() != work.cube_edge
            || full.image.height() != work.cube_edge) {
            state.fail(QStringLiteral("The cube face %1 is %2 x %3 pixels, not %4 x %4.")
                           .arg(path)
                           .arg(full.image.width())
                           .arg(full.image.height())
                           .arg(work.cube_edge));
            return;
        }

        // Every slot exists before the first task reads one: a slot is filled while the tasks
        // of the slots before it are running, and nothing else moves.
        face->levels.resize(std::size_t(std::max(work.max_level, 1)));
        face->levels[0] = std::move(full);
        // The fallback image comes from the full face, whatever the levels do.
        push(face, [this](face_work& f) { write_fallback(f); });

        float size = float(work.cube_edge);
        for (int level = work.max_level; level >= 1; --level) {
            const int edge = int(size);
            const std::size_t slot = std::size_t(work.max_level - level);
            if (slot > 0)
                face->levels[slot] = face->levels[slot - 1].scaled_bilinear(edge, edge);
            const int tiles = int(std::ceil(float(edge) / float(work.tile_size)));
            for (int row = 0; row < tiles; ++row) {
                for (int column = 0; column < tiles; ++column) {
                    push(face, [this, slot, level, edge, row, column](face_work& f) {
                        write_tile(f, slot, level, edge, row, column);
                    });
                }
            }
            size = float(edge) * 0.5f;
        }
    }

    void push(const std::shared_ptr<face_work>& face, std::function<void(face_work&)> task)
    {
        ++face->pending;
        pool.push([this, face, task = std::move(task)](zbk::thread&) {
            try {
                task(*face);
            } catch (const std::exception& e) {
                state.fail(QStringLiteral("Face %1: %2")
                               .arg(face->index)
                               .arg(QString::fromLocal8Bit(e.what())));
            } catch (...) {
                state.fail(QStringLiteral("Face %1: a tile could not be made.").arg(face->index));
            }
            face->release();
        });
    }

    void write_tile(face_work& face, std::size_t slot, int level, int edge, int row, int column)
    {
        const int x = column * work.tile_size;
        const int y = row * work.tile_size;
        const int width = std::min(x + work.tile_size, edge) - x;
        const int height = std::min(y + work.tile_size, edge) - y;
        const QString path = multires_tiler::tile_path(work.folder, level, face.index, row, column);
        QString error;
        if (!write_region(face.levels[slot], x, y, width, height, path, work.quality, error))
            state.fail(QStringLiteral("Failed to write the tile %1: %2").arg(path, error));
    }

    void write_fallback(face_work& face)
    {
        const face_image scaled
            = face.levels.front().scaled_bilinear(work.fallback_size, work.fallback_size);
        const QString path = work.folder + QStringLiteral("/fallback/")
            + QLatin1Char(multires_tiler::face_letters[face.index]) + QStringLiteral(".jpg");
        QString error;
        if (!write_region(
                scaled, 0, 0, work.fallback_size, work.fallback_size, path, work.quality, error))
            state.fail(
                QStringLiteral("Failed to write the fallback image %1: %2").arg(path, error));
    }

    const multires_tiler::job& work;
    zbk::thread_pool<void>& pool;
    run_state& state;
};

} // namespace

QString multires_tiler::face_file(int index)
{
    return QStringLiteral("face000%1.tif").arg(index);
}

QString multires_tiler::tile_path(const QString& folder, int level, int face, int row, int column)
{
    return folder + QLatin1Char('/') + QString::number(level) + QLatin1Char('/')
        + QLatin1Char(face_letters[face]) + QString::number(row) + QLatin1Char('_')
        + QString::number(column) + QStringLiteral(".jpg");
}

QStringList multires_tiler::run(const job& work, const face_done_callback& face_done)
{
    QStringList folders;
    for (int level = 1; level <= work.max_level; ++level)
        folders << work.folder + QLatin1Char('/') + QString::number(level);
    folders << work.folder + QStringLiteral("/fallback");
    for (const QString& folder : folders) {
        if (!QDir().mkpath(folder))
            return { QStringLiteral("Failed to create the folder %1.").arg(folder) };
    }

    const int workers = work.workers > 0 ? work.workers : image_worker_count();
    // Each face under way holds its pixels and its levels: no more of them than workers.
    const int faces_at_once = std::max(1, std::min(6, workers));
    run_state state;
    {
        // libtiff's complaints about the EXIF tags nona's faces lack are the image library's
        // to drop, as for every picture it reads: its loader installed the handlers.
        zbk::thread_pool<void> pool(workers);
        tiler_run cutting(work, pool, state);
        int reported = 0;
        const auto report = [&](int finished) {
            for (; reported < finished; ++reported) {
                if (face_done)
                    face_done(reported + 1);
            }
        };
        for (int index = 0; index < 6; ++index) {
            for (;;) {
                report(state.wait(faces_at_once, reported));
                if (state.has_slot(faces_at_once))
                    break;
            }
            state.face_started();
            pool.push([&cutting, index](zbk::thread&) { cutting.process_face(index); });
        }
        while (reported < 6)
            report(state.wait(0, reported));
        pool.wait_idle();
    }
    return state.take_errors();
}

} // namespace ov
