/*
 * Compares the box blur of grey, four-byte and FreeImage images byte for byte with a slow blur
 * computed straight from its definition. The main tests make the input once, then force one
 * processor path after another, blur a new image on each and compare its bytes with the expected
 * ones. The forced path and the worker count outlive a test function, so cleanup() resets both.
 * Further tests cover calls with nothing to do, radii at the limits of int, fields the blur must
 * leave alone and pixel sizes it refuses.
 */
#include "image_test_helpers.h"
#include "pixel_test_helpers.h"

#include "ov/image/blur_box.h"
#include "ov/image/exception.h"

#include <QtTest/QtTest>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace pixel_test;

namespace {

// The blur from its definition, window by window: the mean of the 2r + 1 clamped values,
// as the sum times the single-precision reciprocal, nearest with ties to even.
std::vector<unsigned char> reference_blur(
    std::vector<unsigned char> bytes, int w, int h, int bpp, int r, bool rows, bool columns)
{
    // Radius 7 gives a window of 15 and a scale of 1/15. The rounding error of this float is part
    // of the expected bytes, so a double here could round some sums differently.
    const float scale = 1.0f / float(2 * r + 1);
    // With r = 1 a sum of 5 gives about 1.67 and becomes 2, a sum of 4 gives about 1.33 and
    // becomes 1. The clamp keeps the value within 0 to 255, because casting a float outside the
    // range of the byte is undefined.
    const auto to_byte = [scale](long long sum) {
        const float v = std::nearbyint(float(sum) * scale);
        return static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, v)));
    };
    // Outside the picture the nearest edge pixel is repeated: with r = 2 at x = 0 of a wide enough
    // row the window reads columns 0, 0, 0, 1, 2. The index assumes packed rows without padding.
    const auto at = [&](const std::vector<unsigned char>& b, int x, int y, int c) {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        return b[std::size_t((y * w + x) * bpp + c)];
    };
    // The row pass is rounded to bytes before the column pass starts. Summing the whole square and
    // rounding once would give other bytes.
    if (rows) {
        // Results go to a second buffer; written in place, they would enter the windows of the
        // pixels to their right.
        std::vector<unsigned char> out(bytes.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    long long sum = 0;
                    for (int j = x - r; j <= x + r; ++j)
                        sum += at(bytes, j, y, c);
                    out[std::size_t((y * w + x) * bpp + c)] = to_byte(sum);
                }
        bytes = out;
    }
    // Reads what the row pass left, or the source bytes if rows is false.
    if (columns) {
        std::vector<unsigned char> out(bytes.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    long long sum = 0;
                    for (int j = y - r; j <= y + r; ++j)
                        sum += at(bytes, x, j, c);
                    out[std::size_t((y * w + x) * bpp + c)] = to_byte(sum);
                }
        bytes = out;
    }
    return bytes;
}

const ov::simd_path all_paths[]
    = { ov::simd_path::scalar, ov::simd_path::sse2, ov::simd_path::avx2 };

// An 8-bit FreeImage bitmap of the given grey values; its rows are padded to 4 bytes.
ov::image_unified<freeimage> grey_freeimage(int w, int h, const std::vector<unsigned char>& bytes)
{
    ov::image_unified<freeimage> img;
    img.image = freeimage(w, h, ov::pixel_w(0));
    // Rows are copied singly because the two strides differ: at w = 37 a source row starts every
    // 37 bytes, a bitmap row every 40.
    for (int y = 0; y < h; ++y)
        std::memcpy(img.image.data_row(y), bytes.data() + std::size_t(y) * w, std::size_t(w));
    return img;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name without that ending, which then runs once per table row.
class tst_image_blur_box : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void every_path_gives_the_defined_bytes_data();
    void every_path_gives_the_defined_bytes();
    void uniform_images_stay_uniform_data();
    void uniform_images_stay_uniform();
    void nothing_to_do_leaves_the_image_as_it_was_data();
    void nothing_to_do_leaves_the_image_as_it_was();
    void metadata_and_flags_stay();
    void a_huge_radius_counts_as_the_largest();
    void freeimage_depths();
    void the_variant_choice_checks_the_pixel_size();
};

