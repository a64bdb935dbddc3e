/*
 * Checks the FreeImage-backed image class through its pixels, its depth conversions, its colour
 * profile and its error output. The profile shows up in three places, namely the ICC record, the
 * open Little CMS handle and the pair of transforms built from them, and many tests pin down which
 * of the three survive a given call. Slots ending in _data fill a table whose rows the slot of the
 * same name fetches one at a time. Images are built afresh inside each test, so the tests share no
 * image state. Refusals are read from a thrown std::string and reports from captured std::cerr, so
 * message wording is part of what is tested.
 */
#include "image_test_helpers.h"

#include "ov/image/icc_profile_helpers.h"
#include "ov/image/image_freeimage.h"
#include "ov/image/image_unified.h"

#include <QtTest/QtTest>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using image_test::capture;

// QTest::addColumn needs the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside any namespace and before the profile_is_d50 table uses the
// type.
Q_DECLARE_METATYPE(std::vector<unsigned char>)

namespace {

// A 32-bit image whose pixel (x, y) holds x + 256 * y in its low bytes and 0xFF alpha.
ov::image_freeimage numbered_image(int w, int h)
{
    // The third argument gives a 32-bit image, which get() insists on. For sides up to 256 the
    // values are unique, with x in the blue byte and y in the green one: pixel (5, 2) holds
    // 0xFF000205. A swapped row or column therefore shows up.
    ov::image_freeimage img(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.get(x, y) = ov::pixel_argb(0xFF000000u | std::uint32_t(x + 256 * y));
    return img;
}

// The record only borrows the vector's storage, so the vector must outlive every use of the record
// and must not be resized meanwhile. Value initialisation leaves the flags at zero.
FIICCPROFILE record_of(std::vector<unsigned char>& bytes)
{
    FIICCPROFILE record {};
    record.data = bytes.data();
    record.size = long(bytes.size());
    return record;
}

// Copies the bytes out, so the result stays valid after the image replaces its record. A missing
// record and a record without data both come back as an empty vector and cannot be told apart
// here.
std::vector<unsigned char> icc_bytes_of(const ov::image_freeimage& img)
{
    const FIICCPROFILE* record = img.get_icc_profile();
    if (!record || !record->data)
        return {};
    const auto* first = static_cast<const unsigned char*>(record->data);
    return std::vector<unsigned char>(first, first + record->size);
}

// Failed asserts in the image classes throw their message as a std::string, which is returned
// here. An empty result means nothing was thrown; an exception of another type passes through to
// the caller.
std::string assert_text_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::string& text) {
        return text;
    }
    return std::string();
}

} // namespace

// QtTest runs the private slots as test functions in the order declared. A slot with the suffix
// _data is not a test itself but runs before its namesake to supply the rows.
class tst_image_freeimage : public QObject {
    Q_OBJECT

private slots:
    void default_image_is_empty();
    void filled_constructors_data();
    void filled_constructors();
    void get_clamps_into_the_image_data();
    void get_clamps_into_the_image();
    void get_refuses_other_depths();
    void set_bytes_per_pixel_data();
    void set_bytes_per_pixel();
    void convert_to_32_and_64_bits_keep_the_profile();
    void convert_to_8_bits_data();
    void convert_to_8_bits();
    void convert_to_8_bits_of_a_large_image_matches_every_pixel();
    void convert_to_8_bits_leaves_grey_alone_and_refuses_24_bits();
    void icc_record_sets_profile_and_transforms();
    void empty_icc_record_keeps_the_transforms();
    void icc_handle_setter_accepts_its_own_handle();
    void profile_is_d50_data();
    void profile_is_d50();
    void transform_creation_reports_missing_profiles();
    void transform_format_follows_the_depth();
    void dummy_transform_copies_pixels_unchanged();
    void copy_has_its_own_profile_only_with_a_record();
    void self_assignment_keeps_the_image();
    void unified_self_assignment_keeps_the_image();
    void assignment_takes_over_pixels_and_profile();
    void move_leaves_the_source_empty();
    void freeimage_handler_text_data();
    void freeimage_handler_text();
    void library_errors_reach_the_handlers();
};

void tst_image_freeimage::default_image_is_empty()
{
    // With no bitmap behind it, each query still has to answer with zero, null or false, and that
    // includes profile_is_d50().
    ov::image_freeimage img;
    QCOMPARE(img.width(), 0);
    QCOMPARE(img.height(), 0);
    QVERIFY(!img);
    QVERIFY(img.data() == nullptr);
    QCOMPARE(img.size(), std::size_t(0));
    QVERIFY(img.get_icc_profile_transform() == nullptr);
    QVERIFY(img.get_icc_profile_transform_reverse() == nullptr);
    QVERIFY(img.get_icc_profile_handle() == nullptr);
    QVERIFY(!img.profile_is_d50());
}

