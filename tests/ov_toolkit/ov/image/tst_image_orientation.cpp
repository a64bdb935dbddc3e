// Orientation correction of every image class, and pictures tagged with each EXIF orientation
// put upright the way ImageMagick's -auto-orient does it.
#include "image_test_helpers.h"
#include "picture_files.h"

#include "ov/image/image_unified.h"
#include "ov/image/raw_file_patterns.h"

#include "zbk/global_storage.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <type_traits>

using picture_files::pixels;

namespace {

using freeimage_image = ov::image_unified<ov::image_freeimage>;
using grey_image = ov::image_unified<ov::image_simple<1, unsigned char>>;
using rgb_image = ov::image_unified<ov::image_simple<3, unsigned char>>;
using argb_image = ov::image_unified<ov::image_simple<4, unsigned char>>;
using cross_image = ov::image_unified<ov::image_crossbreed>;

// A FreeImage picture knows its pixel size only at run time: the tests below hold bitmaps of 1, 4
// and 8 bytes per pixel in the same class. The other classes fix it in their type, so there it is
// a static call.
template <class Impl> int bpp_of(const Impl& image)
{
    if constexpr (std::is_same<Impl, ov::image_freeimage>::value)
        return image.bytes_per_pixel();
    else
        return Impl::bytes_per_pixel();
}

// Byte address of pixel (x, y). The row pointer is cast to bytes before the offset is added, so x
// is scaled by the pixel size alone, whatever type data_row() returns. Rows are looked up one at a
// time, so padding between them does not matter.
template <class Impl> unsigned char* at(Impl& image, int x, int y)
{
    return reinterpret_cast<unsigned char*>(image.data_row(y)) + std::size_t(x) * bpp_of(image);
}

// Every byte of pixel (x, y) set from one label.
template <class Impl> void label(Impl& image, int x, int y, unsigned value)
{
    // Labels are 7 apart and i stays below 7 for the pictures labelled here (at most 4 bytes per
    // pixel), so no byte value is shared by two labels: label 5 on a 4-byte pixel gives 35, 36,
    // 37, 38. A mixed-up channel therefore cannot look like a neighbouring pixel. Labels above 36
    // would wrap in the byte and no longer read back.
    unsigned char* p = at(image, x, y);
    for (int i = 0; i < bpp_of(image); ++i)
        p[i] = static_cast<unsigned char>(value * 7 + i);
}

// Undoes label() from the first byte of the pixel only, where i was 0: 35 / 7 is 5. The other
// bytes are not looked at here; matches_mapping() compares whole pixels.
template <class Impl> unsigned read_label(Impl& image, int x, int y)
{
    return at(image, x, y)[0] / 7u;
}

// The picture's labels, row by row: "ab,cd" for two rows of two.
template <class Impl> QString rows_of(Impl& image)
{
    QString text;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            text += QLatin1Char(',');
        for (int x = 0; x < image.width(); ++x)
            text += QChar('a' + int(read_label(image, x, y)));
    }
    return text;
}

