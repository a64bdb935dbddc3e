/*
 * Checks how ov::image_threaded_process splits an image among pool workers, in the form that hands
 * out rectangles and in the form that hands out pixel iterator ranges. A test stores a strip count
 * under "custom_core_count", makes a call whose function records or writes what it was given, and
 * compares the result once the call has returned. The first half works from tables of expected
 * splits; the second half covers copies of the function, exceptions, callers sharing a pool and
 * nested calls. The stored count and the pools are shared by the whole process, so initTestCase
 * has to create the pools before a test stores a smaller count, and cleanup removes the count
 * again.
 */
#include "ov/image/image_threaded_process.h"

#include "zbk/global_storage.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using simple1 = ov::image_simple<1, unsigned char>;
using simple3 = ov::image_simple<3, unsigned char>;
using simple4 = ov::image_simple<4, unsigned char>;

// region_strips keeps its expected strips in a test data column, and column types must be known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

using store = zbk::global_storage<std::string, int>;

// The pools keep the worker count of their first call; every pool gets enough workers for
// the tests that block one strip while others go on.
constexpr int pool_workers = 4;

// The stored number decides how many strips a call makes, not how many threads an existing pool
// has: with 6 stored, a pool of 4 workers still gets 6 strips.
void set_core_count(int n)
{
    store::set("custom_core_count", n);
}

// Erasing is not the same as storing 0. Without an entry ov::image_worker_count falls back to the
// hardware threads, while a stored 0 counts as one worker.
void clear_core_count()
{
    // The erase goes straight to the store's data, so the store's lock is held around it.
    std::lock_guard<std::mutex> guard(store::lock());
    store::data().erase("custom_core_count");
}

// Waits that only end early when something is wrong: as long as the test may run.
const auto patience = std::chrono::milliseconds(test_support::event_wait_ms());

// Row strips differ in their top edge; column strips share it and differ in the left one.
// Comparing top first and then left therefore orders both kinds.
bool rect_before(const QRect& a, const QRect& b)
{
    return std::make_pair(a.top(), a.left()) < std::make_pair(b.top(), b.left());
}

template <class Impl> ov::image_unified<Impl> make_image(int w, int h)
{
    return ov::image_unified<Impl>(w, h, true);
}

// The strips one region-form call hands out, in order, and whether all came from threads
// other than the caller's.
template <class Impl> QList<QRect> strips_of(QRect region, bool columns, bool& off_caller)
{
    // The regions in the test tables lie inside 20 x 16 pixels. The function below only records
    // rectangles and touches no pixels.
    ov::image_unified<Impl> img = make_image<Impl>(20, 16);
    std::mutex lock;
    QList<QRect> strips;
    const auto caller = std::this_thread::get_id();
    // Starts true and can only be cleared by a strip, so a region that produces no calls still
    // passes the caller's check. A strip that receives a different image object clears it too.
    off_caller = true;
    ov::image_threaded_process<Impl>(
        img, region,
        [&](ov::image_unified<Impl>& same, QRect strip) {
            // One lock covers both the list and off_caller, as strips run on several threads at
            // once.
            std::lock_guard<std::mutex> guard(lock);
            strips.push_back(strip);
            if (std::this_thread::get_id() == caller || &same != &img)
                off_caller = false;
        },
        columns);
    // Workers record strips in no fixed order, so they are sorted before the comparison. No lock
    // is needed here because the call returns only after its strips are done.
    std::sort(strips.begin(), strips.end(), rect_before);
    return strips;
}

// begin, end and offset are all in bytes. consistent says that the call got the caller's own image
// and that both iterators agree on the first pixel's address and the row length.
struct range_call {
    std::ptrdiff_t begin;
    std::ptrdiff_t end;
    unsigned int offset;
    bool consistent;
};