void tst_image_freeimage::filled_constructors_data()
{
    // The kind column picks the constructor: 0 blank, 1 colour fill, 2 pixel_w, and anything else
    // pixel<1>.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bits");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("blank 32-bit") << 0 << 32 << quint32(0);
    QTest::newRow("argb fill") << 1 << 32 << quint32(0x80FF2010u);
    QTest::newRow("grey pixel_w") << 2 << 8 << quint32(77);
    QTest::newRow("grey pixel<1>") << 3 << 8 << quint32(201);
}

void tst_image_freeimage::filled_constructors()
{
    QFETCH(int, kind);
    QFETCH(int, bits);
    QFETCH(quint32, expected);
    // Odd width: 8-bit rows are padded to 4 bytes and the padding is no pixel.
    const int w = 7, h = 5;
    // For kinds 1 and 2 the expected column is also the fill value. The last branch has 201
    // written in, so its table row must carry the same number.
    ov::image_freeimage img = kind == 0 ? ov::image_freeimage(w, h, true)
        : kind == 1                     ? ov::image_freeimage(w, h, ov::pixel_argb(expected))
        : kind == 2 ? ov::image_freeimage(w, h, ov::pixel_w(std::uint8_t(expected)))
                    : ov::image_freeimage(w, h, ov::pixel<1, unsigned char> { { 201 } });
    QCOMPARE(img.width(), w);
    QCOMPARE(img.height(), h);
    QCOMPARE(img.bytes_per_pixel() * 8, bits);
    QVERIFY(bool(img));
    // size() counts pixel bytes without row padding: 7 * 5 * 4 = 140 for 32 bits, and 35 for 8
    // bits although each 8-bit row takes up 8 bytes.
    QCOMPARE(img.size(), std::size_t(w * h * bits / 8));
    QCOMPARE(img.bytes_per_line() % 4, 0);
    QCOMPARE(img.number_of_bitplanes(), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are reached through data_row(), because stepping by the width alone would run
            // into the padding of the 8-bit rows.
            const quint32 value = bits == 32
                ? reinterpret_cast<const std::uint32_t*>(img.data_row(y))[x]
                : img.data_row(y)[x];
            QCOMPARE(value, expected);
        }
    // The masks fix the layout of a 32-bit word as 0xAARRGGBB, which pixel_argb and the byte-wise
    // tests below depend on.
    if (bits == 32) {
        QCOMPARE(FreeImage_GetRedMask(img.get_bitmap()), 0x00FF0000u);
        QCOMPARE(FreeImage_GetBlueMask(img.get_bitmap()), 0x000000FFu);
    }
}

void tst_image_freeimage::get_clamps_into_the_image_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected_x");
    QTest::addColumn<int>("expected_y");
    QTest::newRow("inside") << 3 << 2 << 3 << 2;
    // On the 8 by 6 image, -5 is raised to column 0 and 9 is lowered to row 5, the last one. Each
    // coordinate is clamped on its own.
    QTest::newRow("left of the image, below the bottom row") << -5 << 9 << 0 << 5;
    QTest::newRow("right of the image, above the top") << 40 << -1 << 7 << 0;
    QTest::newRow("bottom right corner") << 7 << 5 << 7 << 5;
}

void tst_image_freeimage::get_clamps_into_the_image()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected_x);
    QFETCH(int, expected_y);
    const ov::image_freeimage img = numbered_image(8, 6);
    // For the row (-5, 9) the clamped position is (0, 5), so the value read is 0xFF000500.
    QCOMPARE(img.get(x, y).value(), 0xFF000000u | std::uint32_t(expected_x + 256 * expected_y));
    // Row 0 is the first scan line.
    QCOMPARE(reinterpret_cast<const std::uint32_t*>(img.data())[1], 0xFF000001u);
}

void tst_image_freeimage::get_refuses_other_depths()
{
    const ov::image_freeimage grey(4, 4, ov::pixel_w(3));
    // get() hands out a reference to a 4-byte pixel, so on an 8-bit image it has to refuse even a
    // position inside the image.
    const std::string text = assert_text_of([&] { grey.get(0, 0); });
    QVERIFY2(
        QString::fromStdString(text).startsWith("assert \"bpp_==4\" failed at "), text.c_str());
    QVERIFY2(text.find("image_freeimage.cpp:") != std::string::npos, text.c_str());
    // The message ends with the full signature of the function, so renaming get() or changing its
    // parameters or return type changes the expected text.
    QVERIFY2(QString::fromStdString(text).endsWith(
                 " in ov::pixel_argb& ov::image_freeimage::get(int, int) const\n"),
        text.c_str());
    // An image without a bitmap has no pixel to clamp to, so the refusal must cover it too. Only
    // the presence of a message is checked here.
    const ov::image_freeimage empty;
    QVERIFY(!assert_text_of([&] { empty.get(0, 0); }).empty());
}