// Labels 0 to 5 run row by row, so rows_of() reads the fresh picture as "abc,def". With unequal
// sides, a turn that forgets to swap width and height shows in the text as well.
template <class Unified> Unified three_by_two()
{
    Unified img(3, 2, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            label(img.image, x, y, unsigned(y * 3 + x));
    return img;
}

// Where a pixel of the result comes from, written out plainly (x, y in the source).
void source_of(int correction, int w, int h, int rx, int ry, int& sx, int& sy)
{
    // Here w and h are the source's size. For 5 to 8 the result is h wide and w high, so rx runs
    // below h and ry below w, which keeps the source position in range. Example for 6 on the 3 by
    // 2 picture: result (0, 0) comes from (2, 0), which is "c", and (1, 0) from (2, 1), which is
    // "f"; the first row is thus "cf".
    switch (correction) {
    case 2:
        sx = w - 1 - rx;
        sy = ry;
        break;
    case 3:
        sx = w - 1 - rx;
        sy = h - 1 - ry;
        break;
    case 4:
        sx = rx;
        sy = h - 1 - ry;
        break;
    case 5:
        sx = ry;
        sy = rx;
        break;
    case 6:
        sx = w - 1 - ry;
        sy = rx;
        break;
    case 7:
        sx = w - 1 - ry;
        sy = h - 1 - rx;
        break;
    case 8:
        sx = ry;
        sy = h - 1 - rx;
        break;
    default:
        sx = rx;
        sy = ry;
        break;
    }
}

// Fills the pixel bytes of each row and leaves any padding after them alone, as matches_mapping()
// never reads it. Width times pixel size counts bytes, so one loop serves every pixel format.
template <class Unified> void fill_random(Unified& img, std::mt19937& random)
{
    for (int y = 0; y < img.image.height(); ++y) {
        unsigned char* row = at(img.image, 0, y);
        for (int i = 0; i < img.image.width() * bpp_of(img.image); ++i)
            row[i] = static_cast<unsigned char>(random());
    }
}

// Every pixel of the corrected picture against the plain mapping.
template <class Unified> bool matches_mapping(Unified& source, Unified& result, int correction)
{
    // source must be a copy taken before the correction, since correct_orientation() changes the
    // picture it is called on. The size is checked first: with the wrong size the loops below
    // would map result positions to places outside the source.
    const int w = source.image.width();
    const int h = source.image.height();
    const bool swapped = correction >= 5 && correction <= 8;
    if (result.image.width() != (swapped ? h : w) || result.image.height() != (swapped ? w : h))
        return false;
    const int bpp = bpp_of(source.image);
    for (int y = 0; y < result.image.height(); ++y)
        for (int x = 0; x < result.image.width(); ++x) {
            int sx = 0, sy = 0;
            source_of(correction, w, h, x, y, sx, sy);
            if (std::memcmp(at(result.image, x, y), at(source.image, sx, sy), std::size_t(bpp))
                != 0)
                return false;
        }
    return true;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and each one with a matching _data slot
// once per row. The temporary directory lives as long as the test object, so files made for one
// row can be used again by later ones.
class tst_image_orientation : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A failed check returns from this helper only, so small_picture() still goes on to the other
    // image classes and their results are reported too.
    template <class Unified> void check_small_case(int correction, const QString& expected)
    {
        Unified img = three_by_two<Unified>();
        // Values set by hand, so that the checks below can tell if the correction rewrites them.
        // The orientation text deliberately has no bearing on the turn: the number passed in
        // decides alone.
        img.metadata["Orientation"] = "Rotate 90 CW";
        img.is_jpeg = true;
        img.correct_orientation(correction);
        QCOMPARE(rows_of(img.image), expected);
        // Only the pixels change.
        QCOMPARE(img.metadata.at("Orientation"), std::string("Rotate 90 CW"));
        QVERIFY(img.is_jpeg && !img.is_tiff && !img.is_raw);
        // The flag tells whether the pixels were really changed: 0, 1 and 9 leave it false.
        QCOMPARE(img.orientation_corrected, correction >= 2 && correction <= 8);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The numbers name the correction to apply, not the EXIF tag. They differ for the quarter
    // turns: a picture tagged 6 ("Rotate 90 CW") needs correction 8, and one tagged 8 needs
    // correction 6. The other values are the same in both.
    void small_picture_data()
    {
        QTest::addColumn<int>("correction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 leaves it") << 1 << "abc,def";
        QTest::newRow("2 mirror horizontal") << 2 << "cba,fed";
        QTest::newRow("3 half turn") << 3 << "fed,cba";
        QTest::newRow("4 mirror vertical") << 4 << "def,abc";
        QTest::newRow("5 transpose") << 5 << "ad,be,cf";
        QTest::newRow("6 quarter turn counter-clockwise") << 6 << "cf,be,ad";
        QTest::newRow("7 transverse") << 7 << "fc,eb,da";
        QTest::newRow("8 quarter turn clockwise") << 8 << "da,eb,fc";
        QTest::newRow("9 leaves it") << 9 << "abc,def";
        QTest::newRow("0 leaves it") << 0 << "abc,def";
    }

    void small_picture()
    {
        QFETCH(int, correction);
        QFETCH(QString, expected);
        check_small_case<freeimage_image>(correction, expected);
        check_small_case<grey_image>(correction, expected);
        check_small_case<rgb_image>(correction, expected);
        check_small_case<argb_image>(correction, expected);
        check_small_case<cross_image>(correction, expected);
    }

    void large_pictures_in_uneven_strips_data()
    {
        QTest::addColumn<int>("correction");
        for (int c = 2; c <= 8; ++c)
            QTest::newRow(qPrintable(QString::number(c))) << c;
    }

    // 203 is 3 * 67 + 2 and 131 is 3 * 43 + 2, so whichever side becomes the height of the result,
    // three strips cannot be equally high. Pixels of 8, 4, 3 and 1 bytes are covered, and the
    // strip borders must show no gap or overlap in any of them.
    void large_pictures_in_uneven_strips()
    {
        QFETCH(int, correction);
        // Sizes that are no multiple of the tiles or of the strip count; three strips.
        zbk::global_storage<std::string, int>::set("custom_core_count", 3);
        // Seeded from the correction, so that a failing row can be repeated with the same pixels.
        std::mt19937 random { unsigned(correction) };
        const int w = 203, h = 131;

        freeimage_image wide;
        wide.image.set_bitmap(FreeImage_AllocateT(FIT_RGBA16, w, h));
        fill_random(wide, random);
        freeimage_image wide_source = wide;
        wide.correct_orientation(correction);
        QCOMPARE(wide.image.bytes_per_pixel(), 8);
        // The pixel size alone would not prove that the format survived, as FreeImage has other
        // types with 8 bytes per pixel.
        QCOMPARE(FreeImage_GetImageType(wide.image.get_bitmap()), FIT_RGBA16);
        QVERIFY(matches_mapping(wide_source, wide, correction));

        freeimage_image narrow(w, h, false);
        fill_random(narrow, random);
        freeimage_image narrow_source = narrow;
        narrow.correct_orientation(correction);
        QVERIFY(matches_mapping(narrow_source, narrow, correction));

        rgb_image rgb(w, h, false);
        fill_random(rgb, random);
        rgb_image rgb_source = rgb;
        rgb.correct_orientation(correction);
        QVERIFY(matches_mapping(rgb_source, rgb, correction));

        grey_image grey(w, h, false);
        fill_random(grey, random);
        grey_image grey_source = grey;
        grey.correct_orientation(correction);
        QVERIFY(matches_mapping(grey_source, grey, correction));

        cross_image cross(w, h, false);
        fill_random(cross, random);
        cross_image cross_source = cross;
        cross.correct_orientation(correction);
        QVERIFY(matches_mapping(cross_source, cross, correction));
        // The count is global to the process, so it is set back for the tests that follow.
        zbk::global_storage<std::string, int>::set(
            "custom_core_count", int(std::thread::hardware_concurrency()));
    }

    // Both sides are odd, so a half turn has a middle row and a middle column that map onto
    // themselves, the places where swapping pixels in pairs is easiest to get wrong. Corrections 8
    // and 6 are opposite quarter turns, and the width of 23 in between shows that the first one
    // really took place.
    void corrections_undo_each_other()
    {
        std::mt19937 random(7);
        argb_image img(37, 23, false);
        fill_random(img, random);
        const argb_image original = img;
        img.correct_orientation(3);
        img.correct_orientation(3);
        // One comparison over 37 * 23 * 4 bytes covers the whole picture, since rows of 4-byte
        // pixels need no padding here.
        QCOMPARE(std::memcmp(img.image.data(), original.image.data(), 37 * 23 * 4), 0);
        img.correct_orientation(8);
        QCOMPARE(img.image.width(), 23);
        img.correct_orientation(6);
        QCOMPARE(img.image.width(), 37);
        QCOMPARE(std::memcmp(img.image.data(), original.image.data(), 37 * 23 * 4), 0);

        // The smallest picture: every mapping sends (0, 0) to itself, so the value must survive
        // all nine calls in a row.
        freeimage_image one(1, 1, false);
        one.image.get(0, 0) = ov::pixel_argb(0x12345678u);
        for (int c = 1; c <= 9; ++c)
            one.correct_orientation(c);
        QCOMPARE(one.image.get(0, 0).value(), 0x12345678u);
    }

    void profile_and_transforms_follow_the_pixels()
    {
        freeimage_image img(4, 3, true);
        std::vector<unsigned char> icc = image_test::srgb_profile_bytes();
        FIICCPROFILE record {};
        // The record only points at the vector's bytes, so icc has to outlive the call that hands
        // the record over; it also serves as the expected value below.
        record.data = icc.data();
        record.size = long(icc.size());
        img.image.set_icc_profile(&record);
        img.correct_orientation(6);
        // A 4 by 3 picture that is now 3 wide has been turned, so the profile checks below apply
        // to the new pixels.
        QCOMPARE(img.image.width(), 3);
        const FIICCPROFILE* kept = img.image.get_icc_profile();
        QVERIFY(kept && kept->size == long(icc.size()));
        // The contents are compared and not the pointers, as the profile may have moved to another
        // bitmap along with the pixels.
        QCOMPARE(std::memcmp(kept->data, icc.data(), icc.size()), 0);
        QVERIFY(img.image.get_icc_profile_handle() != nullptr);
        QVERIFY(img.image.get_icc_profile_transform() != nullptr);
        QVERIFY(img.image.get_icc_profile_transform_reverse() != nullptr);
    }

    void grey_freeimage_turns_and_one_bit_is_refused()
    {
        freeimage_image grey;
        grey.image = ov::image_freeimage(5, 3, ov::pixel_w(9));
        // One byte per pixel, so index 4 is the top right pixel of the 5 by 3 picture. Correction
        // 8 takes result (rx, ry) from (ry, 2 - rx); the mark at (4, 0) therefore lands at (2, 4),
        // the bottom right.
        grey.image.data_row(0)[4] = 200;
        grey.correct_orientation(8);
        QCOMPARE(grey.image.width(), 3);
        QCOMPARE(grey.image.height(), 5);
        QCOMPARE(int(grey.image.data_row(4)[2]), 200);

        freeimage_image bits;
        // Eight of these pixels share a byte, so they cannot be moved as whole bytes. The picture
        // must stay 8 wide, where a quarter turn would make it 4, the flag must stay false, and a
        // message must go to std::cerr. The capture has to exist before the call to catch it.
        bits.image.set_bitmap(FreeImage_Allocate(8, 4, 1));
        image_test::capture err(std::cerr);
        bits.correct_orientation(6);
        QCOMPARE(bits.image.width(), 8);
        QVERIFY(!bits.orientation_corrected);
        QVERIFY(
            err.text().find("does not support pictures of 1 bits per pixel") != std::string::npos);
    }

    void exif_orientations_agree_with_imagemagick_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 1; o <= 8; ++o)
            QTest::newRow(qPrintable(QStringLiteral("Orientation %1").arg(o))) << o;
    }

    void exif_orientations_agree_with_imagemagick()
    {
        QFETCH(int, orientation);
        // A picture that looks different in every orientation: colour blends and a corner mark.
        const QString base = dir.filePath(QStringLiteral("base.jpg"));
        // Made by the first row that needs it and shared by the rest. The blends are smooth and
        // the quality is high, to keep compression noise small beside the differences between
        // orientations.
        if (!QFile::exists(base))
            QVERIFY(picture_files::convert({ QStringLiteral("-size"), QStringLiteral("48x32"),
                QStringLiteral("xc:"), QStringLiteral("-sparse-color"), QStringLiteral("bilinear"),
                QStringLiteral("0,0 red 47,0 lime 0,31 blue 47,31 white"), QStringLiteral("-fill"),
                QStringLiteral("black"), QStringLiteral("-draw"),
                QStringLiteral("rectangle 0,0 7,3"), QStringLiteral("-quality"),
                QStringLiteral("98"), base }));
        const QString path = dir.filePath(QStringLiteral("oriented_%1.jpg").arg(orientation));
        // QFile::copy() does not overwrite, so a leftover file would make it fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(base, path));
        // The # makes ExifTool take the value as the raw tag number instead of a description to
        // look up.
        QVERIFY(
            picture_files::exiftool({ QStringLiteral("-Orientation#=%1").arg(orientation), path }));
        const QString upright = dir.filePath(QStringLiteral("upright_%1.png").arg(orientation));
        QVERIFY(picture_files::convert({ path, QStringLiteral("-auto-orient"), upright }));
        const pixels reference = picture_files::decode(upright);

        freeimage_image loaded(path, false, false, true);
        QCOMPARE(loaded.image.width(), reference.width);
        QCOMPARE(loaded.image.height(), reference.height);
        QCOMPARE(loaded.orientation_corrected, orientation != 1);
        // The largest difference is collected over the whole picture, so a failure reports how far
        // off it was. Two steps are allowed because two JPEG decoders may round differently; a
        // wrong orientation would differ by far more.
        int worst = 0;
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x) {
                const ov::pixel_argb p = loaded.image.get(x, y);
                const std::uint16_t* r = reference.at(x, y);
                worst = std::max({ worst, std::abs(int(p.r) - r[0]), std::abs(int(p.g) - r[1]),
                    std::abs(int(p.b) - r[2]) });
            }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));

        // The Qt-based classes turn JPEG pictures too (Qt's decoder rounds a little otherwise).
        cross_image cross(path, false, false, true);
        QCOMPARE(cross.image.QImage::width(), reference.width);
        // One corner is enough to recognise the turn: the four corners are black (over red), lime,
        // blue and white, and red and blue together tell these apart.
        const QRgb corner = cross.image.pixel(0, 0);
        const std::uint16_t* r = reference.at(0, 0);
        QVERIFY(std::abs(qRed(corner) - r[0]) <= 8 && std::abs(qBlue(corner) - r[2]) <= 8);
    }

    void deep_tiff_with_orientation_turns_whole()
    {
        const QString path = dir.filePath(QStringLiteral("deep_rotated.tif"));
        QVERIFY(picture_files::convert({ QStringLiteral("-size"), QStringLiteral("40x24"),
            QStringLiteral("gradient:red-blue"), QStringLiteral("-depth"), QStringLiteral("16"),
            QStringLiteral("-fill"), QStringLiteral("white"), QStringLiteral("-draw"),
            QStringLiteral("rectangle 0,0 5,3"), path }));
        QVERIFY(picture_files::exiftool({ QStringLiteral("-Orientation#=6"), path }));
        const QString upright = dir.filePath(QStringLiteral("deep_upright.png"));
        QVERIFY(picture_files::convert({ path, QStringLiteral("-auto-orient"), upright }));
        const pixels reference = picture_files::decode(upright);
        // Makes sure the reference really has 16 bits, as otherwise the exact comparison below
        // would mean nothing.
        QCOMPARE(reference.bits, 16);

        freeimage_image loaded(path, false, false, true);
        QCOMPARE(loaded.image.bytes_per_pixel(), 8);
        // 40 by 24 tagged 6 becomes 24 by 40, and must keep its 8 bytes per pixel on the way.
        QCOMPARE(loaded.image.width(), 24);
        QCOMPARE(loaded.image.height(), 40);
        QVERIFY(loaded.orientation_corrected);
        QVERIFY(loaded.image.get_icc_profile_transform() != nullptr);
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x) {
                // The offset counts 16-bit values, four to a pixel: pixel 3 starts 12 values, or
                // 24 bytes, into the row. Only the first 6 bytes, the three colours, are compared.
                // Nothing here is lossy, so they must match exactly.
                const auto* p
                    = reinterpret_cast<const std::uint16_t*>(loaded.image.data_row(y)) + 4 * x;
                QVERIFY(std::memcmp(p, reference.at(x, y), 6) == 0);
            }
    }

    void raw_picture_corrected_while_loading_still_gets_its_gamma()
    {
        // ExifTool writes only what the suffix promises: tag the JPEG, then name it as raw.
        const QString jpeg = dir.filePath(QStringLiteral("IMG_3.jpg"));
        QVERIFY(picture_files::convert({ QStringLiteral("-size"), QStringLiteral("30x20"),
            QStringLiteral("xc:rgb(128,128,128)"), QStringLiteral("-fill"), QStringLiteral("black"),
            QStringLiteral("-draw"), QStringLiteral("rectangle 0,0 4,4"), QStringLiteral("-fill"),
            QStringLiteral("white"), QStringLiteral("-draw"),
            QStringLiteral("rectangle 25,15 29,19"), jpeg }));
        QVERIFY(picture_files::exiftool({ QStringLiteral("-Orientation#=8"), jpeg }));
        const QString path = dir.filePath(QStringLiteral("IMG_3.CR2"));
        QVERIFY(QFile::rename(jpeg, path));
        freeimage_image loaded(path, false, false, true);
        QVERIFY(loaded.is_raw);
        QVERIFY(loaded.orientation_corrected);
        // The text still describes the file as it was tagged, although the pixels are already
        // upright.
        QCOMPARE(loaded.metadata.at("Orientation"), std::string("Rotate 270 CW"));
        QCOMPARE(loaded.image.width(), 20);
        // The black corner (top left) is now bottom left, the white one (bottom right) top
        // right; the grey has its display gamma.
        QVERIFY(int(loaded.image.get(1, 28).g) < 30);
        QCOMPARE(int(loaded.image.get(17, 2).g), 255);
        // 255 * (128 / 255) ^ (1 / 2.2) is about 186. Without the gamma the grey would still be
        // near 128, and with it applied twice it would be well above 186.
        QVERIFY(std::abs(int(loaded.image.get(10, 15).g) - 186) <= 1);
    }

    // The texts are ExifTool's descriptions of the tag. "Rotate 90 CW" names the turn that puts
    // the picture upright, which is correction 8, clockwise, and "Rotate 270 CW" is the
    // counter-clockwise 6. A normal, unknown or empty text gives 0, which correct_orientation()
    // answers by leaving the picture alone.
    void orientation_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("correction");
        QTest::newRow("normal") << "Horizontal (normal)" << 0;
        QTest::newRow("mirror horizontal") << "Mirror horizontal" << 2;
        QTest::newRow("rotate 180") << "Rotate 180" << 3;
        QTest::newRow("mirror vertical") << "Mirror vertical" << 4;
        QTest::newRow("mirror and 270") << "Mirror horizontal and rotate 270 CW" << 5;
        QTest::newRow("rotate 90") << "Rotate 90 CW" << 8;
        QTest::newRow("mirror and 90") << "Mirror horizontal and rotate 90 CW" << 7;
        QTest::newRow("rotate 270") << "Rotate 270 CW" << 6;
        QTest::newRow("unknown") << "Unknown (0)" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void orientation_texts()
    {
        QFETCH(QString, text);
        QFETCH(int, correction);
        QCOMPARE(ov::orientation_correction_for(text.toStdString()), correction);
    }
};

QTEST_MAIN(tst_image_orientation)
#include "tst_image_orientation.moc"