// What each pixel-range call received, as byte distances from the first pixel, in order.
template <class Impl> std::vector<range_call> ranges_of(ov::image_unified<Impl>& img)
{
    std::mutex lock;
    std::vector<range_call> calls;
    ov::image_threaded_process<Impl>(img,
        [&](ov::image_unified<Impl>& same, ov::unified_pixel_iterator<Impl> begin,
            ov::unified_pixel_iterator<Impl> end, unsigned int offset) {
            const bool consistent = &same == &img && begin.data_start() == end.data_start()
                && begin.row_length() == end.row_length();
            std::lock_guard<std::mutex> guard(lock);
            calls.push_back({ begin.address() - begin.data_start(),
                end.address() - end.data_start(), offset, consistent });
        });
    // Empty ranges make the second key matter. Two rows on 4 workers give three ranges 0..0 and
    // one from 0 to the end; comparing the end as well puts the empty ones first, as the tables
    // expect.
    std::sort(calls.begin(), calls.end(), [](const range_call& a, const range_call& b) {
        return std::make_pair(a.begin, a.end) < std::make_pair(b.begin, b.end);
    });
    return calls;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase once at the start and
// cleanup after each test run. A slot ending in _data fills the table for the slot of the same
// name without that ending.
class tst_image_threaded_process : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void worker_count_data();
    void worker_count();
    void region_strips_data();
    void region_strips();
    void pixel_ranges_data();
    void pixel_ranges();
    void pixel_ranges_cover_the_image_once();
    void pixel_ranges_step_over_row_padding_data();
    void pixel_ranges_step_over_row_padding();
    void every_strip_runs_its_own_copy_of_the_function();
    void a_failing_strip_is_reported_after_the_others_finish();
    void callers_on_one_pool_wait_for_their_own_strips_only();
    void concurrent_callers_see_all_their_strips_done();
    void a_strip_may_start_another_call_on_its_own_pool();
};

// Makes one trivial call per image type while 4 is stored, so that each pool starts with 4
// workers. Otherwise the first row of region_strips, which stores 1, would fix the pools at a
// single worker, and the test that blocks a strip would leave the second caller no worker.
void tst_image_threaded_process::initTestCase()
{
    set_core_count(pool_workers);
    const auto nothing = [](auto&, QRect) {};
    auto a = make_image<simple1>(1, 1);
    ov::image_threaded_process<simple1>(a, QRect(0, 0, 1, 1), nothing, false);
    auto b = make_image<simple3>(1, 1);
    ov::image_threaded_process<simple3>(b, QRect(0, 0, 1, 1), nothing, false);
    auto c = make_image<simple4>(1, 1);
    ov::image_threaded_process<simple4>(c, QRect(0, 0, 1, 1), nothing, false);
    auto d = make_image<ov::image_freeimage>(1, 1);
    ov::image_threaded_process<ov::image_freeimage>(d, QRect(0, 0, 1, 1), nothing, false);
    auto e = make_image<ov::image_crossbreed>(1, 1);
    ov::image_threaded_process<ov::image_crossbreed>(e, QRect(0, 0, 1, 1), nothing, false);
    // One pool per image type.
    QVERIFY(
        &ov::detail::image_worker_pool<simple1>(1) != &ov::detail::image_worker_pool<simple4>(1));
    // The 1 passed here changes nothing: the pool already exists, so it keeps its 4 workers.
    QCOMPARE(ov::detail::image_worker_pool<simple4>(1).worker_count(), std::size_t(pool_workers));
}

// Runs after each data row too, so a count stored by one row doesn't reach the next.
void tst_image_threaded_process::cleanup()
{
    clear_core_count();
}

void tst_image_threaded_process::worker_count_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // hardware_concurrency may return 0 when the number is unknown; the expected count is then 1.
    const int hardware = std::max(1, int(std::thread::hardware_concurrency()));
    QTest::newRow("nothing stored: the hardware threads") << false << 0 << hardware;
    QTest::newRow("stored count") << true << 3 << 3;
    QTest::newRow("0 means one") << true << 0 << 1;
    QTest::newRow("negative means one") << true << -2 << 1;
}