void tst_image_freeimage::set_bytes_per_pixel_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("bits");
    QTest::newRow("1") << 1 << 8;
    QTest::newRow("2") << 2 << 16;
    QTest::newRow("3") << 3 << 24;
    QTest::newRow("4") << 4 << 32;
    QTest::newRow("6") << 6 << 48;
    QTest::newRow("8") << 8 << 64;
    // Zero in the bits column marks a byte count that is not supported, for which the call must
    // leave the image as it is.
    QTest::newRow("5 changes nothing") << 5 << 0;
    QTest::newRow("0 changes nothing") << 0 << 0;
}

void tst_image_freeimage::set_bytes_per_pixel()
{
    QFETCH(int, n);
    QFETCH(int, bits);
    ov::image_freeimage img(6, 4, ov::pixel_argb(0xFF405060u));
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    img.set_icc_profile(&record);
    // The bitmap's address tells a replaced bitmap from an untouched one. For an unsupported count
    // both the address and the ICC record have to be the same afterwards.
    FIBITMAP* before = img.get_bitmap();
    img.set_bytes_per_pixel(n);
    if (bits == 0) {
        QVERIFY(img.get_bitmap() == before);
        QCOMPARE(icc_bytes_of(img), icc);
        return;
    }
    QCOMPARE(int(FreeImage_GetBPP(img.get_bitmap())), bits);
    QCOMPARE(img.width(), 6);
    QCOMPARE(img.height(), 4);
    // Bare pixels: the profile stays behind.
    QVERIFY(icc_bytes_of(img).empty());
    // The transforms were built for the former depth and are left as they were.
    QVERIFY(img.get_icc_profile_transform() != nullptr);
}

void tst_image_freeimage::convert_to_32_and_64_bits_keep_the_profile()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);

    ov::image_freeimage img(5, 3, ov::pixel_argb(0xFF112233u));
    // The depth is reduced before the profile is set, because set_bytes_per_pixel() drops the ICC
    // record. In the other order there would be no profile left for the conversion to keep.
    img.set_bytes_per_pixel(3);
    img.set_icc_profile(&record);
    img.convert_to_32_bits();
    QCOMPARE(img.bytes_per_pixel(), 4);
    QCOMPARE(icc_bytes_of(img), icc);
    // The 24-bit stage stored no alpha, so the 0xFF here was put back by the conversion to 32
    // bits.
    QCOMPARE(img.get(4, 2).value(), 0xFF112233u);

    // Converting to the depth already present must be a no-op that keeps the same bitmap, so
    // pointers to it stay valid. The same is checked for 64 bits below.
    FIBITMAP* before = img.get_bitmap();
    img.convert_to_32_bits();
    QVERIFY(img.get_bitmap() == before);

    img.convert_to_64_bits();
    QCOMPARE(img.bytes_per_pixel(), 8);
    QCOMPARE(icc_bytes_of(img), icc);
    // 16-bit channels in the order red, green, blue, alpha (FreeImage widens by a shift).
    const auto* wide = reinterpret_cast<const std::uint16_t*>(img.data_row(0));
    // Index 0 is red here, while a 32-bit pixel starts with blue. The shift turns 0x11 into
    // 0x1100, not 0x1111.
    QCOMPARE(int(wide[0]), 0x11 << 8);
    QCOMPARE(int(wide[2]), 0x33 << 8);
    before = img.get_bitmap();
    img.convert_to_64_bits();
    QVERIFY(img.get_bitmap() == before);
}

void tst_image_freeimage::convert_to_8_bits_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QVector<int>>("channels");
    QTest::addColumn<int>("expected");
    // The mean is truncated: 10 + 20 + 31 = 61, and 61 / 3 gives 20.
    QTest::newRow("4 bytes: mean of blue, green, red") << 4 << QVector<int> { 10, 20, 31, 0 } << 20;
    QTest::newRow("4 bytes: alpha plays no part") << 4 << QVector<int> { 255, 255, 255, 7 } << 255;
    // Dividing by 768, which is 3 * 256, averages the three colours and drops the low byte in one
    // step. Full white gives 196605 / 768 = 255, so the result still fits a byte.
    QTest::newRow("8 bytes: full white") << 8 << QVector<int> { 65535, 65535, 65535, 0 } << 255;
    // 1000 + 2000 + 3000 = 6000, and 6000 / 768 truncates to 7. The full alpha of 65535 would show
    // at once if it were counted.
    QTest::newRow("8 bytes: sum over 768") << 8 << QVector<int> { 1000, 2000, 3000, 65535 } << 7;
}

