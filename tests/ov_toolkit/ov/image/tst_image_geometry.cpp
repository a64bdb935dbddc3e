/*
 * Checks the geometry operations of ov::image_unified: filling, translating, fast scaling, and
 * scaling combined with translating. Where a test covers several image classes, its data rows
 * carry an integer kind, which with_kind turns into a compile-time type for a generic lambda
 * holding the checks. Results are compared either with a plain per-pixel reference computed here
 * or with hand-written lists of the source pixels expected at each target pixel. FreeImage bitmaps
 * get tests of their own for padded rows, refused depths and small sources. The worker count is
 * shared state that tests set before the call under test and cleanup clears afterwards.
 */
#include "image_test_helpers.h"
#include "pixel_test_helpers.h"

#include "ov/image/exception.h"
#include "ov/image/image_unified.h"

#include <QtTest/QtTest>

#include <climits>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

using namespace pixel_test;

namespace {

// Carries an image class as a value, so that a generic lambda can recover it with
// decltype(t)::type without an image being constructed.
template <class Impl> struct tag {
    using type = Impl;
};

// Runs f with the image class of a data row's `kind` column.
template <class F> void with_kind(int kind, F&& f)
{
    // The case numbers are the indexes of kind_names, so both must change together. Whichever case
    // runs, f is instantiated for all five classes and its body must compile for each of them;
    // tests that leave a class out therefore need if constexpr, not a plain if.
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

// Indexed by kind, in the order of the cases in with_kind. The names end up in the data row names,
// so a wrong order would report failures under the wrong class.
const char* const kind_names[] = { "grey", "rgb", "argb", "crossbreed", "FreeImage" };

// A colour of the image class whose bytes are all `byte`, but alpha 0x80 in 32 bits so that
// a fill that dropped the alpha shows.
template <class Impl> typename ov::image_unified<Impl>::pixel_type colour_of(unsigned char byte)
{
    using P = typename ov::image_unified<Impl>::pixel_type;
    // pixel_argb is built from its four components, while the other pixel types expose a channels
    // array that can be set bytewise.
    if constexpr (std::is_same<P, ov::pixel_argb>::value) {
        return ov::pixel_argb(byte, byte, byte, 0x80);
    } else {
        P p;
        std::memset(p.channels, byte, sizeof p.channels);
        if constexpr (sizeof p.channels == 4)
            p.channels[3] = 0x80;
        return p;
    }
}

// The same colour as colour_of, but as the bytes expected in memory: for 0x5A, one byte 5A in
// grey, 5A 5A 5A in rgb and 5A 5A 5A 80 in 32 bits. The alpha byte comes last.
template <class Impl> std::vector<unsigned char> colour_bytes(unsigned char byte)
{
    std::vector<unsigned char> bytes(std::size_t(bpp_of<Impl>()), byte);
    if (bytes.size() == 4)
        bytes[3] = 0x80;
    return bytes;
}

// What `translated` must give, from its definition: target (x, y) shows source
// (x + dx, y - dy) where that exists, the colour elsewhere.
std::vector<unsigned char> translated_reference(const std::vector<unsigned char>& source, int w,
    int h, int bpp, long long dx, long long dy, const std::vector<unsigned char>& colour)
{
    // Source and result are tightly packed, w * bpp bytes per row without padding, so images have
    // to pass through bytes_of before they are compared with this.
    std::vector<unsigned char> out(source.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sums are made in long long so that shifts at the limits of int cannot overflow.
            // With w = 13 and dx = 3, target column 9 shows source column 12, while column 10
            // would need 13 and takes the colour.
            const long long sx = x + dx;
            const long long sy = y - dy;
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            for (int c = 0; c < bpp; ++c)
                out[std::size_t((y * w + x) * bpp + c)] = inside
                    ? source[std::size_t((sy * w + sx) * bpp + c)]
                    : colour[std::size_t(c)];
        }
    return out;
}

std::vector<unsigned char> grey_bytes(std::initializer_list<int> values)
{
    // Taking ints lets callers write plain lists without narrowing errors; the cast keeps only the
    // low eight bits of each value.
    std::vector<unsigned char> bytes;
    for (int v : values)
        bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

// An 8-bit FreeImage bitmap of the given grey values (rows of w bytes, padded by FreeImage).
ov::image_unified<freeimage> grey_freeimage(int w, int h, const std::vector<unsigned char>& bytes)
{
    ov::image_unified<freeimage> img;
    img.image = freeimage(w, h, ov::pixel_w(0));
    // Copied row by row because bytes is packed while the bitmap's rows may be longer than w. The
    // caller must supply at least w * h bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(img.image.data_row(y), bytes.data() + std::size_t(y) * w, std::size_t(w));
    return img;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the test of the same name, so the two names must stay in step, as must the column names and
// types with the QFETCH calls.
class tst_image_geometry : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void fill_sets_every_pixel_and_nothing_else_data();
    void fill_sets_every_pixel_and_nothing_else();
    void fill_on_other_freeimage_depths();
    void translated_examples();
    void translated_matches_its_definition_data();
    void translated_matches_its_definition();
    void translated_by_nothing_is_a_copy();
    void translated_freeimage_refuses_other_depths();
    void scaled_fast_examples_data();
    void scaled_fast_examples();
    void scaled_fast_small_freeimage_is_returned_unchanged();
    void scaled_fast_freeimage_grey_over_padded_rows();
    void scaled_fast_freeimage_refuses_other_depths();
    void scaled_and_translated_fast_examples_data();
    void scaled_and_translated_fast_examples();
    void scaled_and_translated_fast_freeimage();
    void scaled_and_translated_fast_centres_the_source();
    void centring_puts_the_middles_together_data();
    void centring_puts_the_middles_together();
};

void tst_image_geometry::cleanup()
{
    // Qt Test calls this after each test function and each data row, even when a check failed and
    // returned early, so a worker count set by one test does not reach the next.
    clear_workers();
}

void tst_image_geometry::fill_sets_every_pixel_and_nothing_else_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("workers");
    for (int kind = 0; kind < 5; ++kind) {
        const QByteArray name(kind_names[kind]);
        // Four workers for a single row, so some of them have nothing to do.
        QTest::newRow(name + " 1 x 1") << kind << 1 << 1 << 4;
        // Rows that start off a 16-byte boundary: a head, non-temporal blocks and a tail.
        QTest::newRow(name + " 37 x 5") << kind << 37 << 5 << 3;
        QTest::newRow(name + " 3 x 9, one worker") << kind << 3 << 9 << 1;
        QTest::newRow(name + " 101 x 2, more workers than rows") << kind << 101 << 2 << 8;
    }
}

void tst_image_geometry::fill_sets_every_pixel_and_nothing_else()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, workers);
    set_workers(workers);
    // A failing check returns from the lambda only, not from the test function, so nothing that
    // relies on the checks should follow this call. It also means that the lambda has to return
    // void.
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        auto img = random_image<Impl>(w, h, 7);
        // The view points into the image's own memory. The address taken from it is read again
        // after the fill, which relies on fill writing in place.
        const ov::detail::pixel_view v = ov::detail::view_of(img.image);
        // The spare bytes behind an image_simple's last pixel stay as they were.
        unsigned char* behind = v.row(h - 1) + std::size_t(w) * v.bpp;
        // Holds the 16 bytes after the last pixel. FreeImage and crossbreed images are left out,
        // as only the other classes are expected to have that spare room.
        unsigned char sentinel[16];
        if constexpr (!std::is_same<Impl, freeimage>::value
            && !std::is_same<Impl, crossbreed>::value)
            std::memcpy(sentinel, behind, 16);
        img.fill(colour_of<Impl>(0x5A));
        const std::vector<unsigned char> expected_pixel = colour_bytes<Impl>(0x5A);
        const std::vector<unsigned char> bytes = bytes_of(img);
        // The index modulo the pixel size picks the channel: in 32 bits, byte 7 is channel 3 of
        // the second pixel and must be 0x80, not 0x5A.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != expected_pixel[i % expected_pixel.size()])
                QFAIL(qPrintable(QString("byte %1 is %2").arg(i).arg(bytes[i])));
        if constexpr (!std::is_same<Impl, freeimage>::value
            && !std::is_same<Impl, crossbreed>::value)
            QCOMPARE(std::memcmp(sentinel, behind, 16), 0);
    });
}

