/*
 * Checks scaled_bilinear of ov::image_unified against exact pixel values, against itself under
 * other worker counts and SIMD paths, and with unusual sizes and sources. A kind number from 0 to
 * 4 stands for an image class and depth: with_kind turns it into a type, grey_pattern builds the
 * source, and view_of opens the result for reading. Expected values follow two rules: a target
 * wider than the source is sampled at offset positions and logs a timing, while a reduction
 * averages areas. The worker count and the forced path outlive a test, so cleanup resets both.
 */
#include "image_test_helpers.h"
#include "pixel_test_helpers.h"

#include "ov/image/image_unified.h"

#include <QtTest/QtTest>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace pixel_test;

namespace {

template <class Impl> struct tag {
    using type = Impl;
};

// The image classes the scaler takes, the grey ones first.
template <class F> void with_kind(int kind, F&& f)
{
    // The choice is made at run time, but f is instantiated for all four classes whatever the
    // kind, so a lambda passed in has to compile for each. freeimage comes up twice, which is why
    // callers still need the number to tell its depths apart.
    switch (kind) {
    case 0:
        f(tag<simple1> {});
        break;
    case 1:
        f(tag<freeimage> {}); // 8-bit
        break;
    case 2:
        f(tag<simple4> {});
        break;
    case 3:
        f(tag<crossbreed> {});
        break;
    default:
        f(tag<freeimage> {}); // 32-bit
        break;
    }
}

// Indexed by the kind number, in the order of the cases in with_kind. Another kind needs a case
// there, a name here and a higher limit in the loops that stop at 5.
const char* const kind_names[]
    = { "grey", "FreeImage 8-bit", "argb", "crossbreed", "FreeImage 32-bit" };

bool grey_kind(int kind)
{
    return kind < 2;
}

// An image of the kind whose every channel of pixel (x, y) is values[y * w + x], so that the
// grey examples hold in each of the four channels as well.
template <class Impl>
ov::image_unified<Impl> grey_pattern(int kind, int w, int h, const std::vector<int>& values)
{
    // Impl alone does not settle the depth, since freeimage is used with one byte a pixel as well
    // as with four.
    if (grey_kind(kind)) {
        if constexpr (std::is_same<Impl, freeimage>::value) {
            ov::image_unified<freeimage> img;
            // Filled row by row, because FreeImage pads its rows to a multiple of four bytes: at a
            // width of 5, neighbouring rows are 8 bytes apart, and one run of w * h bytes would
            // slip out of place.
            img.image = freeimage(w, h, ov::pixel_w(0));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    img.image.data_row(y)[x] = static_cast<unsigned char>(values[y * w + x]);
            return img;
        } else {
            std::vector<unsigned char> bytes(values.begin(), values.end());
            return image_of<Impl>(w, h, bytes);
        }
    }
    std::vector<unsigned char> bytes;
    for (const int v : values)
        for (int c = 0; c < 4; ++c)
            bytes.push_back(static_cast<unsigned char>(v));
    return image_of<Impl>(w, h, bytes);
}

// The first channel of every pixel, row by row.
template <class Impl> QVector<int> first_channel(const ov::image_unified<Impl>& img)
{
    const ov::detail::pixel_view v = ov::detail::view_of(img.image);
    QVector<int> values;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            values.push_back(v.at(x, y)[0]);
    return values;
}

// All channels alike in every pixel.
template <class Impl> bool channels_agree(const ov::image_unified<Impl>& img)
{
    // With one channel the innermost loop has no turn and the answer is true, so the grey kinds
    // can share the check.
    const ov::detail::pixel_view v = ov::detail::view_of(img.image);
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            for (int c = 1; c < v.bpp; ++c)
                if (v.at(x, y)[c] != v.at(x, y)[0])
                    return false;
    return true;
}

} // namespace

class tst_image_scaled_bilinear : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void examples_data();
    void examples();
    void to_its_own_size_is_unchanged();
    void the_result_does_not_depend_on_the_workers();
    void every_path_gives_the_same_pixels_data();
    void every_path_gives_the_same_pixels();
    void sizes_and_empty_sources();
    void only_an_enlargement_writes_its_timing();
    void the_result_has_pixels_only();
    void large_magnifications_stay_inside_the_source();
    void freeimage_refuses_other_depths();
};

void tst_image_scaled_bilinear::cleanup()
{
    // QtTest calls this after each data row, also after a failed check, whose early return would
    // skip a reset written at the end of the test. A leftover worker count or path would steer the
    // tests that follow.
    ov::reset_image_simd_path();
    clear_workers();
}