void tst_image_freeimage::convert_to_8_bits()
{
    QFETCH(int, bytes);
    QFETCH(QVector<int>, channels);
    QFETCH(int, expected);
    ov::image_freeimage img(3, 2, true);
    if (bytes == 8)
        img.set_bytes_per_pixel(8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c) {
                // Channels are written in storage order. The index 4 * x + c counts bytes at 32
                // bits and 16-bit units at 64 bits, hence the cast before indexing in the second
                // branch.
                if (bytes == 4)
                    img.data_row(y)[4 * x + c] = static_cast<unsigned char>(channels[c]);
                else
                    reinterpret_cast<std::uint16_t*>(img.data_row(y))[4 * x + c]
                        = static_cast<std::uint16_t>(channels[c]);
            }
    img.convert_to_8_bits();
    QCOMPARE(img.bytes_per_pixel(), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(int(img.data_row(y)[x]), expected);
}

void tst_image_freeimage::convert_to_8_bits_of_a_large_image_matches_every_pixel()
{
    // Large enough to be spread over the workers.
    const int w = 1021, h = 400;
    ov::image_freeimage img(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.get(x, y) = ov::pixel_argb(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y));
    img.convert_to_8_bits();
    QCOMPARE(img.width(), w);
    QCOMPARE(img.height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The casts wrap x and y to a byte as the fill did, while the sum is taken in int and
            // cannot overflow. Pixel (300, 5) has channels 44, 5 and 41, so its mean is 30.
            const int mean = (std::uint8_t(x) + std::uint8_t(y) + std::uint8_t(x ^ y)) / 3;
            // A plain comparison with QFAIL names the position of the first wrong pixel, which
            // QCOMPARE on the values would not.
            if (img.data_row(y)[x] != mean)
                QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
        }
}

void tst_image_freeimage::convert_to_8_bits_leaves_grey_alone_and_refuses_24_bits()
{
    ov::image_freeimage grey(4, 4, ov::pixel_w(9));
    // An 8-bit image is already in the target format, so the bitmap must not be replaced.
    FIBITMAP* before = grey.get_bitmap();
    grey.convert_to_8_bits();
    QVERIFY(grey.get_bitmap() == before);

    ov::image_freeimage rgb(4, 4, true);
    rgb.set_bytes_per_pixel(3);
    const std::string text = assert_text_of([&] { rgb.convert_to_8_bits(); });
    QVERIFY2(QString::fromStdString(text).startsWith("assert \"bpp==4||bpp==8\" failed at "),
        text.c_str());
    // The refusal comes before anything is changed: the image still has its three bytes per pixel.
    QCOMPARE(rgb.bytes_per_pixel(), 3);
}

void tst_image_freeimage::icc_record_sets_profile_and_transforms()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    ov::image_freeimage img(4, 2, ov::pixel_argb(0xFF3C64C8u));
    img.set_icc_profile(&record);
    QVERIFY(img.get_icc_profile_handle() != nullptr);
    QVERIFY(img.get_icc_profile_transform() != nullptr);
    QVERIFY(img.get_icc_profile_transform_reverse() != nullptr);
    QCOMPARE(icc_bytes_of(img), icc);
    QVERIFY(img.profile_is_d50());

    // sRGB to sRGB moves no colour by more than rounding.
    std::vector<std::uint32_t> out(8);
    // All 8 pixels go through in one call. That works because 32-bit rows have no padding, so the
    // two rows of four lie back to back.
    cmsDoTransform(img.get_icc_profile_transform(), img.data(), out.data(), 8);
    for (std::uint32_t v : out) {
        // Alpha is left out of the comparison, since Little CMS does not carry it to a separate
        // output buffer unless told to.
        const ov::pixel_argb p(v);
        QVERIFY(qAbs(int(p.r) - 0x3C) <= 1);
        QVERIFY(qAbs(int(p.g) - 0x64) <= 1);
        QVERIFY(qAbs(int(p.b) - 0xC8) <= 1);
    }

    // Our own record handed back must survive being replaced by itself.
    img.set_icc_profile(img.get_icc_profile());
    QCOMPARE(icc_bytes_of(img), icc);
    QVERIFY(img.get_icc_profile_handle() != nullptr);
}

