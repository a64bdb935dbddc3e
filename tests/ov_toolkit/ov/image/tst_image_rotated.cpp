/*
 * Checks rotated(angle, bilinear) on five image classes by comparing its bytes with an independent
 * expectation: another vector path's result, a coordinate mapping or one constant colour. The
 * data-driven tests carry the image class as a number, which with_kind turns back into a type for
 * a generic lambda. Tests that cover the vector paths force them one after another and skip a path
 * whose forced_path is not ok(). Forced path and worker count outlast a single call, so cleanup()
 * resets both after each run.
 */
#include "image_test_helpers.h"
#include "pixel_test_helpers.h"

#include "ov/image/exception.h"
#include "ov/image/image_unified.h"

#include <QtTest/QtTest>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace pixel_test;

namespace {

// Carries a type as an ordinary argument, so that a generic lambda can recover it with
// decltype(t)::type without any image being built.
template <class Impl> struct tag {
    using type = Impl;
};

// The lambda is instantiated for all five classes whatever the kind, so its body has to compile
// for each of them. Kind 4 and any number outside 0 to 3 end in the default branch, FreeImage.
template <class F> void with_kind(int kind, F&& f)
{
    switch (kind) {
    case 0:
        f(tag<simple1> {});
        break;
    case 1:
        f(tag<simple3> {});
        break;
    case 2:
        f(tag<simple4> {});
        break;
    case 3:
        f(tag<crossbreed> {});
        break;
    default:
        f(tag<freeimage> {});
        break;
    }
}

// Indexed by the kind number of with_kind. A new class needs an entry here, a case there and a
// higher limit in the data loops.
const char* const kind_names[] = { "grey", "rgb", "argb", "crossbreed", "FreeImage" };

// Scalar has to stay first: every_path_gives_the_same_pixels takes the first path that ran as its
// reference, and its failure text calls that one scalar.
const ov::simd_path all_paths[]
    = { ov::simd_path::scalar, ov::simd_path::sse2, ov::simd_path::avx2 };

using mapping = std::function<void(int x, int y, int& sx, int& sy)>;

// Every result pixel is the source pixel the mapping names, clamped into the source.
template <class Impl>
QString check_mapping(const ov::image_unified<Impl>& source, const ov::image_unified<Impl>& result,
    const mapping& map)
{
    // The outcome goes back as text because QVERIFY and QCOMPARE return without a value and so
    // only compile in void functions. Empty text means every pixel matched.
    const ov::detail::pixel_view s = ov::detail::view_of(source.image);
    const ov::detail::pixel_view r = ov::detail::view_of(result.image);
    // Compared before any pixel is read: the loops run over the result's size, while the clamp
    // uses the source's.
    if (r.width != s.width || r.height != s.height)
        return QString("size %1 x %2").arg(r.width).arg(r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            int sx = 0;
            int sy = 0;
            map(x, y, sx, sy);
            // Corners of a turned picture fall outside the source. For 90 degrees on 5 x 3, result
            // pixel (0, 0) maps to (1, 4), and row 4 is clamped to row 2.
            sx = std::min(std::max(sx, 0), s.width - 1);
            sy = std::min(std::max(sy, 0), s.height - 1);
            // All bytes of a pixel are compared, alpha included, without tolerance.
            if (std::memcmp(r.at(x, y), s.at(sx, sy), std::size_t(s.bpp)) != 0)
                return QString("(%1, %2) is not source (%3, %4)").arg(x).arg(y).arg(sx).arg(sy);
        }
    return QString();
}

} // namespace

class tst_image_rotated : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row too, also when a check failed and left the test
    // early.
    void cleanup();
    void every_path_gives_the_same_pixels_data();
    void every_path_gives_the_same_pixels();
    void quarter_and_half_turns_data();
    void quarter_and_half_turns();
    void no_angle_is_a_copy_and_a_full_turn_is_not();
    void one_colour_stays_that_colour();
    void freeimage_refuses_other_depths();
};

void tst_image_rotated::cleanup()
{
    ov::reset_image_simd_path();
    clear_workers();
}

// Five classes, five sizes, six angles and two samplings make 300 rows.
void tst_image_rotated::every_path_gives_the_same_pixels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("bilinear");
    struct size {
        int w;
        int h;
    };
    // Widths below, at and past the vector groups, with remainders.
    const size sizes[] = { { 37, 23 }, { 9, 17 }, { 1, 1 }, { 8, 3 }, { 1, 13 } };
    // 360 and 0.001 stay very close to the unturned picture. At 1e30 neighbouring floats lie far
    // more than a full turn apart, so no particular picture is expected there, just the same one
    // from each path.
    const float angles[] = { 30.0f, -45.0f, 137.5f, 360.0f, 0.001f, 1e30f };
    for (int kind = 0; kind < 5; ++kind)
        for (const size& s : sizes)
            for (const float a : angles)
                for (const bool bilinear : { false, true })
                    QTest::newRow(qPrintable(QString("%1 %2 x %3 by %4 %5")
                                                 .arg(kind_names[kind])
                                                 .arg(s.w)
                                                 .arg(s.h)
                                                 .arg(double(a))
                                                 .arg(bilinear ? "bilinear" : "nearest")))
                        << kind << s.w << s.h << a << bilinear;
}

