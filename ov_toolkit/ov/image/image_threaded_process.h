#pragma once

#include "ov/image/image_unified.h"
#include "ov/image/unified_pixel_iterator.h"

#include "zbk/thread.h"
#include "zbk/thread_pool.h"

#include <QtCore/QRect>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <type_traits>
#include <vector>

namespace ov {

// How many strips an image operation is cut into: the process-wide value "custom_core_count",
// or else the number of hardware threads; never less than one.
int image_worker_count();

namespace detail {

// The workers of one image type, started by the first call with the count of that call and
// kept until the process ends.
template <class Impl> zbk::thread_pool<void>& image_worker_pool(int workers)
{
    static zbk::thread_pool<void> pool(workers);
    return pool;
}

// Cuts [first, first + extent) into n strips (the last one takes the remainder) and runs
// strip(first_of_strip, last_of_strip) for each non-empty one on the pool. Returns when this
// call's strips are done, whatever other callers have queued on the same pool; rethrows the
// first exception a strip raised. Called from one of the pool's own strips it runs the strips
// on the calling thread, since waiting there for the pool could wait for ever.
void run_strips(zbk::thread_pool<void>& pool, int first, int extent, int n,
    const std::function<void(int, int)>& strip);

// Below this many bytes a conversion stays on the calling thread: handing it to the workers
// would cost more than it saves.
constexpr std::size_t inline_job_bytes = 256 * 1024;

// Row strips of a conversion inside the image classes, on the workers of image type Impl.
template <class Impl>
void for_each_row_strip(int rows, std::size_t bytes, const std::function<void(int, int)>& strip)
{
    if (rows <= 0)
        return;
    const int n = image_worker_count();
    if (n == 1 || bytes < inline_job_bytes || rows == 1) {
        strip(0, rows - 1);
        return;
    }
    run_strips(image_worker_pool<Impl>(n), 0, rows, n, strip);
}

// How many batches of about `batch_rows` rows for_each_row_batch cuts `rows` rows into: as many
// as the workers can share out while the machine is busy with other work (a strip per worker
// waits for the slowest worker), but at least one per worker; one where the work stays on the
// calling thread.
inline int row_batch_count(int rows, std::size_t bytes, int batch_rows)
{
    const int n = image_worker_count();
    if (n == 1 || bytes < inline_job_bytes || rows <= 1)
        return 1;
    return std::max(n, std::min(8 * n, rows / std::max(1, batch_rows)));
}

// The same in batches of about `batch_rows` rows (see row_batch_count).
template <class Impl>
void for_each_row_batch(
    int rows, std::size_t bytes, int batch_rows, const std::function<void(int, int)>& strip)
{
    if (rows <= 0)
        return;
    const int batches = row_batch_count(rows, bytes, batch_rows);
    if (batches == 1) {
        strip(0, rows - 1);
        return;
    }
    run_strips(image_worker_pool<Impl>(image_worker_count()), 0, rows, batches, strip);
}

// Row addressing of the pixel-range form.
template <class Impl> struct pixel_rows;
template <int N, typename T> struct pixel_rows<image_simple<N, T>> {
    static_assert(N != 3, "the pixel-range form takes images of 1 or 4 bytes per pixel");
    static int height(image_simple<N, T>& img) { return img.height(); }
    static int row_length(image_simple<N, T>& img) { return img.width(); }
    static int bytes_per_pixel(image_simple<N, T>&) { return N * int(sizeof(T)); }
    static std::ptrdiff_t pitch(image_simple<N, T>& img)
    {
        return std::ptrdiff_t(img.width()) * N * std::ptrdiff_t(sizeof(T));
    }
    static unsigned char* row(image_simple<N, T>& img, int r)
    {
        return reinterpret_cast<unsigned char*>(img.data())
            + std::size_t(r) * std::size_t(img.width()) * N * sizeof(T);
    }
};
template <> struct pixel_rows<image_freeimage> {
    static int height(image_freeimage& img) { return img.height(); }
    static int row_length(image_freeimage& img) { return img.width(); }
    static int bytes_per_pixel(image_freeimage& img)
    {
        return img.bytes_per_pixel() > 0 ? img.bytes_per_pixel() : 1;
    }
    static std::ptrdiff_t pitch(image_freeimage& img) { return img.bytes_per_line(); }
    static unsigned char* row(image_freeimage& img, int r)
    {
        unsigned char* first = img.data_row(0);
        return first ? first + std::size_t(r) * std::size_t(img.bytes_per_line()) : nullptr;
    }
};
template <> struct pixel_rows<image_crossbreed> {
    static int height(image_crossbreed& img) { return img.QImage::height(); }
    static int row_length(image_crossbreed& img) { return img.QImage::width(); }
    static int bytes_per_pixel(image_crossbreed&) { return 4; }
    static std::ptrdiff_t pitch(image_crossbreed& img) { return img.QImage::bytesPerLine(); }
    static unsigned char* row(image_crossbreed& img, int r)
    {
        unsigned char* first = img.QImage::bits();
        return first ? first + std::size_t(r) * std::size_t(img.QImage::bytesPerLine()) : nullptr;
    }
};

} // namespace detail

// The region form: cuts `region` (inclusive corners) into one strip per worker, of whole rows
// or, with `columns` set, of whole columns, and calls `function` with the image and each
// non-empty strip on the workers of this image type, several at once. Each strip gets its own
// copy of `function`. Returns when every strip of this call is done; a strip's exception is
// rethrown here after the other strips have finished.
template <class Impl>
void image_threaded_process(image_unified<Impl>& img, QRect region,
    std::function<void(image_unified<Impl>&, QRect)> function, bool columns)
{
    const int n = image_worker_count();
    zbk::thread_pool<void>& pool = detail::image_worker_pool<Impl>(n);
    const int height = region.bottom() - region.top() + 1;
    const int width = region.right() - region.left() + 1;
    if (height <= 0 || width <= 0)
        return;
    const int first = columns ? region.left() : region.top();
    const int extent = columns ? width : height;
    detail::run_strips(pool, first, extent, n, [&img, &function, region, columns](int a, int b) {
        // Each strip its own copy, so that state inside the function object is not shared.
        auto own = function;
        if (columns)
            own(img, QRect(QPoint(a, region.top()), QPoint(b, region.bottom())));
        else
            own(img, QRect(QPoint(region.left(), a), QPoint(region.right(), b)));
    });
}

// The pixel-range form: cuts the image into one strip of whole rows per worker and calls
// `function` exactly once per strip, on threads started for this call, with iterators at the
// strip's first pixel and one past its last row, and the strip's distance in bytes from the
// first pixel. The iterators step over the padding at the end of FreeImage rows. Returns after
// joining the threads; a strip's exception is rethrown here.
template <class Impl>
void image_threaded_process(image_unified<Impl>& img,
    std::function<void(image_unified<Impl>&, unified_pixel_iterator<Impl>,
        unified_pixel_iterator<Impl>, unsigned int)>
        function)
{
    using rows = detail::pixel_rows<Impl>;
    const int n = image_worker_count();
    const int height = rows::height(img.image);
    const int strip = height / n;
    unsigned char* const start = rows::row(img.image, 0);
    const int row_length = rows::row_length(img.image);
    const int bpp = rows::bytes_per_pixel(img.image);
    const std::ptrdiff_t pitch = rows::pitch(img.image);

    std::mutex failure_lock;
    std::exception_ptr failure;
    {
        std::vector<zbk::thread> threads(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            const int first_row = k * strip;
            const int end_row = k == n - 1 ? height : (k + 1) * strip;
            unsigned char* begin = rows::row(img.image, first_row);
            unsigned char* end = rows::row(img.image, end_row);
            const auto offset = static_cast<unsigned int>(begin - start);
            threads[std::size_t(k)].start([&img, function, begin, end, start, offset, row_length,
                                              bpp, pitch, &failure_lock, &failure](zbk::thread&) {
                try {
                    function(img,
                        unified_pixel_iterator<Impl>(begin, start, row_length, bpp, pitch),
                        unified_pixel_iterator<Impl>(end, start, row_length, bpp, pitch), offset);
                } catch (...) {
                    std::lock_guard<std::mutex> guard(failure_lock);
                    if (!failure)
                        failure = std::current_exception();
                }
            });
        }
        // Leaving the scope joins every thread, in order.
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ov