void tst_image_freeimage::empty_icc_record_keeps_the_transforms()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    ov::image_freeimage img(4, 2, true);
    img.set_icc_profile(&record);
    // Remembered so that the checks below can prove the very same transform is kept, not an equal
    // one built again.
    cmsHTRANSFORM forward = img.get_icc_profile_transform();

    FIICCPROFILE empty {};
    img.set_icc_profile(&empty);
    // An empty record removes the handle and the stored bytes but not the transforms, so a
    // non-null transform is no proof that the image has a profile.
    QVERIFY(img.get_icc_profile_handle() == nullptr);
    QVERIFY(img.get_icc_profile_transform() == forward);
    QVERIFY(icc_bytes_of(img).empty());
    QVERIFY(!img.profile_is_d50());

    // The cast selects the overload taking a record. A bare nullptr would match the overload
    // taking a handle equally well and would not compile.
    img.set_icc_profile(static_cast<FIICCPROFILE*>(nullptr));
    QVERIFY(img.get_icc_profile_transform() == forward);
}

void tst_image_freeimage::icc_handle_setter_accepts_its_own_handle()
{
    ov::image_freeimage img(3, 3, true);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    img.set_icc_profile(static_cast<void*>(srgb));
    // The caller keeps ownership of the handle it passes in and may close it at once, so the image
    // has to hold a handle of its own.
    cmsCloseProfile(srgb);
    QVERIFY(img.get_icc_profile_handle() != nullptr);
    QVERIFY(img.get_icc_profile_transform() != nullptr);
    const std::vector<unsigned char> bytes = icc_bytes_of(img);
    // 128 bytes is the length of an ICC header, the least a serialised profile can have.
    QVERIFY(bytes.size() >= 128);

    // The handle it already holds: serialised before the old one is let go.
    img.set_icc_profile(static_cast<void*>(img.get_icc_profile_handle()));
    QCOMPARE(icc_bytes_of(img), bytes);
    QVERIFY(img.get_icc_profile_handle() != nullptr);

    // A null handle clears both the image's handle and its ICC record.
    img.set_icc_profile(static_cast<void*>(nullptr));
    QVERIFY(img.get_icc_profile_handle() == nullptr);
    QVERIFY(icc_bytes_of(img).empty());
}

void tst_image_freeimage::profile_is_d50_data()
{
    QTest::addColumn<std::vector<unsigned char>>("header");
    QTest::addColumn<bool>("d50");

    const std::vector<unsigned char> srgb = image_test::srgb_profile_bytes();
    QTest::newRow("written by Little CMS: D50") << srgb << true;

    std::vector<unsigned char> d65 = srgb;
    // Bytes 68 to 79 of an ICC header hold the illuminant as X, Y and Z, each a big-endian 15.16
    // fixed-point number. The three writes replace the whole triple.
    image_test::put_be32(d65, 68, std::uint32_t(ov::cmsDoubleTo15Fixed16(0.95047)));
    image_test::put_be32(d65, 72, std::uint32_t(ov::cmsDoubleTo15Fixed16(1.0)));
    image_test::put_be32(d65, 76, std::uint32_t(ov::cmsDoubleTo15Fixed16(1.08883)));
    QTest::newRow("D65 illuminant") << d65 << false;

    std::vector<unsigned char> x_off = srgb;
    // One unit is 1/65536. A difference this small must already be rejected, so the check compares
    // the stored integers exactly and allows no tolerance.
    image_test::put_be32(x_off, 68, std::uint32_t(ov::cmsDoubleTo15Fixed16(0.9642) + 1));
    QTest::newRow("X one unit off") << x_off << false;

    std::vector<unsigned char> z_off = srgb;
    image_test::put_be32(z_off, 76, std::uint32_t(ov::cmsDoubleTo15Fixed16(0.8249) - 1));
    QTest::newRow("Z one unit off") << z_off << false;

    // 72 bytes end right after X, so Y and Z are missing. The answer has to be false without
    // reading beyond the record.
    QTest::newRow("record shorter than the header")
        << std::vector<unsigned char>(srgb.begin(), srgb.begin() + 72) << false;
}

void tst_image_freeimage::profile_is_d50()
{
    QFETCH(std::vector<unsigned char>, header);
    QFETCH(bool, d50);
    ov::image_freeimage img(2, 2, true);
    // A valid profile handle, and then the record under test on the bitmap itself.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    img.set_icc_profile(static_cast<void*>(srgb));
    cmsCloseProfile(srgb);
    // FreeImage copies the bytes into the bitmap's record, while the image goes on holding its
    // sRGB handle. The answer thus has to come from the record, since the handle is the same for
    // every row.
    FreeImage_CreateICCProfile(img.get_bitmap(), header.data(), long(header.size()));
    QCOMPARE(img.profile_is_d50(), d50);
}