// Only warns, so a run without AVX2 can still pass; the log is where the gap shows.
void tst_image_blur_box::initTestCase()
{
    if (!ov::image_simd_path_available(ov::simd_path::avx2))
        qWarning("this processor has no AVX2: only the scalar and SSE2 paths are compared");
}

// Called after each table row, even if a failed check has returned early, so settings of one row
// do not reach the next.
void tst_image_blur_box::cleanup()
{
    ov::reset_image_simd_path();
    clear_workers();
}

// Makes 192 rows: 4 kinds, 6 sizes and 5 radii give 120, and radius 7 adds 3 more for each of the
// 24 pairs of kind and size.
void tst_image_blur_box::every_path_gives_the_defined_bytes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("columns");
    QTest::addColumn<int>("workers");
    struct size {
        int w;
        int h;
    };
    // Odd sizes: rows shorter and longer than the vector groups, groups plus a remainder,
    // single rows and columns.
    const size sizes[] = { { 37, 23 }, { 97, 5 }, { 1, 17 }, { 17, 1 }, { 1, 1 }, { 70, 3 } };
    // Radius 150 is larger than every width and height above, so each window sticks out on both
    // sides.
    const int radii[] = { 1, 2, 7, 20, 150 };
    // The position in this list is the kind number that the test function branches on; both must
    // keep the same order.
    const char* kinds[] = { "grey", "argb", "FreeImage 32-bit", "FreeImage 8-bit" };
    for (int kind = 0; kind < 4; ++kind)
        for (const size& s : sizes)
            for (const int r : radii) {
                const QString name
                    = QString("%1 %2 x %3 radius %4").arg(kinds[kind]).arg(s.w).arg(s.h).arg(r);
                QTest::newRow(qPrintable(name)) << kind << s.w << s.h << r << true << true << 3;
                // Each pass alone is tried for one radius, which tells the passes apart when a
                // combined row fails. Four workers also meet pictures with fewer rows than
                // workers, such as 17 x 1.
                if (r == 7) {
                    QTest::newRow(qPrintable(name + " rows only"))
                        << kind << s.w << s.h << r << true << false << 2;
                    QTest::newRow(qPrintable(name + " columns only"))
                        << kind << s.w << s.h << r << false << true << 4;
                    QTest::newRow(qPrintable(name + " one worker"))
                        << kind << s.w << s.h << r << true << true << 1;
                }
            }
}

void tst_image_blur_box::every_path_gives_the_defined_bytes()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, radius);
    QFETCH(bool, rows);
    QFETCH(bool, columns);
    QFETCH(int, workers);
    set_workers(workers);
    const int bpp = kind == 0 || kind == 3 ? 1 : 4;
    // The last argument depends on the table row alone: 37 x 23 with radius 1 gives 37 * 131 + 23
    // * 7 + 1 = 5009. The bytes are made outside the loop, so every path gets the same input.
    const std::vector<unsigned char> source
        = random_bytes(std::size_t(w) * h * bpp, std::uint32_t(w * 131 + h * 7 + radius));
    const std::vector<unsigned char> expected
        = reference_blur(source, w, h, bpp, radius, rows, columns);
    for (const ov::simd_path path : all_paths) {
        forced_path forced(path);
        // A path that cannot be forced is passed over without failing the row.
        if (!forced.ok())
            continue;
        std::vector<unsigned char> blurred;
        if (kind == 0) {
            // blur_box() changes the image in place, so each path needs a new one made from
            // source.
            auto img = image_of<simple1>(w, h, source);
            img.blur_box(radius, rows, columns);
            blurred = bytes_of(img);
        } else if (kind == 1) {
            auto img = image_of<simple4>(w, h, source);
            img.blur_box(radius, rows, columns);
            blurred = bytes_of(img);
        } else if (kind == 2) {
            auto img = image_of<freeimage>(w, h, source);
            img.blur_box(radius, rows, columns);
            blurred = bytes_of(img);
        } else {
            auto img = grey_freeimage(w, h, source);
            img.blur_box(radius, rows, columns);
            blurred = bytes_of(img);
        }
        const QString difference = first_difference(blurred, expected, w, bpp);
        // The table row's name does not include the path, so the message adds it.
        QVERIFY2(difference.isEmpty(),
            qPrintable(QString("%1 path: %2").arg(ov::simd_path_name(path), difference)));
    }
}