void tst_image_threaded_process::worker_count()
{
    QFETCH(bool, stored);
    QFETCH(int, value);
    QFETCH(int, expected);
    // The entry is removed first so that the first row really tests a missing entry and not a
    // leftover one. Its value column is ignored.
    clear_core_count();
    if (stored)
        set_core_count(value);
    QCOMPARE(ov::image_worker_count(), expected);
}

// Each strip gets size / workers lines, rounded down, and the last strip also takes the remainder.
// For 10 rows on 4 workers that is 2 rows each, with rows 6 to 9 left for the last.
void tst_image_threaded_process::region_strips_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("columns");
    QTest::addColumn<QList<QRect>>("strips");

    // Takes inclusive edges, so r(0, 0, 19, 9) is 20 wide and 10 high. QRect's four-number
    // constructor takes a width and height instead.
    const auto r = [](int left, int top, int right, int bottom) {
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    QTest::newRow("one worker: the whole region")
        << 1 << r(0, 0, 19, 15) << false << QList<QRect> { r(0, 0, 19, 15) };
    QTest::newRow("10 rows, 4 workers: the last strip takes the rest")
        << 4 << r(0, 0, 19, 9) << false
        << QList<QRect> { r(0, 0, 19, 1), r(0, 2, 19, 3), r(0, 4, 19, 5), r(0, 6, 19, 9) };
    // 3 / 8 is 0, so the first seven strips are empty and are skipped without a call. The
    // pixel-range form differs: there an empty strip still gets its call.
    QTest::newRow("3 rows, 8 workers: only the last strip has rows")
        << 8 << r(0, 0, 19, 2) << false << QList<QRect> { r(0, 0, 19, 2) };
    QTest::newRow("rows of an inner region keep its columns")
        << 3 << r(2, 3, 9, 12) << false
        << QList<QRect> { r(2, 3, 9, 5), r(2, 6, 9, 8), r(2, 9, 9, 12) };
    // The region has 10 columns, from 5 to 14, so the strips are 2 columns wide and the last one
    // has 4. Counting from the top edge, 2, would shift them all.
    QTest::newRow("columns start at the left edge, not the top")
        << 4 << r(5, 2, 14, 4) << true
        << QList<QRect> { r(5, 2, 6, 4), r(7, 2, 8, 4), r(9, 2, 10, 4), r(11, 2, 14, 4) };
    QTest::newRow("16 columns, 8 workers")
        << 8 << r(0, 0, 15, 0) << true
        << QList<QRect> { r(0, 0, 1, 0), r(2, 0, 3, 0), r(4, 0, 5, 0), r(6, 0, 7, 0), r(8, 0, 9, 0),
               r(10, 0, 11, 0), r(12, 0, 13, 0), r(14, 0, 15, 0) };
    // The 6 strips exceed the 4 pool threads, so some have to wait for a free worker; the split
    // itself is unaffected.
    QTest::newRow("more workers than the pool has")
        << 6 << r(0, 0, 0, 11) << false
        << QList<QRect> { r(0, 0, 0, 1), r(0, 2, 0, 3), r(0, 4, 0, 5), r(0, 6, 0, 7), r(0, 8, 0, 9),
               r(0, 10, 0, 11) };
    QTest::newRow("core count 0 works as one worker")
        << 0 << r(0, 0, 19, 15) << false << QList<QRect> { r(0, 0, 19, 15) };
    QTest::newRow("negative core count works as one worker")
        << -3 << r(1, 1, 4, 4) << true << QList<QRect> { r(1, 1, 4, 4) };
    // QRect's right edge is left + width - 1, here -1, so the region is empty. The two rows after
    // this one reach the same case with reversed edges.
    QTest::newRow("width 0: no call") << 4 << QRect(0, 0, 0, 5) << false << QList<QRect> {};
    QTest::newRow("right of left: no call") << 4 << r(5, 0, 3, 4) << true << QList<QRect> {};
    QTest::newRow("bottom above top: no call") << 2 << r(0, 5, 4, 3) << false << QList<QRect> {};
}