void tst_image_rotated::every_path_gives_the_same_pixels()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(float, angle);
    QFETCH(bool, bilinear);
    image_test::capture out(std::cout);
    // A failed check returns from the lambda only; nothing follows the call, so the test ends
    // there as well.
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        // The seed depends on the size alone, 37 x 23 giving 1170, so a failing row can be
        // repeated with the same pixels.
        const auto img = random_image<Impl>(w, h, std::uint32_t(w * 31 + h));
        std::vector<unsigned char> first;
        for (const ov::simd_path path : all_paths) {
            forced_path forced(path);
            if (!forced.ok())
                continue;
            // The workers' cut must not matter either.
            set_workers(path == ov::simd_path::sse2 ? 1 : 3);
            const std::vector<unsigned char> turned = bytes_of(img.rotated(angle, bilinear));
            // The result keeps the source's size at any angle, and bytes_of counts no row padding:
            // 37 x 23 in rgb is 2553 bytes.
            QCOMPARE(turned.size(), std::size_t(w) * h * bpp_of<Impl>());
            // No size is zero, so an empty vector can only mean that no path has run yet.
            if (first.empty()) {
                first = turned;
                continue;
            }
            const QString difference = first_difference(turned, first, w, bpp_of<Impl>());
            QVERIFY2(difference.isEmpty(),
                qPrintable(QString("%1 path against the scalar one: %2")
                               .arg(ov::simd_path_name(path), difference)));
        }
    });
}

void tst_image_rotated::quarter_and_half_turns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("bilinear");
    // Six turns for each class and sampling, 60 rows in all. Width and height are both odd, both
    // even, or the turn is a half one, which needs no common parity.
    for (int kind = 0; kind < 5; ++kind) {
        const QByteArray name(kind_names[kind]);
        for (const bool bilinear : { false, true }) {
            const QByteArray sampling(bilinear ? " bilinear" : " nearest");
            QTest::newRow(name + " 180 on 5 x 3" + sampling)
                << kind << 5 << 3 << 180.0f << bilinear;
            QTest::newRow(name + " 180 on 12 x 7" + sampling)
                << kind << 12 << 7 << 180.0f << bilinear;
            QTest::newRow(name + " -180 on 9 x 9" + sampling)
                << kind << 9 << 9 << -180.0f << bilinear;
            QTest::newRow(name + " 90 on 5 x 3" + sampling) << kind << 5 << 3 << 90.0f << bilinear;
            QTest::newRow(name + " -90 on 5 x 3" + sampling)
                << kind << 5 << 3 << -90.0f << bilinear;
            // Width and height of one parity: the turned positions are whole pixels.
            QTest::newRow(name + " 90 on 16 x 10" + sampling)
                << kind << 16 << 10 << 90.0f << bilinear;
        }
    }
}

void tst_image_rotated::quarter_and_half_turns()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(float, angle);
    QFETCH(bool, bilinear);
    set_workers(2);
    image_test::capture out(std::cout);
    // Positions are pixel indices, the centre (w / 2, h / 2): half a turn shows source column
    // w - x in column x (so column 0 of the source never shows and its last column fills
    // columns 0 and 1); a positive quarter turn is clockwise as displayed. The sine and cosine
    // of these angles are a few 1e-8 off 0 and 1, too little to change a nearest sample or a
    // rounded bilinear one.
    const double cx = 0.5 * w;
    const double cy = 0.5 * h;
    mapping map;
    // Comparing floats exactly works here because the angles arrive unchanged from the data rows
    // and are whole numbers a float holds exactly.
    if (angle == 180.0f || angle == -180.0f)
        map = [w, h](int x, int y, int& sx, int& sy) {
            sx = w - x;
            sy = h - y;
        };
    else if (angle == 90.0f)
        map = [cx, cy](int x, int y, int& sx, int& sy) {
            // On 16 x 10 the centre is (8, 5). Result pixel (10, 5), right of it, reads source (8,
            // 3), above it, which is the clockwise turn. With equal parity the sums are whole, so
            // lround merely converts.
            sx = int(std::lround(cx + (y - cy)));
            sy = int(std::lround(cy - (x - cx)));
        };
    else
        map = [cx, cy](int x, int y, int& sx, int& sy) {
            // Of the angles in the data, only -90 gets here; both signs are the reverse of the
            // branch above.
            sx = int(std::lround(cx - (y - cy)));
            sy = int(std::lround(cy + (x - cx)));
        };
    for (const ov::simd_path path : all_paths) {
        forced_path forced(path);
        if (!forced.ok())
            continue;
        // A failed check leaves the lambda but not the loop, so the remaining paths are still
        // tried and may report failures of their own.
        with_kind(kind, [&](auto t) {
            using Impl = typename decltype(t)::type;
            const auto img = random_image<Impl>(w, h, 99);
            const QString problem = check_mapping(img, img.rotated(angle, bilinear), map);
            QVERIFY2(problem.isEmpty(),
                qPrintable(QString("%1 path: %2").arg(ov::simd_path_name(path), problem)));
        });
    }
}