void tst_image_blur_box::uniform_images_stay_uniform_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("radius");
    // With radius 20, a sum truncated after the single-precision reciprocal falls one short:
    // 255 would turn 254 and 1 would turn 0.
    QTest::newRow("255, radius 20") << 255 << 20;
    QTest::newRow("1, radius 20") << 1 << 20;
    QTest::newRow("128, radius 100") << 128 << 100;
    QTest::newRow("255, radius 3") << 255 << 3;
    // The window has 2001 values and a sum of 37 * 2001 = 74037, which no longer fits 16 bits.
    QTest::newRow("37, radius 1000") << 37 << 1000;
}

// The mean of equal values is that value, so the input is also the expected output and
// reference_blur() is not needed.
void tst_image_blur_box::uniform_images_stay_uniform()
{
    QFETCH(int, value);
    QFETCH(int, radius);
    set_workers(3);
    // 83 is 5 * 16 + 3, so a row of one-byte pixels leaves a remainder after groups of 16 or 32
    // bytes.
    const int w = 83;
    const int h = 41;
    for (const ov::simd_path path : all_paths) {
        forced_path forced(path);
        if (!forced.ok())
            continue;
        for (const int bpp : { 1, 4 }) {
            const std::vector<unsigned char> flat(std::size_t(w * h * bpp), std::uint8_t(value));
            std::vector<unsigned char> blurred;
            if (bpp == 1) {
                auto img = image_of<simple1>(w, h, flat);
                img.blur_box(radius, true, true);
                blurred = bytes_of(img);
            } else {
                auto img = image_of<simple4>(w, h, flat);
                img.blur_box(radius, true, true);
                blurred = bytes_of(img);
            }
            const QString difference = first_difference(blurred, flat, w, bpp);
            QVERIFY2(difference.isEmpty(),
                qPrintable(QString("%1 path, %2 bytes per pixel: %3")
                               .arg(ov::simd_path_name(path))
                               .arg(bpp)
                               .arg(difference)));
        }
    }
}

void tst_image_blur_box::nothing_to_do_leaves_the_image_as_it_was_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("columns");
    QTest::newRow("radius 0") << 0 << true << true;
    QTest::newRow("negative radius") << -4 << true << true;
    // INT_MIN has no positive counterpart in int, and 2r + 1 would overflow, so the radius has to
    // be tested before anything is computed from it.
    QTest::newRow("most negative radius") << INT_MIN << true << false;
    QTest::newRow("neither direction") << 5 << false << false;
}

void tst_image_blur_box::nothing_to_do_leaves_the_image_as_it_was()
{
    QFETCH(int, radius);
    QFETCH(bool, rows);
    QFETCH(bool, columns);
    auto grey = random_image<simple1>(9, 7, 1);
    auto argb = random_image<simple4>(9, 7, 2);
    auto fi = random_image<freeimage>(9, 7, 3);
    // The bytes are saved first because the calls below work on the images themselves.
    const auto grey_before = bytes_of(grey);
    const auto argb_before = bytes_of(argb);
    const auto fi_before = bytes_of(fi);
    grey.blur_box(radius, rows, columns);
    argb.blur_box(radius, rows, columns);
    fi.blur_box(radius, rows, columns);
    QCOMPARE(bytes_of(grey), grey_before);
    QCOMPARE(bytes_of(argb), argb_before);
    QCOMPARE(bytes_of(fi), fi_before);
    // An empty image has nothing to blur.
    ov::image_unified<simple4> empty(0, 5, false);
    // The two calls on empty images are checked only by returning: an exception or a crash fails
    // the row.
    empty.blur_box(3, true, true);
    ov::image_unified<freeimage> none;
    none.blur_box(3, true, true);
}