void tst_image_scaled_bilinear::examples_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("to_w");
    QTest::addColumn<int>("to_h");
    QTest::addColumn<QVector<int>>("expected");
    for (int kind = 0; kind < 5; ++kind) {
        const QByteArray name(kind_names[kind]);
        // Enlargement: positions -478, 34, 546, 1058 in 1/1024 pixel; weights 0, 8, 136, 8.
        QTest::newRow(name + " 0 255 to four") << kind << 2 << 1 << QVector<int> { 0, 255 } << 4
                                               << 1 << QVector<int> { 0, 7, 135, 255 };
        // The same weights apply down the rows. Row 1 lies 8/256 of the way from 0, 7, 135, 255 to
        // 255, 247, 119, 0, so its first pixel is 255 * 8 / 256 = 7.97, cut to 7.
        QTest::newRow(name + " 2 x 2 to 4 x 4")
            << kind << 2 << 2 << QVector<int> { 0, 255, 255, 0 } << 4 << 4
            << QVector<int> { 0, 7, 135, 255, 7, 14, 134, 247, 135, 134, 126, 119, 255, 247, 119,
                   0 };
        // Reduction: area-weighted means, as rows and as columns.
        QTest::newRow(name + " 0 90 255 to two")
            << kind << 3 << 1 << QVector<int> { 0, 90, 255 } << 2 << 1 << QVector<int> { 30, 200 };
        // A target pixel covers 2.5 source pixels, and the two share the middle one: (0 + 255 + 0
        // / 2) / 2.5 = 102.
        QTest::newRow(name + " 0 255 0 255 0 to two")
            << kind << 5 << 1 << QVector<int> { 0, 255, 0, 255, 0 } << 2 << 1
            << QVector<int> { 102, 102 };
        QTest::newRow(name + " 10 20 30 40 down to two")
            << kind << 1 << 4 << QVector<int> { 10, 20, 30, 40 } << 1 << 2
            << QVector<int> { 15, 35 };
        // Averaging along x gives 30 200, 30 200 and 30 30, the first from (0 + 90 / 2) / 1.5.
        // Along y the last pixel is then (200 / 2 + 30) / 1.5 = 86.67, expected as 87: means are
        // rounded, whereas the enlargement cuts fractions off.
        QTest::newRow(name + " both ways")
            << kind << 3 << 3 << QVector<int> { 0, 90, 255, 0, 90, 255, 30, 30, 30 } << 2 << 2
            << QVector<int> { 30, 200, 30, 87 };
        // Wider but less tall: both axes sampled at the enlargement's positions; rows at 0 and
        // 1568 (row 1 with 136/256 of row 2), not averaged.
        QTest::newRow(name + " wider but less tall")
            << kind << 2 << 4 << QVector<int> { 0, 0, 100, 100, 200, 200, 50, 50 } << 4 << 2
            << QVector<int> { 0, 0, 0, 0, 153, 153, 153, 153 };
    }
}

void tst_image_scaled_bilinear::examples()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QVector<int>, values);
    QFETCH(int, to_w);
    QFETCH(int, to_h);
    QFETCH(QVector<int>, expected);
    set_workers(3);
    image_test::capture out(std::cout);
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        const auto img
            = grey_pattern<Impl>(kind, w, h, std::vector<int>(values.begin(), values.end()));
        const auto scaled = img.scaled_bilinear(to_w, to_h);
        const ov::detail::pixel_view v = ov::detail::view_of(scaled.image);
        QCOMPARE(v.width, to_w);
        QCOMPARE(v.height, to_h);
        QCOMPARE(v.bpp, grey_kind(kind) ? 1 : 4);
        QCOMPARE(first_channel(scaled), expected);
        QVERIFY(channels_agree(scaled));
    });
}

void tst_image_scaled_bilinear::to_its_own_size_is_unchanged()
{
    image_test::capture out(std::cout);
    for (int kind = 0; kind < 5; ++kind)
        with_kind(kind, [&](auto t) {
            using Impl = typename decltype(t)::type;
            const auto values = random_bytes(23 * 17, 3);
            const auto img
                = grey_pattern<Impl>(kind, 23, 17, std::vector<int>(values.begin(), values.end()));
            QCOMPARE(bytes_of(img.scaled_bilinear(23, 17)), bytes_of(img));
            // The capture spans the loop, so text from an earlier kind would fail here too. A
            // failed check leaves only the lambda, and the remaining kinds still run.
            QVERIFY(out.text().empty());
        });
}