// Runs each row for all five image types, since each has its own pool. The off_caller checks also
// cover a single strip: even then the function runs on a pool thread and not on the caller's.
void tst_image_threaded_process::region_strips()
{
    QFETCH(int, workers);
    QFETCH(QRect, region);
    QFETCH(bool, columns);
    QFETCH(QList<QRect>, strips);
    set_core_count(workers);
    bool off_caller = false;
    QCOMPARE(strips_of<simple1>(region, columns, off_caller), strips);
    QVERIFY(off_caller);
    QCOMPARE(strips_of<simple3>(region, columns, off_caller), strips);
    QVERIFY(off_caller);
    QCOMPARE(strips_of<simple4>(region, columns, off_caller), strips);
    QVERIFY(off_caller);
    QCOMPARE(strips_of<ov::image_freeimage>(region, columns, off_caller), strips);
    QVERIFY(off_caller);
    QCOMPARE(strips_of<ov::image_crossbreed>(region, columns, off_caller), strips);
    QVERIFY(off_caller);
}

// The rows column holds a begin and an end row for each expected call, with the end exclusive. 7
// rows on 3 workers give 0..2, 2..4 and 4..7, which at a pitch of 20 is bytes 0..40, 40..80 and
// 80..140.
void tst_image_threaded_process::pixel_ranges_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QVector<int>>("rows");

    // Width 5 throughout: FreeImage pads 8- and 24-bit rows to 8 and 16 bytes.
    struct kind {
        const char* name;
        int pitch;
    };
    // The position in this array is the kind number that pixel_ranges branches on, so the order
    // here and the branches there must change together.
    const kind kinds[] = { { "grey simple", 5 }, { "simple", 20 }, { "FreeImage 32-bit", 20 },
        { "FreeImage 8-bit", 8 }, { "FreeImage 24-bit", 16 }, { "crossbreed", 20 } };
    for (int k = 0; k < 6; ++k) {
        const QByteArray name(kinds[k].name);
        const int pitch = kinds[k].pitch;
        QTest::newRow(name + ", one worker: all rows, offset 0")
            << k << 1 << 7 << pitch << QVector<int> { 0, 7 };
        QTest::newRow(name + ", 7 rows on 3 workers")
            << k << 3 << 7 << pitch << QVector<int> { 0, 2, 2, 4, 4, 7 };
        QTest::newRow(name + ", fewer rows than workers")
            << k << 4 << 2 << pitch << QVector<int> { 0, 0, 0, 0, 0, 0, 0, 2 };
        QTest::newRow(name + ", core count 0") << k << 0 << 3 << pitch << QVector<int> { 0, 3 };
    }
    // Unlike the region form, which makes no call for an empty region, this form calls the
    // function once per worker even for an image without rows.
    QTest::newRow("no rows: every worker gets an empty range")
        << 1 << 3 << 0 << 20 << QVector<int> { 0, 0, 0, 0, 0, 0 };
}

void tst_image_threaded_process::pixel_ranges()
{
    QFETCH(int, kind);
    QFETCH(int, workers);
    QFETCH(int, height);
    QFETCH(int, pitch);
    QFETCH(QVector<int>, rows);
    set_core_count(workers);
    std::vector<range_call> calls;
    if (kind == 0) {
        auto img = make_image<simple1>(5, height);
        calls = ranges_of(img);
    } else if (kind == 1) {
        auto img = make_image<simple4>(5, height);
        calls = ranges_of(img);
    } else if (kind == 5) {
        auto img = make_image<ov::image_crossbreed>(5, height);
        calls = ranges_of(img);
    } else {
        auto img = make_image<ov::image_freeimage>(5, height);
        // Kinds 2, 3 and 4 use 4, 1 and 3 bytes per pixel. The pitch is checked next, because the
        // expected byte positions are multiples of it.
        img.image.set_bytes_per_pixel(kind == 2 ? 4 : kind == 3 ? 1 : 3);
        QCOMPARE(img.image.bytes_per_line(), pitch);
        calls = ranges_of(img);
    }
    // Two entries in rows describe one call.
    QCOMPARE(int(calls.size()), rows.size() / 2);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        QVERIFY(calls[i].consistent);
        QCOMPARE(calls[i].begin, std::ptrdiff_t(rows[int(2 * i)] * pitch));
        QCOMPARE(calls[i].end, std::ptrdiff_t(rows[int(2 * i + 1)] * pitch));
        // The offset is the strip's first byte counted from the image start, padding included; it
        // is not a pixel index.
        QCOMPARE(calls[i].offset, unsigned(rows[int(2 * i)] * pitch));
    }
}