void tst_image_geometry::fill_on_other_freeimage_depths()
{
    // 8 bits: the colour's low byte; 24 bits: blue, green, red. Rows of 5 pixels are padded:
    // the padding keeps its bytes.
    for (const int bits : { 8, 24 }) {
        ov::image_unified<freeimage> img;
        img.image.set_bitmap(FreeImage_Allocate(5, 3, bits));
        const int pitch = img.image.bytes_per_line();
        // One memset covers the whole bitmap, padding included, because row 0 has the lowest
        // address and the three rows follow each other at the pitch.
        std::memset(img.image.data_row(0), 0xEE, std::size_t(pitch) * 3);
        img.fill(ov::pixel_argb(0x80112233u));
        // The low three bytes of 0x80112233 in memory order. The alpha 0x80 has no place in either
        // depth.
        const unsigned char pixel[] = { 0x33, 0x22, 0x11 };
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < pitch; ++i) {
                // At 24 bits a row has 5 * 24 / 8 = 15 pixel bytes in a pitch of 16, so byte 15
                // must still be 0xEE. At 8 bits, bytes 0 to 4 are 0x33 and bytes 5 to 7 are
                // padding.
                const int expected = i < 5 * bits / 8 ? pixel[i % (bits / 8)] : 0xEE;
                QCOMPARE(int(img.image.data_row(y)[i]), expected);
            }
    }
    // A bitmap of 16-bit integers rather than a standard bitmap: fill must throw instead of
    // writing a colour into it.
    ov::image_unified<freeimage> wide;
    wide.image.set_bitmap(FreeImage_AllocateT(FIT_UINT16, 4, 4));
    QVERIFY_EXCEPTION_THROWN(wide.fill(ov::pixel_argb(0u)), ov::exception);
}