void tst_image_scaled_bilinear::the_result_does_not_depend_on_the_workers()
{
    image_test::capture out(std::cout);
    const auto img = random_image<simple4>(97, 61, 12);
    const auto grey = random_image<simple1>(97, 61, 13);
    struct size {
        int w;
        int h;
    };
    // Two reductions, then two enlargements, 101 x 40 being wider but less tall. Neither 17, 150
    // nor 40 rows divide evenly by seven workers, and 96 x 1 has a single row to share out.
    for (const size s : { size { 31, 17 }, size { 96, 1 }, size { 200, 150 }, size { 101, 40 } }) {
        set_workers(1);
        const auto one = bytes_of(img.scaled_bilinear(s.w, s.h));
        const auto one_grey = bytes_of(grey.scaled_bilinear(s.w, s.h));
        set_workers(7);
        QCOMPARE(bytes_of(img.scaled_bilinear(s.w, s.h)), one);
        QCOMPARE(bytes_of(grey.scaled_bilinear(s.w, s.h)), one_grey);
    }
}

void tst_image_scaled_bilinear::every_path_gives_the_same_pixels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("to_w");
    QTest::addColumn<int>("to_h");
    struct sizes {
        const char* name;
        int w, h, to_w, to_h;
    };
    // Odd widths such as 37 or 71 do not fill whole 16- or 32-byte registers, so the ends of rows
    // are tested too. The 1 x 1 source has no neighbour to blend with on either axis.
    const sizes cases[] = { { "reduced by an odd ratio", 97, 61, 37, 23 },
        { "halved", 66, 42, 33, 21 }, { "one column", 9, 77, 1, 5 }, { "rows only", 131, 7, 45, 7 },
        { "enlarged by an odd ratio", 13, 9, 71, 33 }, { "doubled", 17, 11, 34, 22 },
        { "wider but less tall", 11, 40, 59, 13 }, { "single pixel to many", 1, 1, 19, 3 } };
    for (int kind = 0; kind < 5; ++kind)
        for (const sizes& c : cases)
            QTest::newRow(qPrintable(QString("%1 %2").arg(kind_names[kind], c.name)))
                << kind << c.w << c.h << c.to_w << c.to_h;
}

void tst_image_scaled_bilinear::every_path_gives_the_same_pixels()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, to_w);
    QFETCH(int, to_h);
    set_workers(3);
    image_test::capture out(std::cout);
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        const auto values = random_bytes(std::size_t(w * h), std::uint32_t(w * 7 + h));
        // Channels that differ, so that a mixed-up channel shows.
        auto img = grey_pattern<Impl>(kind, w, h, std::vector<int>(values.begin(), values.end()));
        if (!grey_kind(kind)) {
            const auto all = random_bytes(std::size_t(w * h * 4), std::uint32_t(w + h * 5));
            img = image_of<Impl>(w, h, all);
        }
        // Reference for the other paths, so scalar has to stay first in the list: with sse2 ahead
        // of it, the comparison would be against an empty vector.
        std::vector<unsigned char> scalar;
        for (const ov::simd_path path :
            { ov::simd_path::scalar, ov::simd_path::sse2, ov::simd_path::avx2 }) {
            // A path that cannot be forced is skipped rather than failed, so that the test can
            // pass on a processor without AVX2.
            forced_path forced(path);
            if (!forced.ok())
                continue;
            const std::vector<unsigned char> scaled = bytes_of(img.scaled_bilinear(to_w, to_h));
            if (path == ov::simd_path::scalar) {
                scalar = scaled;
                continue;
            }
            const QString difference
                = first_difference(scaled, scalar, to_w, grey_kind(kind) ? 1 : 4);
            QVERIFY2(difference.isEmpty(),
                qPrintable(QString("%1 path against the scalar one: %2")
                               .arg(ov::simd_path_name(path), difference)));
        }
    });
}

void tst_image_scaled_bilinear::sizes_and_empty_sources()
{
    image_test::capture out(std::cout);
    const auto img = random_image<simple4>(30, 20, 1);
    // Zero and a negative width end alike: the height stays 300 and the width becomes 10, not the
    // 450 that the source's ratio of 30 to 20 would give.
    for (const int w : { 0, -5 }) {
        const auto scaled = img.scaled_bilinear(w, 300);
        QCOMPARE(scaled.image.width(), 10);
        QCOMPARE(scaled.image.height(), 300);
    }
    // An empty source: the result as created.
    const ov::image_unified<freeimage> none;
    const auto from_none = none.scaled_bilinear(4, 3);
    QCOMPARE(from_none.image.width(), 4);
    QCOMPARE(from_none.image.bytes_per_pixel(), 4);
    QCOMPARE(bytes_of(from_none), std::vector<unsigned char>(4 * 3 * 4, 0));
    const ov::image_unified<crossbreed> blank;
    QCOMPARE(bytes_of(blank.scaled_bilinear(4, 3)), std::vector<unsigned char>(4 * 3 * 4, 255));
    // Empty along one axis only, and the result still has to get the requested width.
    const ov::image_unified<simple1> nothing(0, 7, false);
    QCOMPARE(nothing.scaled_bilinear(5, 5).image.width(), 5);
}