void tst_image_threaded_process::pixel_ranges_cover_the_image_once()
{
    set_core_count(3);
    auto img = make_image<simple4>(7, 10);
    // The strips add 1 to the first channel, so it has to start at 0 for a final 1 to mean exactly
    // one visit.
    std::memset(img.image.data(), 0, img.image.pixel_count() * 4);
    ov::image_threaded_process<simple4>(img,
        [](ov::image_unified<simple4>&, ov::unified_pixel_iterator<simple4> begin,
            ov::unified_pixel_iterator<simple4> end, unsigned int) {
            for (auto it = begin; it != end; ++it) {
                // index() counts from the start of the image, not of the strip. With strips of 3,
                // 3 and 4 rows, index 23 lies in the second strip and gives x = 23 % 7 = 2 and y =
                // 23 / 7 = 3.
                const std::ptrdiff_t i = it.index();
                (*it)[0] += 1;
                (*it)[1] = static_cast<unsigned char>(i % it.row_length());
                (*it)[2] = static_cast<unsigned char>(i / it.row_length());
            }
        });
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 7; ++x) {
            const unsigned char* p = img.image.data_row(y) + 4 * x;
            QCOMPARE(int(p[0]), 1);
            QCOMPARE(int(p[1]), x);
            QCOMPARE(int(p[2]), y);
        }
}

// Widths are chosen for different amounts of padding: 5 pixels of 8 bits fill 5 of 8 bytes, 5 of
// 24 bits fill 15 of 16, 7 of 24 bits fill 21 of 24, and 1 of 24 bits fills 3 of 4. No row has
// more workers than image rows, so no strip is empty.
void tst_image_threaded_process::pixel_ranges_step_over_row_padding_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("workers");
    // FreeImage pads each row to a multiple of 4 bytes.
    QTest::newRow("8-bit 5 x 3, one strip") << 8 << 5 << 3 << 1;
    QTest::newRow("8-bit 5 x 3, three strips") << 8 << 5 << 3 << 3;
    QTest::newRow("24-bit 5 x 3, two strips") << 24 << 5 << 3 << 2;
    QTest::newRow("24-bit 7 x 9, four strips") << 24 << 7 << 9 << 4;
    QTest::newRow("24-bit 1 x 6, three strips") << 24 << 1 << 6 << 3;
    QTest::newRow("32-bit 5 x 4 has no padding") << 32 << 5 << 4 << 3;
}