void tst_image_freeimage::transform_creation_reports_missing_profiles()
{
    ov::image_freeimage img(2, 2, true);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    img.create_transform(srgb, srgb, 0);
    QVERIFY(img.get_icc_profile_transform() != nullptr);
    {
        // Each block has its own capture, so the text of one case cannot be mistaken for that of
        // the next.
        capture err(std::cerr);
        img.create_transform(nullptr, srgb, 0);
        QCOMPARE(QString::fromStdString(err.text()),
            QString("create_transform from_profile is nullptr. Can't create transform!\n"));
    }
    // The old transforms are gone in any case.
    QVERIFY(img.get_icc_profile_transform() == nullptr);
    QVERIFY(img.get_icc_profile_transform_reverse() == nullptr);
    {
        capture err(std::cerr);
        img.create_transform(srgb, nullptr, 0);
        QCOMPARE(QString::fromStdString(err.text()),
            QString("create_transform to_profile is nullptr. Can't create transform!\n"));
    }
    {
        // Without a profile of its own the image has nothing to transform from.
        capture err(std::cerr);
        // The form with one argument takes the image's own profile as the source and the argument
        // as the target. Here the image has none, so the complaint is about from_profile.
        img.create_transform(srgb);
        QCOMPARE(QString::fromStdString(err.text()),
            QString("create_transform from_profile is nullptr. Can't create transform!\n"));
    }
    {
        // A profile of a colour space these pixel formats cannot feed.
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // The image's pixel formats carry three colour channels in RGB order or its reverse, which
        // match neither Lab nor grey. Creation therefore fails in both directions, and both
        // messages are expected.
        cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), nullptr);
        capture err(std::cerr);
        img.create_transform(lab, grey, 0);
        const std::string text = err.text();
        // A search is used instead of an exact match because Little CMS may report the same
        // failure through its own handler into the same stream.
        QVERIFY2(text.find("create_transform failed to create icc_profile_transform!\n")
                != std::string::npos,
            text.c_str());
        QVERIFY2(text.find("create_transform failed to create icc_profile_transform_reverse!\n")
                != std::string::npos,
            text.c_str());
        cmsCloseProfile(lab);
        cmsCloseProfile(grey);
    }
    // Both creations have just failed, so this call has to cope with there being no transforms to
    // release.
    img.destroy_transforms();
    cmsCloseProfile(srgb);
}

namespace {

// Little CMS marks optimised transforms in their format word.
cmsUInt32Number pixel_format(cmsUInt32Number format)
{
    // Clears the optimisation flag only. Without this, an optimised transform would compare
    // unequal to TYPE_BGRA_8 or TYPE_RGBA_16 although its pixel layout is the same.
    return format & ~cmsUInt32Number(OPTIMIZED_SH(1));
}

} // namespace

void tst_image_freeimage::transform_format_follows_the_depth()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    ov::image_freeimage narrow(2, 2, true);
    narrow.set_icc_profile(static_cast<void*>(srgb));
    QCOMPARE(pixel_format(cmsGetTransformInputFormat(narrow.get_icc_profile_transform())),
        cmsUInt32Number(TYPE_BGRA_8));
    // The image sits on the input side of the forward transform and on the output side of the
    // reverse one, so those are the ends whose format must follow its depth.
    QCOMPARE(pixel_format(cmsGetTransformOutputFormat(narrow.get_icc_profile_transform_reverse())),
        cmsUInt32Number(TYPE_BGRA_8));

    ov::image_freeimage wide(2, 2, true);
    // The depth has to be set before the profile, because transforms are built for the depth at
    // that moment and are not rebuilt when it changes.
    wide.set_bytes_per_pixel(8);
    wide.set_icc_profile(static_cast<void*>(srgb));
    QCOMPARE(pixel_format(cmsGetTransformInputFormat(wide.get_icc_profile_transform())),
        cmsUInt32Number(TYPE_RGBA_16));
    // Rebuilding with an explicit target lets the output side be checked too: it has the image's
    // own 16-bit format.
    wide.create_transform(srgb);
    QCOMPARE(pixel_format(cmsGetTransformOutputFormat(wide.get_icc_profile_transform())),
        cmsUInt32Number(TYPE_RGBA_16));
    cmsCloseProfile(srgb);
}