void tst_image_scaled_bilinear::only_an_enlargement_writes_its_timing()
{
    const auto img = random_image<freeimage>(40, 30, 2);
    {
        image_test::capture out(std::cout);
        (void)img.scaled_bilinear(20, 30);
        QVERIFY(out.text().empty());
    }
    // From 40 x 30, a target of 80 x 10 is wider but less tall and still counts as an enlargement.
    // The figures differ between runs, so only the fixed text around them is looked for.
    image_test::capture out(std::cout);
    (void)img.scaled_bilinear(80, 10);
    QVERIFY2(out.text().find(" \t<- upscaling \t") != std::string::npos, out.text().c_str());
    QVERIFY(out.text().find(" GB/s\n") != std::string::npos);
}

void tst_image_scaled_bilinear::the_result_has_pixels_only()
{
    image_test::capture out(std::cout);
    auto img = random_image<freeimage>(16, 16, 4);
    const std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record { 0, DWORD(icc.size()), const_cast<unsigned char*>(icc.data()) };
    img.image.set_icc_profile(&record);
    img.metadata["Make"] = "Orvantis";
    img.is_jpeg = img.is_raw = true;
    // Without a profile in the source, the checks below would pass without proving anything.
    QVERIFY(img.image.get_icc_profile_handle());
    // Half, equal and double size, so that averaging, the unchanged size and sampling are each
    // covered.
    for (const int size : { 8, 16, 32 }) {
        const auto scaled = img.scaled_bilinear(size, size);
        QVERIFY(scaled.metadata.empty());
        QVERIFY(!scaled.is_jpeg && !scaled.is_raw && !scaled.is_tiff);
        QVERIFY(!scaled.image.get_icc_profile_handle());
        const FIICCPROFILE* kept = scaled.image.get_icc_profile();
        QVERIFY(!kept || kept->size == 0);
    }
}

void tst_image_scaled_bilinear::large_magnifications_stay_inside_the_source()
{
    // At 1000 times the integer offset (1000 - 480 = 520) starts every axis half a pixel in
    // and pushes the last positions past the last source pixel: those show the last column
    // or row, both neighbours alike, instead of whatever lies behind it in memory.
    image_test::capture out(std::cout);
    set_workers(2);
    // The step is 2048 / 2000 = 1.024 units of 1/1024 pixel, which puts column 1999 at about 520 +
    // 2047 = 2567. That is source index 2, where 1 is the last.
    const auto img = image_of<simple1>(2, 2, { 10, 250, 30, 90 });
    const auto big = img.scaled_bilinear(2000, 2000);
    const ov::detail::pixel_view v = ov::detail::view_of(big.image);
    // Row 0 mixes source rows 0 and 1 with weight 130: the last column (250, 90) gives 168,
    // the first (10, 30) 20, and column 0 mixes those two again with weight 130: 95.
    QCOMPARE(int(*v.at(1999, 0)), 168);
    QCOMPARE(int(*v.at(0, 0)), 95);
    for (const int y : { 0, 700, 1999 })
        for (const int x : { 1990, 1995, 1998 })
            QCOMPARE(*v.at(x, y), *v.at(1999, y));
    QCOMPARE(int(*v.at(1999, 1999)), 90);
    // Down here both row neighbours are the last row, so only the columns mix: (30 * 126 + 90 *
    // 130) / 256 = 60.47, cut to 60.
    QCOMPARE(int(*v.at(0, 1999)), 60);
    const auto wide = random_image<simple4>(3, 1, 6).scaled_bilinear(3000, 2);
    QCOMPARE(wide.image.width(), 3000);
}

void tst_image_scaled_bilinear::freeimage_refuses_other_depths()
{
    ov::image_unified<freeimage> wide;
    // Four channels of 16 bits make 8 bytes a pixel, which is neither of the accepted depths.
    wide.image.set_bitmap(FreeImage_AllocateT(FIT_RGBA16, 4, 4));
    try {
        (void)wide.scaled_bilinear(2, 2);
        QFAIL("a 16-bit picture was scaled");
    } catch (const std::string& text) {
        // What is thrown is a std::string that quotes the failed condition, so rewording that
        // condition in the scaler breaks this check.
        QVERIFY2(text.find("\"bpp==1||bpp==4\"") != std::string::npos, text.c_str());
    }
}

// A core application is enough, as no window is opened. The moc output comes after the class
// because Q_OBJECT is used in a source file and the generated code needs the full definition.
QTEST_GUILESS_MAIN(tst_image_scaled_bilinear)
#include "tst_image_scaled_bilinear.moc"