void tst_image_threaded_process::pixel_ranges_step_over_row_padding()
{
    QFETCH(int, bits);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, workers);
    set_core_count(workers);
    ov::image_unified<ov::image_freeimage> img;
    img.image.set_bitmap(FreeImage_Allocate(width, height, bits));
    const int bpp = bits / 8;
    const int pitch = img.image.bytes_per_line();
    unsigned char* first = img.image.data_row(0);
    // Clears the padding along with the pixels, so that the last check can tell whether a strip
    // wrote to it.
    std::memset(first, 0, std::size_t(pitch) * std::size_t(height));

    std::mutex lock;
    // Errors are collected here and checked after the call, because a QCOMPARE inside the function
    // would only return from that strip's lambda and not from the test.
    QStringList misplaced;
    std::vector<int> visits(std::size_t(width * height), 0);
    ov::image_threaded_process<ov::image_freeimage>(img,
        [&](ov::image_unified<ov::image_freeimage>&,
            ov::unified_pixel_iterator<ov::image_freeimage> b,
            ov::unified_pixel_iterator<ov::image_freeimage> e, unsigned int) {
            // A walk that stepped onto the padding would miss `e` and run on past the strip.
            int guard = width * height;
            for (auto it = b; it != e && guard-- > 0; ++it) {
                // The byte position must follow the pitch and the index must follow the width. In
                // a 24-bit image 5 pixels wide, pixel (2, 1) is at byte 1 * 16 + 2 * 3 = 22 but
                // has index 1 * 5 + 2 = 7.
                const std::ptrdiff_t offset = it.address() - first;
                const int x = it.x();
                const int y = it.y();
                std::lock_guard<std::mutex> g(lock);
                if (offset != std::ptrdiff_t(y) * pitch + x * bpp || x >= width || y >= height
                    || it.index() != std::ptrdiff_t(y) * width + x)
                    misplaced << QString("(%1, %2) at byte %3").arg(x).arg(y).arg(offset);
                else
                    ++visits[std::size_t(y * width + x)];
                std::memset(it.address(), 0xEE, std::size_t(bpp));
            }
            std::lock_guard<std::mutex> g(lock);
            // The difference of two iterators counts pixels without padding: two rows of 5 are 10
            // apart, whatever the pitch. The end iterator stands at the start of the row after the
            // strip, so its y() is one past the last row.
            if (e - b != std::ptrdiff_t(e.y() - b.y()) * width)
                misplaced
                    << QString("distance %1 for rows %2..%3").arg(e - b).arg(b.y()).arg(e.y());
        });
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join("; ")));
    // Counting the entries equal to 1 catches both skipped pixels and pixels visited twice.
    QCOMPARE(std::count(visits.begin(), visits.end(), 1), std::ptrdiff_t(width * height));
    // Pixel bytes written, padding bytes untouched.
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < pitch; ++i)
            QCOMPARE(int(first[y * pitch + i]), i < width * bpp ? 0xEE : 0);
}

void tst_image_threaded_process::every_strip_runs_its_own_copy_of_the_function()
{
    set_core_count(4);
    auto img = make_image<simple1>(4, 8);
    // Captured by reference and so shared by all copies, while calls_in_this_copy is captured by
    // value and belongs to one copy. If the 4 strips shared a single function object, its counter
    // would climb to 4 and show up here.
    std::atomic<int> largest { 0 };
    int calls_in_this_copy = 0;
    // State inside the function object: each strip starts from the caller's copy.
    std::function<void(ov::image_unified<simple1>&, QRect)> count
        = [&largest, calls_in_this_copy](ov::image_unified<simple1>&, QRect) mutable {
              ++calls_in_this_copy;
              // Raises largest to this copy's count if that is higher. A failed exchange reloads
              // seen, so the loop ends once another strip has stored an equal or higher value.
              int seen = largest.load();
              while (calls_in_this_copy > seen
                  && !largest.compare_exchange_weak(seen, calls_in_this_copy)) { }
          };
    ov::image_threaded_process<simple1>(img, QRect(0, 0, 4, 8), count, false);
    QCOMPARE(largest.load(), 1);
    ov::image_threaded_process<simple1>(img,
        [&largest, calls_in_this_copy](ov::image_unified<simple1>&,
            ov::unified_pixel_iterator<simple1>, ov::unified_pixel_iterator<simple1>,
            unsigned int) mutable {
            ++calls_in_this_copy;
            int seen = largest.load();
            while (calls_in_this_copy > seen
                && !largest.compare_exchange_weak(seen, calls_in_this_copy)) { }
        });
    QCOMPARE(largest.load(), 1);
}