void tst_image_geometry::translated_examples()
{
    // a b c d moved by one to the left and to the right.
    const auto row = grey_bytes({ 10, 20, 30, 40 });
    // A positive dx moves the picture to the left, since target x shows source x + dx; the freed
    // pixels take the colour 99.
    const auto img = image_of<simple1>(4, 1, row);
    const ov::pixel<1> p { { 99 } };
    QCOMPARE(bytes_of(img.translated(1, 0, p)), grey_bytes({ 20, 30, 40, 99 }));
    QCOMPARE(bytes_of(img.translated(-1, 0, p)), grey_bytes({ 99, 10, 20, 30 }));
    // A positive dy moves the picture down.
    const auto column = image_of<simple1>(1, 3, grey_bytes({ 1, 2, 3 }));
    QCOMPARE(bytes_of(column.translated(0, 1, p)), grey_bytes({ 99, 1, 2 }));
    // Target row y shows source row y + 2, so only the last source row is left, at the top.
    QCOMPARE(bytes_of(column.translated(0, -2, p)), grey_bytes({ 3, 99, 99 }));
}

void tst_image_geometry::translated_matches_its_definition_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("workers");
    // The test function repeats these two sizes. They must agree, or the shifts by the width and
    // beyond the height would no longer fall where their names say.
    const int w = 13;
    const int h = 11;
    struct shift {
        const char* name;
        int dx;
        int dy;
    };
    // A shift by the full width leaves no source column, as even x = 0 needs column 13. The
    // INT_MIN and INT_MAX rows catch arithmetic that overflows: INT_MIN, for example, has no
    // positive counterpart in int.
    const shift shifts[] = { { "left and down", 3, 2 }, { "right and up", -5, -4 },
        { "by the width", w, 0 }, { "beyond the height", 0, -h - 3 },
        { "most negative", INT_MIN, 1 }, { "largest", 1, INT_MAX } };
    for (int kind = 0; kind < 5; ++kind)
        for (const shift& s : shifts)
            for (const int workers : { 1, 3, 8 })
                QTest::newRow(qPrintable(
                    QString("%1 %2, %3 workers").arg(kind_names[kind], s.name).arg(workers)))
                    << kind << s.dx << s.dy << workers;
}