void tst_image_freeimage::dummy_transform_copies_pixels_unchanged()
{
    ov::image_freeimage img = numbered_image(16, 4);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    img.set_icc_profile(static_cast<void*>(srgb));
    cmsCloseProfile(srgb);
    img.create_dummy_transform();
    QVERIFY(img.get_icc_profile_transform() != nullptr);
    // In place, as the images are transformed: alpha is no colour and stays where it is.
    std::vector<std::uint32_t> pixels(64);
    // 64 pixels of 4 bytes cover the whole 16 by 4 image. The copy is transformed so that the
    // image stays available as the reference.
    std::memcpy(pixels.data(), img.data(), 64 * 4);
    cmsDoTransform(img.get_icc_profile_transform(), pixels.data(), pixels.data(), 64);
    QCOMPARE(std::memcmp(pixels.data(), img.data(), 64 * 4), 0);
    // Runs on the output of the forward pass, which was just shown to equal the source, so a
    // mismatch here can only come from the reverse transform.
    cmsDoTransform(img.get_icc_profile_transform_reverse(), pixels.data(), pixels.data(), 64);
    QCOMPARE(std::memcmp(pixels.data(), img.data(), 64 * 4), 0);
}

void tst_image_freeimage::copy_has_its_own_profile_only_with_a_record()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    ov::image_freeimage source = numbered_image(5, 5);
    source.set_icc_profile(&record);

    ov::image_freeimage copy(source);
    QVERIFY(copy.get_bitmap() != source.get_bitmap());
    QVERIFY(copy.get_icc_profile_handle() != nullptr);
    // Different handles and transforms matter because each image releases its own; sharing them
    // would free them twice.
    QVERIFY(copy.get_icc_profile_handle() != source.get_icc_profile_handle());
    QVERIFY(copy.get_icc_profile_transform() != nullptr);
    QVERIFY(copy.get_icc_profile_transform() != source.get_icc_profile_transform());
    QCOMPARE(icc_bytes_of(copy), icc);
    QCOMPARE(std::memcmp(copy.data(), source.data(), copy.size()), 0);

    // Transforms without a record on the bitmap: the copy has neither.
    FIICCPROFILE empty {};
    // Drops the record but leaves the transforms in place. The copy below then shows that
    // transforms are derived from the record and not taken over from the source's pointers.
    source.set_icc_profile(&empty);
    QVERIFY(source.get_icc_profile_transform() != nullptr);
    ov::image_freeimage bare(source);
    QVERIFY(bare.get_icc_profile_handle() == nullptr);
    QVERIFY(bare.get_icc_profile_transform() == nullptr);
    QVERIFY(bare.get_icc_profile_transform_reverse() == nullptr);

    ov::image_freeimage target(1, 1, true);
    // Carries the profile over to an image of another size, with transforms to match.
    target.copy_impl_details(copy);
    QCOMPARE(icc_bytes_of(target), icc);
    QVERIFY(target.get_icc_profile_transform() != nullptr);

    const ov::image_freeimage empty_image;
    // Copying has to work without a bitmap to clone, and it gives another empty image.
    ov::image_freeimage empty_copy(empty_image);
    QVERIFY(!empty_copy);
}

void tst_image_freeimage::self_assignment_keeps_the_image()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    ov::image_freeimage img = numbered_image(6, 3);
    img.set_icc_profile(&record);
    ov::image_freeimage& same = img;
    // An assignment that released its old bitmap and profile before copying would destroy its own
    // source here.
    img = same;
    QCOMPARE(img.width(), 6);
    QCOMPARE(img.get(5, 2).value(), 0xFF000000u | std::uint32_t(5 + 512));
    QCOMPARE(icc_bytes_of(img), icc);
    QVERIFY(img.get_icc_profile_transform() != nullptr);
    img = std::move(same);
    QCOMPARE(img.get(5, 2).value(), 0xFF000000u | std::uint32_t(5 + 512));
}

void tst_image_freeimage::unified_self_assignment_keeps_the_image()
{
    ov::image_unified<ov::image_freeimage> img(4, 4, true);
    img.metadata["EXIF:Make"] = "Studio";
    img.is_jpeg = true;
    auto& same = img;
    img = same;
    // The wrapper's constructor fills with opaque black, unlike image_freeimage(w, h, true), whose
    // pixels are 0. The metadata and the JPEG flag live beside the image and must survive as well.
    QCOMPARE(img.image.get(3, 3).value(), 0xFF000000u);
    QCOMPARE(img.metadata.at("EXIF:Make"), std::string("Studio"));
    QVERIFY(img.is_jpeg);
}