void tst_image_threaded_process::a_failing_strip_is_reported_after_the_others_finish()
{
    set_core_count(4);
    auto img = make_image<simple4>(4, 8);
    std::atomic<int> finished { 0 };
    try {
        ov::image_threaded_process<simple4>(
            img, QRect(0, 0, 4, 8),
            [&finished](ov::image_unified<simple4>&, QRect strip) {
                // The 8 rows split into strips starting at rows 0, 2, 4 and 6, so exactly one
                // strip throws and three can finish.
                if (strip.top() == 2)
                    throw std::runtime_error("strip at row 2 failed");
                finished.fetch_add(1);
            },
            false);
        QFAIL("the failure went unnoticed");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString(e.what()), QString("strip at row 2 failed"));
        // Already 3 when the exception arrives, so the call waited for the remaining strips before
        // passing the failure on.
        QCOMPARE(finished.load(), 3);
    }

    // The toolkit's precondition check throws its text.
    finished = 0;
    try {
        ov::image_threaded_process<simple4>(img,
            [&finished](ov::image_unified<simple4>&, ov::unified_pixel_iterator<simple4>,
                ov::unified_pixel_iterator<simple4>, unsigned int offset) {
                // A row is 16 bytes and a strip has two rows, so the offsets are 0, 32, 64 and 96,
                // and only the first strip throws. A std::string is not a std::exception; it must
                // reach the caller with its own type.
                if (offset == 0)
                    throw std::string("assert \"bpp==4\" failed");
                finished.fetch_add(1);
            });
        QFAIL("the failure went unnoticed");
    } catch (const std::string& text) {
        QCOMPARE(QString::fromStdString(text), QString("assert \"bpp==4\" failed"));
        QCOMPARE(finished.load(), 3);
    }

    // The pool is still fit for work.
    bool off_caller = false;
    QCOMPARE(strips_of<simple4>(QRect(0, 0, 4, 8), false, off_caller).size(), 4);
}

void tst_image_threaded_process::callers_on_one_pool_wait_for_their_own_strips_only()
{
    set_core_count(pool_workers);
    auto a = make_image<simple4>(8, 8);
    auto b = make_image<simple4>(8, 8);
    std::promise<void> a_blocked;
    std::promise<void> gate;
    std::shared_future<void> gate_open = gate.get_future().share();
    std::atomic<int> a_strips_done { 0 };
    std::atomic<bool> a_returned { false };

    // Caller A: its first strip holds one worker until the gate opens.
    std::thread caller_a([&] {
        ov::image_threaded_process<simple4>(
            a, QRect(0, 0, 8, 8),
            [&](ov::image_unified<simple4>&, QRect strip) {
                if (strip.top() == 0) {
                    // A promise can be set only once; this holds because just one of A's strips
                    // starts at row 0.
                    a_blocked.set_value();
                    // The wait is limited so that a failed run still ends. It outlasts the two
                    // waits of the main thread together, so the strip is still blocked when B's
                    // result and a_returned are sampled.
                    gate_open.wait_for(3 * patience);
                }
                a_strips_done.fetch_add(1);
            },
            false);
        a_returned = true;
    });
    // B must not start before A's strip really occupies a worker, or the test would prove nothing
    // about waiting.
    QCOMPARE(a_blocked.get_future().wait_for(patience), std::future_status::ready);

    // Caller B on the same pool, on the workers A leaves free: it must not wait for A.
    std::atomic<int> b_strips_done { 0 };
    // Runs on its own thread so that the wait for it can time out. B's 4 strips have to share the
    // 3 workers that A leaves free.
    auto b_call = std::async(std::launch::async, [&] {
        ov::image_threaded_process<simple4>(
            b, QRect(0, 0, 8, 8),
            [&](ov::image_unified<simple4>&, QRect) { b_strips_done.fetch_add(1); }, false);
        return b_strips_done.load();
    });
    const bool b_returned = b_call.wait_for(patience) == std::future_status::ready;
    // Nor may A have returned while one of its strips was still running.
    const bool a_returned_early = a_returned.load();
    // The gate opens and A is joined before the checks below. A failing QVERIFY leaves the
    // function at once, and destroying a thread that is still joinable ends the program.
    gate.set_value();
    caller_a.join();
    QVERIFY2(b_returned, "the second caller waited for the first caller's strips");
    QCOMPARE(b_call.get(), pool_workers);
    QVERIFY(!a_returned_early);
    QVERIFY(a_returned.load());
    QCOMPARE(a_strips_done.load(), pool_workers);
}