void tst_image_geometry::translated_matches_its_definition()
{
    QFETCH(int, kind);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, workers);
    set_workers(workers);
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        const int w = 13;
        const int h = 11;
        auto img = random_image<Impl>(w, h, 21);
        // Set so that the checks at the end mean something: a shifted image must come back without
        // the source's metadata and without its JPEG flag.
        img.metadata["Make"] = "Orvantis";
        img.is_jpeg = true;
        const auto moved = img.translated(dx, dy, colour_of<Impl>(0xC3));
        const auto expected = translated_reference(
            bytes_of(img), w, h, bpp_of<Impl>(), dx, dy, colour_bytes<Impl>(0xC3));
        // Names the first mismatch, which makes a failure easier to trace than a bare comparison
        // of two byte vectors.
        const QString difference = first_difference(bytes_of(moved), expected, w, bpp_of<Impl>());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(moved.metadata.empty());
        QVERIFY(!moved.is_jpeg);
    });
}

void tst_image_geometry::translated_by_nothing_is_a_copy()
{
    // A shift of (0, 0) is a special case: unlike a real shift, it keeps the metadata and the
    // format flags along with the pixels.
    auto img = random_image<freeimage>(6, 4, 3);
    img.metadata["Make"] = "Orvantis";
    img.is_tiff = true;
    const auto same = img.translated(0, 0, ov::pixel_argb(0u));
    QCOMPARE(bytes_of(same), bytes_of(img));
    QCOMPARE(same.metadata.at("Make"), std::string("Orvantis"));
    QVERIFY(same.is_tiff);
    // The two images must hold different bitmaps; a copy that shared the source's bitmap would
    // pass the checks above and fail here.
    QVERIFY(same.image.get_bitmap() != img.image.get_bitmap());
}

void tst_image_geometry::translated_freeimage_refuses_other_depths()
{
    ov::image_unified<freeimage> img
        = grey_freeimage(5, 3, grey_bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }));
    image_test::capture err(std::cerr);
    // Written as try and catch rather than QVERIFY_EXCEPTION_THROWN because the message is
    // compared too.
    try {
        (void)img.translated(1, 1, ov::pixel_argb(0u));
        QFAIL("an 8-bit image was translated as 32-bit pixels");
    } catch (const ov::exception& e) {
        QCOMPARE(QString(e.what()), QString("ERROR: only 4 BPP supported"));
    }
}

void tst_image_geometry::scaled_fast_examples_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("to_w");
    QTest::addColumn<int>("to_h");
    // Source column expected at each target column, with rows doing the same vertically; the list
    // lengths are also the expected size. The numbers fit truncate(x * (source / target) + 0.5) +
    // 1, capped at the last index. For 4 on 10, x = 2 gives truncate(1.3) + 1 = 2, and x = 7 gives
    // truncate(3.3) + 1 = 4, capped to 3.
    QTest::addColumn<QVector<int>>("columns");
    QTest::addColumn<QVector<int>>("rows");
    // Kind 1, the rgb class, has no rows here, matching the constexpr condition in the test
    // function.
    for (const int kind : { 0, 2, 3, 4 }) {
        const QByteArray name(kind_names[kind]);
        // To the same size: one pixel to the left and up, the last column and row repeated.
        QTest::newRow(name + " same size")
            << kind << 5 << 4 << 5 << 4 << QVector<int> { 1, 2, 3, 4, 4 }
            << QVector<int> { 1, 2, 3, 3 };
        QTest::newRow(name + " halved")
            << kind << 8 << 6 << 4 << 3 << QVector<int> { 1, 3, 5, 7 } << QVector<int> { 1, 3, 5 };
        QTest::newRow(name + " no size: 10 x 10")
            << kind << 4 << 3 << 0 << -5 << QVector<int> { 1, 1, 2, 2, 3, 3, 3, 3, 3, 3 }
            << QVector<int> { 1, 1, 2, 2, 2, 2, 2, 2, 2, 2 };
    }
    // The three-pixel limit is FreeImage's alone.
    for (const int kind : { 0, 2, 3 })
        QTest::newRow(QByteArray(kind_names[kind]) + " 2 x 100 is scaled")
            << kind << 2 << 100 << 4 << 2 << QVector<int> { 1, 1, 1, 1 } << QVector<int> { 1, 51 };
}