// An angle of zero keeps pixels, metadata and the JPEG flag; any real turn, even a full one,
// returns a picture without metadata and with the flag cleared.
void tst_image_rotated::no_angle_is_a_copy_and_a_full_turn_is_not()
{
    auto img = random_image<freeimage>(11, 6, 5);
    img.metadata["Make"] = "Orvantis";
    img.is_jpeg = true;
    // Negative zero equals zero but has other bits, so a bitwise test for zero would miss it.
    for (const float zero : { 0.0f, -0.0f }) {
        // A new capture for each round, so the timing line found below belongs to this call.
        image_test::capture out(std::cout);
        const auto same = img.rotated(zero, true);
        QCOMPARE(bytes_of(same), bytes_of(img));
        QCOMPARE(same.metadata.size(), std::size_t(1));
        QVERIFY(same.is_jpeg);
        // The timing line names the operation, for the copy as well.
        QVERIFY2(
            out.text().find("rotated(float, bool) const") != std::string::npos, out.text().c_str());
        QVERIFY(out.text().find(" GB/s\n") != std::string::npos);
    }
    image_test::capture out(std::cout);
    const auto turned = img.rotated(360.0f, false);
    QVERIFY(turned.metadata.empty());
    QVERIFY(!turned.is_jpeg);
    QCOMPARE(turned.image.width(), 11);
    // A full turn of single-precision radians is not exactly the identity.
    QVERIFY(turned.image.get_bitmap() != img.image.get_bitmap());
}

// Whichever source pixels a turn picks or blends, a uniform picture has to come back unchanged,
// also in corners that map outside the source.
void tst_image_rotated::one_colour_stays_that_colour()
{
    set_workers(3);
    image_test::capture out(std::cout);
    for (const ov::simd_path path : all_paths) {
        forced_path forced(path);
        if (!forced.ok())
            continue;
        for (const float angle : { 1.0f, 33.3f, 90.0f, 200.0f, -71.0f }) {
            for (const bool bilinear : { false, true }) {
                // All channels 255: bilinear sums must not round past 255.
                const auto white
                    = image_of<simple4>(13, 7, std::vector<unsigned char>(13 * 7 * 4, 255));
                QCOMPARE(bytes_of(white.rotated(angle, bilinear)),
                    std::vector<unsigned char>(13 * 7 * 4, 255));
                // A middle value shows bilinear weights that do not add up to one in either
                // direction, whereas white could hide a sum that is too large behind a cap.
                const auto grey = image_of<simple1>(10, 9, std::vector<unsigned char>(90, 77));
                QCOMPARE(
                    bytes_of(grey.rotated(angle, bilinear)), std::vector<unsigned char>(90, 77));
                // A single pixel is all there is to sample.
                const auto dot = image_of<simple3>(1, 1, { 1, 2, 3 });
                // Three different channel values would also show channels swapped or blended with
                // each other.
                QCOMPARE(bytes_of(dot.rotated(angle, bilinear)),
                    std::vector<unsigned char>({ 1, 2, 3 }));
            }
        }
    }
}

void tst_image_rotated::freeimage_refuses_other_depths()
{
    ov::image_unified<freeimage> grey;
    grey.image = freeimage(5, 5, ov::pixel_w(3));
    image_test::capture out(std::cout);
    image_test::capture err(std::cerr);
    // QFAIL is reached only if nothing was thrown. An exception of another type is not caught
    // here.
    try {
        (void)grey.rotated(45.0f, true);
        QFAIL("an 8-bit picture was rotated as 32-bit pixels");
    } catch (const ov::exception& e) {
        // The whole text is compared, so rewording the message in the library breaks this test.
        QCOMPARE(QString(e.what()), QString("ERROR: only 4 BPP supported"));
    }
}

// Creates an application object without a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_image_rotated)
#include "tst_image_rotated.moc"