void tst_image_threaded_process::concurrent_callers_see_all_their_strips_done()
{
    set_core_count(pool_workers);
    constexpr int callers = 4;
    constexpr int rounds = 40;
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c) {
        threads.emplace_back([c, &mismatches] {
            auto img = make_image<simple4>(37, 23);
            auto grey = make_image<simple1>(29, 31);
            for (int round = 0; round < rounds; ++round) {
                // Gives 0 to 159, different for each caller and round and small enough for one
                // byte, so stale data or another caller's writes show up as a mismatch.
                const auto value = static_cast<unsigned char>(c * rounds + round);
                ov::image_threaded_process<simple4>(
                    img, QRect(0, 0, 37, 23),
                    [value](ov::image_unified<simple4>& i, QRect strip) {
                        // The edges of a strip are inclusive, hence <= in both loops. Odd rounds
                        // split by columns, so several threads then write to different pixels of
                        // the same row.
                        for (int y = strip.top(); y <= strip.bottom(); ++y)
                            for (int x = strip.left(); x <= strip.right(); ++x)
                                std::memset(i.image.data_row(y) + 4 * x, value, 4);
                    },
                    round % 2 == 1);
                // This type has one byte per pixel and no row padding, so the pixel distance e - b
                // is also the byte count for one memset over the strip. 31 rows on 4 workers make
                // strips of 7, 7, 7 and 10 rows.
                ov::image_threaded_process<simple1>(grey,
                    [value](ov::image_unified<simple1>&, ov::unified_pixel_iterator<simple1> b,
                        ov::unified_pixel_iterator<simple1> e,
                        unsigned int) { std::memset(b.address(), value, std::size_t(e - b)); });
                // Read without any lock: every strip's writes must be visible by now.
                for (std::size_t i = 0; i < img.image.pixel_count() * 4; ++i)
                    if (img.image.data()[i] != value)
                        mismatches.fetch_add(1);
                for (std::size_t i = 0; i < grey.image.pixel_count(); ++i)
                    if (grey.image.data()[i] != value)
                        mismatches.fetch_add(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // The threads only count mismatches; the check itself runs here, in the test's own thread,
    // after they are joined.
    QCOMPARE(mismatches.load(), 0);
}

// The 4 outer strips can occupy all 4 workers, and each then waits for inner strips queued on the
// same pool. If a waiting worker simply slept, nobody would be left to run them and the call would
// never return.
void tst_image_threaded_process::a_strip_may_start_another_call_on_its_own_pool()
{
    set_core_count(pool_workers);
    auto outer = make_image<simple4>(8, 8);
    std::atomic<int> inner_strips { 0 };
    // Started on a separate thread so that a deadlock shows up as a timeout in the check below.
    auto call = std::async(std::launch::async, [&] {
        ov::image_threaded_process<simple4>(
            outer, QRect(0, 0, 8, 8),
            [&](ov::image_unified<simple4>&, QRect) {
                auto inner = make_image<simple4>(4, 4);
                ov::image_threaded_process<simple4>(
                    inner, QRect(0, 0, 4, 4),
                    [&](ov::image_unified<simple4>&, QRect) { inner_strips.fetch_add(1); }, false);
            },
            false);
    });
    QCOMPARE(call.wait_for(patience), std::future_status::ready);
    // Each of the 4 outer strips starts a call that splits 4 rows into 4 strips of one row, which
    // makes 16.
    QCOMPARE(inner_strips.load(), pool_workers * pool_workers);
}

QTEST_GUILESS_MAIN(tst_image_threaded_process)
#include "tst_image_threaded_process.moc"