void tst_image_geometry::scaled_fast_examples()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, to_w);
    QFETCH(int, to_h);
    QFETCH(QVector<int>, columns);
    QFETCH(QVector<int>, rows);
    set_workers(3);
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        // with_kind instantiates the lambda for simple3 although no data row selects it, so the
        // body has to be discarded at compile time.
        if constexpr (!std::is_same<Impl, simple3>::value) {
            auto img = random_image<Impl>(w, h, 5);
            img.metadata["Make"] = "Orvantis";
            const auto scaled = img.scaled_fast(to_w, to_h);
            const ov::detail::pixel_view v = ov::detail::view_of(scaled.image);
            QCOMPARE(v.width, columns.size());
            QCOMPARE(v.height, rows.size());
            QVERIFY(scaled.metadata.empty());
            const int n = bpp_of<Impl>();
            const ov::detail::pixel_view s = ov::detail::view_of(img.image);
            // Each target pixel is compared with the source pixel the lists name, over all its
            // channels. The source is random, so a wrong position is very likely to show.
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x)
                    if (std::memcmp(v.at(x, y), s.at(columns[x], rows[y]), std::size_t(n)) != 0)
                        QFAIL(qPrintable(QString("(%1, %2) is not source (%3, %4)")
                                             .arg(x)
                                             .arg(y)
                                             .arg(columns[x])
                                             .arg(rows[y])));
        }
    });
}

void tst_image_geometry::scaled_fast_small_freeimage_is_returned_unchanged()
{
    // Two pixels of width are below FreeImage's three-pixel limit, however tall the image is. The
    // 40 x 40 request is then ignored and the source comes back with its size, pixels and
    // metadata, whereas a scaled image has no metadata.
    auto img = random_image<freeimage>(2, 100, 9);
    img.metadata["Make"] = "Orvantis";
    const auto same = img.scaled_fast(40, 40);
    QCOMPARE(same.image.width(), 2);
    QCOMPARE(same.image.height(), 100);
    QCOMPARE(bytes_of(same), bytes_of(img));
    QCOMPARE(same.metadata.size(), std::size_t(1));
}

void tst_image_geometry::scaled_fast_freeimage_grey_over_padded_rows()
{
    // Source and target rows of odd widths, so both carry padding; the one-byte form samples
    // at truncate(x * (source / target) + 0.5).
    set_workers(3);
    // Each pixel's value is its own index, row * 7 + column, so a value in the result tells
    // exactly which source pixel it came from.
    std::vector<unsigned char> bytes(7 * 5);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    const auto img = grey_freeimage(7, 5, bytes);
    // Narrower and taller at once, so the two directions use different ratios and a mix-up of the
    // axes would show.
    const auto scaled = img.scaled_fast(3, 9);
    QCOMPARE(scaled.image.bytes_per_pixel(), 1);
    QCOMPARE(scaled.image.width(), 3);
    QCOMPARE(scaled.image.height(), 9);
    // 7 / 3 = 2.3333333: columns 0, 2 (2.83), 5 (5.17); 5 / 9 = 0.5555556: rows 0, 1, 1, 2, 2,
    // 3, 3, 4, 4 (4.94).
    const int columns[] = { 0, 2, 5 };
    const int rows[] = { 0, 1, 1, 2, 2, 3, 3, 4, 4 };
    // Target (1, 3), for example, must hold rows[3] * 7 + columns[1] = 2 * 7 + 2 = 16.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(int(scaled.image.data_row(y)[x]), rows[y] * 7 + columns[x]);
}