void tst_image_blur_box::metadata_and_flags_stay()
{
    // Each turn runs just one pass, so a pass that replaced the image without carrying the fields
    // over would show.
    for (const bool rows : { true, false }) {
        auto img = random_image<freeimage>(12, 9, 4);
        img.metadata["Make"] = "Orvantis";
        img.is_jpeg = true;
        img.blur_box(2, rows, !rows);
        QCOMPARE(img.metadata.at("Make"), std::string("Orvantis"));
        QVERIFY(img.is_jpeg);
    }
}

void tst_image_blur_box::a_huge_radius_counts_as_the_largest()
{
    // Window sums of a larger radius would overflow 32 bits.
    set_workers(2);
    for (const ov::simd_path path : all_paths) {
        forced_path forced(path);
        if (!forced.ok())
            continue;
        auto huge = random_image<simple4>(5, 3, 8);
        // Copied before the first blur, so that both start from the same pixels.
        auto largest = huge;
        huge.blur_box(INT_MAX, true, true);
        largest.blur_box(ov::max_blur_radius, true, true);
        // Equal only if blur_box() cuts the radius down to max_blur_radius; with INT_MAX itself,
        // 2r + 1 would not fit an int.
        QCOMPARE(bytes_of(huge), bytes_of(largest));
        // Every window covers the picture many times over: the edge values dominate, and a
        // uniform image stays uniform.
        auto flat = image_of<simple1>(4, 4, std::vector<unsigned char>(16, 255));
        flat.blur_box(INT_MAX, true, true);
        QCOMPARE(bytes_of(flat), std::vector<unsigned char>(16, 255));
    }
}

void tst_image_blur_box::freeimage_depths()
{
    ov::image_unified<freeimage> rgb;
    rgb.image.set_bitmap(FreeImage_Allocate(6, 4, 24));
    image_test::capture err(std::cerr);
    try {
        rgb.blur_box(2, true, true);
        // Reached only when the call returns without throwing.
        QFAIL("a 24-bit picture was blurred");
    } catch (const ov::exception& e) {
        QCOMPARE(QString(e.what()),
            QString("ERROR: box blur currently only available for a bpp of 1 or 4."));
    }
    // A radius of 0 asks for nothing, so nothing is refused.
    rgb.blur_box(0, true, true);

    // An 8-bit picture is blurred like the one-byte plain image of the same values.
    const std::vector<unsigned char> values = random_bytes(7 * 5, 77);
    // Rows of 7 pixels are padded to 8 bytes in the bitmap, while the plain image is built from
    // the same packed values.
    auto grey = grey_freeimage(7, 5, values);
    auto plain = image_of<simple1>(7, 5, values);
    grey.blur_box(2, true, true);
    plain.blur_box(2, true, true);
    QCOMPARE(bytes_of(grey), bytes_of(plain));
    // Without this the comparison above would also pass if neither image had been blurred.
    QVERIFY(bytes_of(grey) != values);
}

void tst_image_blur_box::the_variant_choice_checks_the_pixel_size()
{
    auto grey = grey_freeimage(4, 4, std::vector<unsigned char>(16, 9));
    try {
        // Calls the four-byte variant directly, not through blur_box(). The bitmap has 16 bytes of
        // pixels; taken as four-byte pixels it would be read as 64.
        ov::blur_box_bpp4(grey, 1, true, true);
        QFAIL("the four-byte variant took an 8-bit picture");
    } catch (const std::string& text) {
        // This refusal is a std::string, not an ov::exception, and only the failed condition is
        // looked for in it.
        QVERIFY2(text.find("\"img.bytes_per_pixel()==4\"") != std::string::npos, text.c_str());
    }
}

// Starts a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_image_blur_box)
#include "tst_image_blur_box.moc"