void tst_image_freeimage::assignment_takes_over_pixels_and_profile()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    ov::image_freeimage source = numbered_image(3, 2);
    source.set_icc_profile(&record);
    // The target starts with another size and an 8-bit depth, so the assignment has to replace the
    // bitmap as a whole. Otherwise get() below would refuse.
    ov::image_freeimage target(9, 9, ov::pixel_w(1));
    target = source;
    QCOMPARE(target.width(), 3);
    QCOMPARE(target.get(2, 1).value(), source.get(2, 1).value());
    QCOMPARE(icc_bytes_of(target), icc);
    QVERIFY(target.get_icc_profile_handle() != source.get_icc_profile_handle());
    QVERIFY(target.get_icc_profile_transform() != nullptr);
}

void tst_image_freeimage::move_leaves_the_source_empty()
{
    std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
    FIICCPROFILE record = record_of(icc);
    ov::image_freeimage source = numbered_image(3, 2);
    source.set_icc_profile(&record);
    // Kept for comparison: a move must hand over this very handle, not open the profile again.
    cmsHPROFILE profile = source.get_icc_profile_handle();
    ov::image_freeimage moved(std::move(source));
    // The source must give everything up, or both objects would release the same resources. It
    // remains a valid empty image that can still be queried.
    QVERIFY(!source);
    QVERIFY(source.get_icc_profile_handle() == nullptr);
    QVERIFY(source.get_icc_profile_transform() == nullptr);
    QVERIFY(moved.get_icc_profile_handle() == profile);

    ov::image_freeimage other(2, 2, true);
    other = std::move(moved);
    QVERIFY(!moved);
    QVERIFY(other.get_icc_profile_handle() == profile);
    QCOMPARE(other.width(), 3);
}

void tst_image_freeimage::freeimage_handler_text_data()
{
    // The format travels as an int, a type Qt already knows, and is cast back in the test. That
    // also allows 999, a number FreeImage has no format for.
    QTest::addColumn<int>("fif");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("PNG") << int(FIF_PNG) << "boom"
                         << "\nFreeImage Error (fif=13, format=PNG Format): 'boom'\n";
    QTest::newRow("unknown format") << int(FIF_UNKNOWN) << "no idea"
                                    << "\nFreeImage Error (fif=-1, format=Unknown Format): "
                                       "'no idea'\n";
    QTest::newRow("number FreeImage does not know")
        << 999 << "x"
        << "\nFreeImage Error (fif=999, format=Unknown Format): 'x'\n";
}

void tst_image_freeimage::freeimage_handler_text()
{
    QFETCH(int, fif);
    QFETCH(QString, message);
    QFETCH(QString, text);
    ov::image_freeimage::init();
    capture err(std::cerr);
    // The handler is called directly, so the text can be checked for any format number. The
    // temporary byte array lives until the call returns, which is long enough for the pointer.
    ov::FreeImageErrorHandler(FREE_IMAGE_FORMAT(fif), message.toUtf8().constData());
    QCOMPARE(QString::fromStdString(err.text()), text);
}

void tst_image_freeimage::library_errors_reach_the_handlers()
{
    ov::image_freeimage img(2, 2, true);
    {
        capture err(std::cerr);
        // The directory does not exist, so opening the file fails inside FreeImage and its message
        // has to arrive through the installed handler.
        const QByteArray path = QDir::temp().absoluteFilePath("missing/dir/out.png").toLocal8Bit();
        QVERIFY(!FreeImage_Save(FIF_PNG, img.get_bitmap(), path.constData()));
        const QString text = QString::fromStdString(err.text());
        QVERIFY2(text.startsWith("\nFreeImage Error (fif=13, format=PNG Format): "
                                 "'FreeImage_Save: failed to open file "),
            qPrintable(text));
    }
    {
        capture err(std::cerr);
        // The rest of the array is zero-filled. At 200 bytes it is longer than an ICC header, so
        // it is turned down for its content and not for its length.
        char junk[200] = "not a profile";
        cmsHPROFILE p = cmsOpenProfileFromMem(junk, sizeof junk);
        QVERIFY(p == nullptr);
        const QString text = QString::fromStdString(err.text());
        // The error number and wording belong to Little CMS, so only the prefix and the closing
        // newline are pinned.
        QVERIFY2(text.startsWith("LCMS2 Error ("), qPrintable(text));
        QVERIFY2(text.endsWith("\n"), qPrintable(text));
    }
    capture err(std::cerr);
    // The code is larger than the greatest signed 32-bit int. Printed as signed it would read
    // -294967296, so this checks that it is treated as unsigned.
    ov::LCMS2ErrorHandler(nullptr, 4000000000u, "text");
    QCOMPARE(QString::fromStdString(err.text()), QString("LCMS2 Error (4000000000): text\n"));
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_image_freeimage)
#include "tst_image_freeimage.moc"