void tst_image_geometry::scaled_fast_freeimage_refuses_other_depths()
{
    // 24 bits is neither of the two accepted depths, and both scaling calls must refuse it.
    ov::image_unified<freeimage> img;
    img.image.set_bitmap(FreeImage_Allocate(8, 8, 24));
    image_test::capture err(std::cerr);
    QVERIFY_EXCEPTION_THROWN((void)img.scaled_fast(4, 4), ov::exception);
    QVERIFY_EXCEPTION_THROWN(
        (void)img.scaled_and_translated_fast(0, 0, 4, 4, 1.0f, false), ov::exception);
    QVERIFY(err.text().find("ERROR: only 1 and 4 BPP supported") != std::string::npos);
}

void tst_image_geometry::scaled_and_translated_fast_examples_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ox");
    QTest::addColumn<int>("oy");
    QTest::addColumn<int>("to_w");
    QTest::addColumn<int>("to_h");
    // Source pixels per target pixel, so 2 shrinks and 0.5 enlarges. The source position is target
    // * scale + offset, truncated.
    QTest::addColumn<float>("scale");
    // Source (column, row) per target pixel, row by row; -1 for the background.
    QTest::addColumn<QVector<int>>("sources");
    // FreeImage is left out because it behaves differently: without a size it gives 10 x 10
    // instead of 2 x 2. Its own test follows below.
    for (const int kind : { 0, 2, 3 }) {
        const QByteArray name(kind_names[kind]);
        QTest::newRow(name + " no size: the top-left 2 x 2")
            << kind << 0 << 0 << 0 << 0 << 1.0f << QVector<int> { 0, 0, 1, 0, 0, 1, 1, 1 };
        // Columns 0, 2, 4 and rows 0, 2 of the 5 x 4 source.
        QTest::newRow(name + " every second pixel")
            << kind << 0 << 0 << 3 << 2 << 2.0f
            << QVector<int> { 0, 0, 2, 0, 4, 0, 0, 2, 2, 2, 4, 2 };
        QTest::newRow(name + " shifted past the edge: background")
            << kind << 3 << 1 << 3 << 2 << 1.0f
            << QVector<int> { 3, 1, 4, 1, -1, -1, 3, 2, 4, 2, -1, -1 };
        QTest::newRow(name + " an offset beyond the source: all background")
            << kind << 50 << 0 << 2 << 2 << 1.0f << QVector<int> { -1, -1, -1, -1, -1, -1, -1, -1 };
        // -1 lies outside, -0.5 truncates to column 0.
        QTest::newRow(name + " half a pixel before the source")
            << kind << -1 << 0 << 4 << 1 << 0.5f << QVector<int> { -1, -1, 0, 0, 0, 0, 0, 0 };
    }
}

void tst_image_geometry::scaled_and_translated_fast_examples()
{
    QFETCH(int, kind);
    QFETCH(int, ox);
    QFETCH(int, oy);
    QFETCH(int, to_w);
    QFETCH(int, to_h);
    QFETCH(float, scale);
    QFETCH(QVector<int>, sources);
    set_workers(2);
    with_kind(kind, [&](auto t) {
        using Impl = typename decltype(t)::type;
        if constexpr (!std::is_same<Impl, simple3>::value) {
            const auto img = random_image<Impl>(5, 4, 11);
            // The last argument asks for centring, yet the expected sources start at ox and oy:
            // these image classes keep the plain offset whatever the flag says. Only the FreeImage
            // tests below expect centring.
            const auto out = img.scaled_and_translated_fast(ox, oy, to_w, to_h, scale, true);
            const ov::detail::pixel_view v = ov::detail::view_of(out.image);
            const ov::detail::pixel_view s = ov::detail::view_of(img.image);
            // The list holds two entries, column and row, for each target pixel.
            QCOMPARE(v.width * v.height * 2, sources.size());
            const int n = bpp_of<Impl>();
            // The background is zero in all channels, alpha included.
            const std::vector<unsigned char> zero(std::size_t(n), 0);
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    // In a target 3 wide, pixel (1, 1) has its column at index 2 * (3 + 1) = 8 and
                    // its row at index 9.
                    const int i = 2 * (y * v.width + x);
                    const unsigned char* expected
                        = sources[i] < 0 ? zero.data() : s.at(sources[i], sources[i + 1]);
                    QVERIFY2(std::memcmp(v.at(x, y), expected, std::size_t(n)) == 0,
                        qPrintable(QString("pixel (%1, %2)").arg(x).arg(y)));
                }
        }
    });
}

void tst_image_geometry::scaled_and_translated_fast_freeimage()
{
    set_workers(3);
    // No size: 10 x 10, the top-left of a larger source; the line names the call.
    const auto img = random_image<freeimage>(12, 11, 4);
    {
        // The call reports itself on std::cout, so the stream is captured to check the text.
        image_test::capture out(std::cout);
        const auto corner = img.scaled_and_translated_fast(0, 0, 0, -3, 1.0f, false);
        QCOMPARE(corner.image.width(), 10);
        QCOMPARE(corner.image.height(), 10);
        // 40 bytes are the ten 4-byte pixels of a result row; the source rows are two pixels
        // longer.
        for (int y = 0; y < 10; ++y)
            QCOMPARE(std::memcmp(corner.image.data_row(y), img.image.data_row(y), 40), 0);
        // The line contains the full signature, so changing a parameter type of the function means
        // changing this text too.
        QVERIFY(out.text().find("scaled_and_translated_fast(int, int, int, int, float, bool) const")
            != std::string::npos);
        // The size is printed as it was requested, not as the 10 x 10 actually used.
        QVERIFY(out.text().find(" 0x-3 \t") != std::string::npos);
        QVERIFY(out.text().find(" GB/s\n") != std::string::npos);
    }
    // Smaller than 3 x 3: opaque black of the target size.
    image_test::capture out(std::cout);
    const auto black
        = random_image<freeimage>(2, 2, 1).scaled_and_translated_fast(0, 0, 4, 3, 1.0f, false);
    QCOMPARE(black.image.width(), 4);
    QCOMPARE(black.image.height(), 3);
    // Opaque black here differs from the background of a source that is large enough, where pixels
    // outside it are 0 with zero alpha.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(black.image.get(x, y).value(), 0xFF000000u);
    // Grey in, grey out, background 0, padded rows.
    std::vector<unsigned char> bytes(5 * 5);
    // Values start at 100 so that no source pixel can be mistaken for the background 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(100 + i);
    const auto grey
        = grey_freeimage(5, 5, bytes).scaled_and_translated_fast(2, 1, 5, 3, 1.0f, false);
    QCOMPARE(grey.image.bytes_per_pixel(), 1);
    // Target (0, 0) shows source (2, 1), value 100 + 1 * 5 + 2 = 107. Target columns 3 and 4 would
    // need source columns 5 and 6, which do not exist.
    const int expected[3][5]
        = { { 107, 108, 109, 0, 0 }, { 112, 113, 114, 0, 0 }, { 117, 118, 119, 0, 0 } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(int(grey.image.data_row(y)[x]), expected[y][x]);
}

void tst_image_geometry::scaled_and_translated_fast_centres_the_source()
{
    // A 20 x 20 source on a 10 x 10 canvas at scale 1 shows the source's middle: source
    // columns and rows 5 to 14, not the source's corner pushed to the canvas's middle.
    const auto img = random_image<freeimage>(20, 20, 8);
    image_test::capture out(std::cout);
    const auto centred = img.scaled_and_translated_fast(0, 0, 10, 10, 1.0f, true);
    // The offset is 20 / 2 - 10 / 2 = 5 in both directions, hence row y + 5 and a start five
    // 4-byte pixels into the row.
    for (int y = 0; y < 10; ++y)
        QCOMPARE(std::memcmp(centred.image.data_row(y), img.image.data_row(y + 5) + 5 * 4, 40), 0);
    // At scale 2 a 10 x 10 canvas covers the whole 20 x 20 source: offset 10 - 5 * 2 = 0.
    const auto halved = img.scaled_and_translated_fast(0, 0, 10, 10, 2.0f, true);
    // With offset 0, target (3, 4) maps to source (3 * 2, 4 * 2).
    QCOMPARE(halved.image.get(3, 4).value(), img.image.get(6, 8).value());
}

void tst_image_geometry::centring_puts_the_middles_together_data()
{
    QTest::addColumn<int>("source_size");
    QTest::addColumn<int>("target_size");
    QTest::addColumn<float>("scale");
    QTest::newRow("20 on 10, scale 1") << 20 << 10 << 1.0f;
    QTest::newRow("40 on 10, scale 2") << 40 << 10 << 2.0f;
    // The offset is 5 - 20 * 0.5 = -5. Column 8 maps to -1 and is background, column 9 maps to
    // -0.5 and truncates to source column 0, and column 29 is the last one with a source.
    QTest::newRow("10 on 40, scale 0.5") << 10 << 40 << 0.5f;
    // Odd sizes, where the halves are rounded down: 10 - 4 * 1.5 = 4, and the middle column 4 maps
    // to 4 * 1.5 + 4 = 10, which is 21 / 2.
    QTest::newRow("21 on 9, scale 1.5") << 21 << 9 << 1.5f;
    // A canvas larger than the source: the offset is 3 - 15 = -12, so columns 12 to 17 show the
    // source with background around it.
    QTest::newRow("6 on 30, scale 1") << 6 << 30 << 1.0f;
}

// With the centring flag the canvas's middle shows the source's middle, the mapping being
// source = target * scale + offset. The offset is half the source less the scaled half canvas;
// the other way round (half the canvas less the scaled half source) would show, for 40 on 10
// at scale 2, source column 5 * 2 + 5 - 20 * 2 = -25 in the middle: the background.
void tst_image_geometry::centring_puts_the_middles_together()
{
    QFETCH(int, source_size);
    QFETCH(int, target_size);
    QFETCH(float, scale);
    const auto img = random_image<freeimage>(source_size, source_size, 8);
    image_test::capture out(std::cout);
    // The offsets 7 and -3 must have no effect: with the centring flag set, the computed offset
    // replaces them, and the expected values below leave them out.
    const auto centred
        = img.scaled_and_translated_fast(7, -3, target_size, target_size, scale, true);
    const int middle = target_size / 2;
    QCOMPARE(centred.image.get(middle, middle).value(),
        img.image.get(source_size / 2, source_size / 2).value());
    // Every pixel follows the mapping with that offset; those without a source keep the
    // all-zero background.
    const int offset = int(float(source_size / 2) + float(-(target_size / 2)) * scale);
    for (int y = 0; y < target_size; ++y)
        for (int x = 0; x < target_size; ++x) {
            // The conversion truncates towards zero, so a position between -1 and 0 counts as
            // source index 0 and is inside.
            const int sx = int(float(x) * scale + float(offset));
            const int sy = int(float(y) * scale + float(offset));
            const bool inside = sx >= 0 && sx < source_size && sy >= 0 && sy < source_size;
            const std::uint32_t expected = inside ? img.image.get(sx, sy).value() : 0u;
            QCOMPARE(centred.image.get(x, y).value(), expected);
        }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_image_geometry)
#include "tst_image_geometry.moc"
