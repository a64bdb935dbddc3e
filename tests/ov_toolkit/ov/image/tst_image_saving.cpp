// Saving of every image class; the files are read back with ImageMagick's identify, ExifTool
// and FreeImage itself.
#include "image_test_helpers.h"
#include "picture_files.h"

#include "ov/exiftool/exiftool.h"
#include "ov/image/image_unified.h"
#include "ov/image/monitor_profile_helper.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <png.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using image_test::capture;
using picture_files::pixels;

namespace {

using freeimage_image = ov::image_unified<ov::image_freeimage>;
using grey_image = ov::image_unified<ov::image_simple<1, unsigned char>>;
using rgb_image = ov::image_unified<ov::image_simple<3, unsigned char>>;
using argb_image = ov::image_unified<ov::image_simple<4, unsigned char>>;
using cross_image = ov::image_unified<ov::image_crossbreed>;

// 40 x 30, the top row red and everything else blue, so a picture written upside down shows.
freeimage_image red_top(bool with_profile = true)
{
    freeimage_image img(40, 30, true);
    // Colours are ARGB words with full alpha: 0xFFFF0000 is opaque red, 0xFF0000FF opaque blue.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            img.image.get(x, y) = ov::pixel_argb(y == 0 ? 0xFFFF0000u : 0xFF0000FFu);
    if (with_profile) {
        // The handle is opened and closed here; callers get nothing but the image and have no
        // profile to release.
        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        img.image.set_icc_profile(static_cast<void*>(wide));
        cmsCloseProfile(wide);
    }
    return img;
}

// The zlib compression level class (0 fastest ... 3 best) of a PNG's first IDAT chunk.
int png_zlib_level(const QByteArray& png)
{
    // The first chunk starts after the 8-byte PNG signature.
    int at = 8;
    while (at + 8 <= png.size()) {
        // The length is big-endian. Each byte goes through quint8 first, as a plain char of 0x80
        // or more may be negative and would spread its sign over the upper bits.
        const quint32 length = (quint32(quint8(png[at])) << 24)
            | (quint32(quint8(png[at + 1])) << 16) | (quint32(quint8(png[at + 2])) << 8)
            | quint32(quint8(png[at + 3]));
        // Chunk data starts at offset 8 with the two zlib header bytes; the top two bits of the
        // second are the level class. A header of 78 9C gives 0x9C >> 6 = 2.
        if (png.mid(at + 4, 4) == "IDAT")
            return quint8(png[at + 9]) >> 6;
        // Length, type and checksum take 4 bytes each. The 13-byte IHDR at offset 8 is thus
        // followed by the next chunk at 33.
        at += 12 + int(length);
    }
    // No IDAT found. No expected class is negative, so the comparison in the caller fails.
    return -1;
}

// The names of a PNG's chunks in file order.
QStringList png_chunks(const QByteArray& png)
{
    QStringList names;
    int at = 8;
    // An empty chunk is 12 bytes long, so the closing IEND still gets in and the walk then stops
    // at the end of the data.
    while (at + 12 <= png.size()) {
        const quint32 length = (quint32(quint8(png[at])) << 24)
            | (quint32(quint8(png[at + 1])) << 16) | (quint32(quint8(png[at + 2])) << 8)
            | quint32(quint8(png[at + 3]));
        names << QString::fromLatin1(png.mid(at + 4, 4));
        at += 12 + int(length);
    }
    return names;
}

// Handed to libpng twice, as the error pointer and as the read pointer, because its callbacks are
// plain functions that cannot capture anything. The position moves forward with each read, and a
// later message replaces an earlier one.
struct png_reader {
    QByteArray bytes;
    int at = 0;
    QString error;
};

// libpng's strict reading: every chunk, the pixels too, with the benign errors (a second iCCP
// chunk among them) taken as errors. Returns the profile; `error` says what libpng refused.
QByteArray strict_png_profile(const QString& path, QString& error)
{
    png_reader reader;
    reader.bytes = picture_files::read_file(path);
    // Too short even for the signature: the profile comes back empty and `error` is left as the
    // caller had it.
    if (reader.bytes.size() < 8)
        return QByteArray();
    // The version string lets libpng refuse to work with a library that does not match the header
    // this was compiled with.
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, &reader,
        [](png_structp p, png_const_charp message) {
            static_cast<png_reader*>(png_get_error_ptr(p))->error = QString::fromLatin1(message);
            // libpng does not expect its error callback to return, so control jumps back to the
            // setjmp below.
            png_longjmp(p, 1);
        },
        [](png_structp p, png_const_charp message) {
            // A warning does return and reading goes on, but the text stays in `error`, so a test
            // that wants it empty fails on warnings too.
            static_cast<png_reader*>(png_get_error_ptr(p))->error
                = QStringLiteral("warning: ") + QString::fromLatin1(message);
        });
    png_infop info = png_create_info_struct(png);
    QByteArray profile;
    // Declared before setjmp, so that a jump back to it skips none of their destructors.
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    // Zero on the first pass; the branch is entered when the error callback jumps here from any
    // libpng call below. The message is copied out before the reader goes out of scope.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = reader.error;
        return QByteArray();
    }
    // Has to precede png_read_info, which already parses the iCCP chunk.
    png_set_benign_errors(png, 0);
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t length) {
        auto* r = static_cast<png_reader*>(png_get_io_ptr(p));
        // Checked before the copy, so a truncated file ends in a libpng error instead of a read
        // past the buffer. png_error does not return.
        if (r->at + int(length) > r->bytes.size())
            png_error(p, "the data ends early");
        std::memcpy(out, r->bytes.constData() + r->at, length);
        r->at += int(length);
    });
    // Reads the chunks up to the pixel data, so profile and size are known from here on.
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    // The data pointer belongs to libpng's info struct; the QByteArray copies the bytes before
    // that struct is destroyed.
    if (png_get_iCCP(png, info, &name, &compression, &data, &length))
        profile = QByteArray(reinterpret_cast<const char*>(data), int(length));
    const png_size_t row_bytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Sized once, before the row pointers are taken, because a later resize could move the block
    // and leave them dangling.
    pixels.resize(row_bytes * height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(pixels.data() + y * row_bytes);
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels up to IEND, so a faulty chunk near the end of the file is
    // reported too.
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    // Not necessarily empty on success, as a warning may have been noted on the way.
    error = reader.error;
    return profile;
}

// The Hidden flag brings in names that start with a dot, which a plain listing would leave out.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp"));
}

} // namespace

// The tests share one temporary folder and mostly follow one pattern: save under a new name, then
// judge the file with readers other than the writer. Of the flags after the quality, the second
// copies the loaded metadata, the third resets the orientation tag, and the last leaves out
// metadata altogether, even when copying is asked for.
class tst_image_saving : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Goes up across all tests and rows, so no two calls of fresh() give the same name.
    int count = 0;

    // Makes up a path without creating a file: if the third call asks for "png", it gets
    // saved_3.png in the temporary folder.
    QString fresh(const QString& suffix)
    {
        return dir.filePath(QStringLiteral("saved_%1.%2").arg(++count).arg(suffix));
    }

private slots:
    // If this fails, Qt Test runs none of the tests, which would otherwise write to an invalid
    // folder.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Runs after each test and each data row, the failing saves included: whatever the outcome, a
    // save has to take its temporary file away.
    void cleanup() { QCOMPARE(leftovers(dir.path()), QStringList()); }

    void rgba_to_jpeg()
    {
        const freeimage_image img = red_top();
        const QString path = fresh(QStringLiteral("jpg"));
        QVERIFY(img.save(path, std::string(), -1, false, false, false, false));
        // Format, size, bits per channel, channels and quality in one line; quality -1 with a JPEG
        // means 100.
        QCOMPARE(picture_files::identify(path, QStringLiteral("%m %wx%h %z %[channels] %Q")),
            QStringLiteral("JPEG 40x30 8 srgb 100"));
        // Equal factors for all three components mean colour is kept at full resolution. With
        // halved colour, the single red row would blend with the blue one below it.
        QCOMPARE(picture_files::identify(path, QStringLiteral("%[jpeg:sampling-factor]")),
            QStringLiteral("1x1,1x1,1x1"));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ProfileDescription")),
            QStringLiteral("Test wide gamut"));
        const pixels back = picture_files::decode(path);
        // JPEG is lossy, so limits are used in place of exact values. Row 0 must be mostly red and
        // row 15 mostly blue; a picture written upside down would be blue at the top.
        QVERIFY(back.at(20, 0)[0] > 200 && back.at(20, 0)[2] < 50);
        QVERIFY(back.at(20, 15)[2] > 200 && back.at(20, 15)[0] < 50);
        // The bitmap is upright again after the call.
        QCOMPARE(img.image.get(5, 0).value(), 0xFFFF0000u);
    }

    // Only -1 asks for the best. Zero and other negative numbers fall back to 75, and numbers
    // above 100 are cut to 100.
    void jpeg_quality_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("written");
        QTest::newRow("writer's best") << -1 << 100;
        QTest::newRow("55") << 55 << 55;
        QTest::newRow("0: FreeImage's default") << 0 << 75;
        QTest::newRow("above 100") << 250 << 100;
        QTest::newRow("other negative: default") << -7 << 75;
    }

    void jpeg_quality()
    {
        QFETCH(int, quality);
        QFETCH(int, written);
        const QString path = fresh(QStringLiteral("jpg"));
        QVERIFY(red_top(false).save(path, std::string(), quality, false, false, false, true));
        QCOMPARE(picture_files::identify(path, QStringLiteral("%Q")).toInt(), written);
    }

    // Apart from -1, the level is a tenth of the quality, cut to 0 to 9: 55 gives 5, 150 gives 9
    // and -7 gives 0. The zlib header holds only a class: 0 for levels 0 and 1, 1 for 2 to 5, 2
    // for 6, 3 for 7 to 9. Levels 0 and 1 therefore look alike there, and the stored column tells
    // them apart.
    void png_compression_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("zlib_level");
        QTest::addColumn<bool>("stored");
        QTest::newRow("writer's best: level 1") << -1 << 0 << false;
        QTest::newRow("55: level 5") << 55 << 1 << false;
        QTest::newRow("65: level 6") << 65 << 2 << false;
        QTest::newRow("150: level 9") << 150 << 3 << false;
        QTest::newRow("5: no compression") << 5 << 0 << true;
        QTest::newRow("-7: no compression") << -7 << 0 << true;
    }

    void png_compression()
    {
        QFETCH(int, quality);
        QFETCH(int, zlib_level);
        QFETCH(bool, stored);
        // A flat picture: compressed it is tiny, stored it keeps every byte.
        freeimage_image img(200, 100, true);
        const QString path = fresh(QStringLiteral("png"));
        QVERIFY(img.save(path, std::string(), quality, false, false, false, true));
        const QByteArray png = picture_files::read_file(path);
        // Checks the class from the header; the size check that follows separates no compression
        // from level 1, with 60000 bytes of pixels as the limit.
        QCOMPARE(png_zlib_level(png), zlib_level);
        // Opaque, so written as RGB: three bytes a pixel when stored.
        QCOMPARE(png.size() > 200 * 100 * 3, stored);
    }

    // The second column is the compression name that identify prints for the format.
    void png_and_tiff_keep_the_profile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("compression");
        QTest::newRow("png") << "png"
                             << "Zip";
        QTest::newRow("tiff") << "tif"
                              << "LZW";
    }

    void png_and_tiff_keep_the_profile()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, compression);
        const freeimage_image img = red_top();
        const QString path = fresh(suffix);
        // Quality 5 means an uncompressed level for PNG, yet identify still says Zip, since stored
        // data sits in a zlib stream as well.
        QVERIFY(img.save(path, std::string(), 5, false, false, false, false));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ProfileDescription")),
            QStringLiteral("Test wide gamut"));
        QCOMPARE(picture_files::identify(path, QStringLiteral("%C")), compression);
        // Lossless: the stored pixels are ours, top row on top.
        const pixels back = picture_files::decode(path);
        // Exact values are possible here. Index 0 is red and index 2 blue, so column 3 has to
        // change from red in row 0 to blue in row 1.
        QCOMPARE(int(back.at(3, 0)[0]), 255);
        QCOMPARE(int(back.at(3, 1)[2]), 255);
        QCOMPARE(int(back.at(3, 1)[0]), 0);
    }

    // One iCCP chunk (PNG allows no more), read back by libpng and by our own loader.
    void png_holds_one_profile_and_loads_with_it_data()
    {
        // Four channels of one or two bytes each, hence 4 or 8.
        QTest::addColumn<int>("bytes_per_pixel");
        QTest::newRow("8 bits per channel") << 4;
        QTest::newRow("16 bits per channel") << 8;
    }

    void png_holds_one_profile_and_loads_with_it()
    {
        QFETCH(int, bytes_per_pixel);
        freeimage_image img = red_top();
        // Widened before saving, so that the writer itself has to deal with 16-bit channels and a
        // profile together.
        if (bytes_per_pixel == 8)
            img.image.convert_to_64_bits();
        const QString path = fresh(QStringLiteral("png"));
        QVERIFY(img.save(path, std::string(), -1, false, false, false, false));

        const QStringList chunks = png_chunks(picture_files::read_file(path));
        // Counted in the raw bytes, independent of how a reader treats a second profile chunk.
        QCOMPARE(chunks.count(QStringLiteral("iCCP")), 1);
        QString error;
        const QByteArray profile = strict_png_profile(path, error);
        // Checked before the profile, so that a refused file shows libpng's own message instead of
        // two unequal byte arrays.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        // Little CMS stamps a profile with the second it was made (header bytes 24 to 35): the
        // picture's profile and this one may be a second apart.
        const auto undated = [](QByteArray bytes) {
            // Shorter data is passed on unchanged, and the comparison then fails on its own.
            if (bytes.size() >= 36)
                bytes.replace(24, 12, QByteArray(12, '\0'));
            return bytes;
        };
        // Apart from those 12 bytes the whole profile has to match, not just its description.
        QCOMPARE(undated(profile), undated(picture_files::profile_bytes(wide)));
        cmsCloseProfile(wide);

        ov::image_unified<ov::image_freeimage> back;
        {
            capture out(std::cout);
            QVERIFY(back.load(path, false, false, true));
        }
        QCOMPARE(ov::monitor_profile_helper::get_profile_description(
                     back.image.get_icc_profile_handle()),
            QStringLiteral("Test wide gamut"));
        // The loader has to give back four channels at the saved depth: 4 bytes a pixel for 8
        // bits, 8 for 16.
        QCOMPARE(back.image.bytes_per_pixel(), bytes_per_pixel);
    }

    // The depth column is text because it is compared directly with what identify prints.
    void sixteen_bits_where_the_format_holds_them_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("depth");
        QTest::newRow("tiff keeps 16 bits") << "tif"
                                            << "16";
        QTest::newRow("png keeps 16 bits") << "png"
                                           << "16";
        QTest::newRow("jpeg takes 8") << "jpg"
                                      << "8";
    }

    void sixteen_bits_where_the_format_holds_them()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, depth);
        freeimage_image img;
        // Eight by six pixels of four 16-bit channels, allocated by FreeImage directly.
        img.image.set_bitmap(FreeImage_AllocateT(FIT_RGBA16, 8, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // data_row is addressed in 16-bit units here, four to a pixel, so pixel x starts
                // at element 4 * x.
                auto* p = reinterpret_cast<std::uint16_t*>(img.image.data_row(y)) + 4 * x;
                // The two bytes differ on purpose: reduced to 8 bits and widened again, 0x1234
                // would come back as 0x1212. Being in row 0 only, it also shows which way up the
                // file is.
                p[0] = y == 0 ? 0x1234 : 0;
                p[1] = 0x8080;
                p[2] = 0;
                // Full alpha, so the picture is opaque.
                p[3] = 0xFFFF;
            }
        const QString path = fresh(suffix);
        QVERIFY(img.save(path, std::string(), -1, false, false, false, true));
        QCOMPARE(picture_files::identify(path, QStringLiteral("%z")), depth);
        // The JPEG row ends with the depth check; its lossy 8-bit values could not match exactly.
        if (depth == QLatin1String("16")) {
            const pixels back = picture_files::decode(path);
            QCOMPARE(int(back.at(2, 0)[0]), 0x1234);
            QCOMPARE(int(back.at(2, 3)[0]), 0);
        }
    }

    // The first three columns are inputs, the others what the saved file must show. An empty text
    // stands for a missing tag, and size is width then height, so 30 40 means the pixels were
    // turned.
    void metadata_and_orientation_data()
    {
        QTest::addColumn<bool>("fix_orientation");
        QTest::addColumn<bool>("copy_metadata");
        QTest::addColumn<bool>("reset_orientation");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("size");

        // The pixels are already upright, so keeping tag 6 would make a viewer turn them a second
        // time; it has to become 1.
        QTest::newRow("turned while loading: tag reset") << true << true << false << "1"
                                                         << "Tessa"
                                                         << "30 40";
        // Nothing was turned, so the pixels still need tag 6 to be shown properly.
        QTest::newRow("as stored: tag kept") << false << true << false << "6"
                                             << "Tessa"
                                             << "40 30";
        QTest::newRow("reset asked for") << false << true << true << "1"
                                         << "Tessa"
                                         << "40 30";
        // Even without copying, a turned picture gets an orientation of 1, while the artist is
        // dropped.
        QTest::newRow("turned, nothing copied") << true << false << false << "1"
                                                << ""
                                                << "30 40";
        // The orientation is missing here, yet the size tags are still written.
        QTest::newRow("nothing copied, nothing turned") << false << false << false << ""
                                                        << ""
                                                        << "40 30";
    }

    void metadata_and_orientation()
    {
        QFETCH(bool, fix_orientation);
        QFETCH(bool, copy_metadata);
        QFETCH(bool, reset_orientation);
        QFETCH(QString, orientation);
        QFETCH(QString, artist);
        QFETCH(QString, size);

        // A camera-like picture: 40 x 30 stored, to be shown turned a quarter clockwise.
        const QString source = fresh(QStringLiteral("jpg"));
        // Saved without metadata, so the only orientation and artist in the source are those
        // ExifTool adds next.
        QVERIFY(red_top(false).save(source, std::string(), 90, false, false, false, true));
        // The # makes ExifTool take 6 as the raw number, not as a description to look up.
        // Orientation 6 asks the viewer for a quarter turn clockwise.
        QVERIFY(picture_files::exiftool(
            { QStringLiteral("-Orientation#=6"), QStringLiteral("-Artist=Tessa"), source }));

        const freeimage_image loaded(source, false, false, fix_orientation);
        // The flag has to say whether pixels were really turned, since the tag written on saving
        // is expected to follow it.
        QCOMPARE(loaded.orientation_corrected, fix_orientation);
        const QString path = fresh(QStringLiteral("jpg"));
        QVERIFY(
            loaded.save(path, std::string(), -1, false, copy_metadata, reset_orientation, false));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("Orientation")), orientation);
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("Artist")), artist);
        // The size tags are joined as "width height" to match the size column. They have to
        // describe the saved pixels, not the camera's 40 x 30, and the identify check below
        // confirms those pixels.
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ExifImageWidth"))
                + QLatin1Char(' ')
                + picture_files::exif_value(path, QStringLiteral("ExifImageHeight")),
            size);
        QCOMPARE(picture_files::identify(path, QStringLiteral("%w %h")), size);
        // ExifTool by default keeps the previous file under this suffix; a save must not leave it
        // behind.
        QVERIFY(!QFile::exists(path + QStringLiteral("_original")));
    }

    // One bad entry must not cost the others: the name with a space and the value with a line
    // break are each refused with a warning, and the save still succeeds.
    void odd_tag_is_left_out_and_the_rest_written()
    {
        freeimage_image img = red_top(false);
        img.metadata["Artist"] = "Tessa";
        img.metadata["Bad Name"] = "x";
        img.metadata["Copyright"] = "two\nlines";
        const QString path = fresh(QStringLiteral("jpg"));
        // Expected messages have to be announced before the save that prints them. Qt Test also
        // fails the test if one of them never appears.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("refused the tag name")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("refused the value of Copyright")));
        QVERIFY(img.save(path, std::string(), -1, false, true, false, false));
        QCOMPARE(
            picture_files::exif_value(path, QStringLiteral("Artist")), QStringLiteral("Tessa"));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ExifImageWidth")),
            QStringLiteral("40"));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("Copyright")), QString());
    }

    void no_metadata_still_removes_the_stale_backup()
    {
        const QString path = fresh(QStringLiteral("jpg"));
        // Planted before the save, because with metadata turned off nothing in this test would
        // create such a file.
        QVERIFY(picture_files::write_file(path + QStringLiteral("_original"), "stale"));
        // Copying and resetting are both asked for, but the last flag wins, so even the size tag
        // is missing afterwards.
        QVERIFY(red_top(false).save(path, std::string(), -1, false, true, true, true));
        QVERIFY(!QFile::exists(path + QStringLiteral("_original")));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ExifImageWidth")), QString());
    }

    void formats_exiftool_cannot_write_are_saved_without_metadata()
    {
        const QString path = fresh(QStringLiteral("bmp"));
        std::string printed;
        {
            // The text is taken inside the block, while the capture still exists; the checks run
            // after it has ended.
            capture out(std::cout);
            QVERIFY(red_top(false).save(path, std::string(), -1, false, true, true, false));
            printed = out.text();
        }
        // A part of the answer is enough, as ImageMagick may add a version to the name, such as
        // BMP3.
        QVERIFY(
            picture_files::identify(path, QStringLiteral("%m %w")).contains(QStringLiteral("BMP")));
        QCOMPARE(picture_files::identify(path, QStringLiteral("%w")), QStringLiteral("40"));
        QVERIFY(printed.find("ExifTool cannot write metadata into this kind of file")
            != std::string::npos);
    }

    void format_name_differs_from_the_suffix()
    {
        // Qt's writer follows the format name: a PNG under a .jpg name, with its metadata.
        const QString path = fresh(QStringLiteral("jpg"));
        argb_image img(10, 8, true);
        // Sets all four channels of each pixel to 0x7F, alpha included.
        std::memset(img.image.data(), 0x7F, 10 * 8 * 4);
        img.metadata["Copyright"] = "studio";
        // The two names disagree, so identify shows which one the writer followed, and the tags
        // show that ExifTool coped with the mismatch.
        QVERIFY(img.save(path, "PNG", -1, false, true, false, false));
        QCOMPARE(picture_files::identify(path, QStringLiteral("%m %w")), QStringLiteral("PNG 10"));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ExifImageWidth")),
            QStringLiteral("10"));
        QCOMPARE(
            picture_files::exif_value(path, QStringLiteral("Copyright")), QStringLiteral("studio"));
        QVERIFY(!QFile::exists(path + QStringLiteral("_original")));

        // A format ExifTool cannot write: the pixels without metadata.
        const QString bmp_path = fresh(QStringLiteral("png"));
        QVERIFY(img.save(bmp_path, "BMP", -1, false, true, false, false));
        // Only the start is compared, since the name may carry a version number.
        QVERIFY(picture_files::identify(bmp_path, QStringLiteral("%m")).startsWith("BMP"));

        // FreeImage goes by the name.
        QVERIFY(red_top(false).save(path, "PNG", -1, false, false, false, false));
        // The same path and format name as the first save, but now the suffix decides and the PNG
        // is replaced by a JPEG of 40 pixels width. The metadata step still adds the size tag.
        QCOMPARE(picture_files::identify(path, QStringLiteral("%m %w")), QStringLiteral("JPEG 40"));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ExifImageWidth")),
            QStringLiteral("40"));
    }

    void failed_metadata_leaves_the_old_file_in_place()
    {
        const QString path = fresh(QStringLiteral("jpg"));
        // Placeholder text instead of a picture: any write to the target, even a partial one,
        // would change it.
        QVERIFY(picture_files::write_file(path, "the good file"));
        argb_image img(10, 8, true);
        std::memset(img.image.data(), 0x7F, 10 * 8 * 4);
        // ExifTool goes away and cannot be started again.
        QVERIFY(img.save(fresh(QStringLiteral("jpg")), "JPG", -1, false, false, false, false));
        // The save above wrote metadata through ExifTool, so there is a running process to end.
        const std::shared_ptr<ov::exiftool> bridge = ov::exiftool::instance();
        const qint64 pid = bridge->process_id();
        QVERIFY(pid > 0);
        // Killing the process is half of it: a bridge that notices could start a new one, which
        // the setting changed next prevents.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QSettings().setValue(QLatin1String(ov::exiftool::script_path_key),
            dir.filePath(QStringLiteral("no/such/exiftool")));
        {
            capture err(std::cerr);
            capture out(std::cout);
            // Neither copying nor resetting is asked for, but the size tags are still due, so the
            // save needs ExifTool and has to report failure.
            QVERIFY(!img.save(path, "JPG", -1, false, false, false, false));
            QVERIFY(err.text().find("ExifTool could not write its metadata") != std::string::npos);
        }
        // The target is replaced only once the metadata has succeeded; until then the old bytes
        // stay as they were.
        QCOMPARE(picture_files::read_file(path), QByteArray("the good file"));

        // With ExifTool back the same save goes through.
        QSettings().remove(QLatin1String(ov::exiftool::script_path_key));
        // Same arguments as the failed call, so the earlier failure left nothing behind that
        // blocks a later save.
        QVERIFY(img.save(path, "JPG", -1, false, false, false, false));
        QCOMPARE(picture_files::identify(path, QStringLiteral("%m %w")), QStringLiteral("JPEG 10"));
        QCOMPARE(picture_files::exif_value(path, QStringLiteral("ExifImageWidth")),
            QStringLiteral("10"));
    }

    // Kind picks the image: 0 a good FreeImage picture, 1 a crossbreed one saved under an unknown
    // format name, 2 an image without pixels.
    void failed_pixels_write_nothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown suffix") << 0 << "picture.xyz";
        QTest::newRow("format Qt cannot write") << 1 << "picture.png";
        QTest::newRow("empty image") << 2 << "empty.png";
        QTest::newRow("folder that does not exist") << 0 << "missing/picture.png";
    }

    void failed_pixels_write_nothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        // The "missing" folder is never created, so that row fails on the path and not on the
        // picture.
        const QString path = dir.filePath(name);
        capture err(std::cerr);
        bool saved = true;
        if (kind == 0)
            saved = red_top(false).save(path, std::string(), -1, false, false, false, false);
        else if (kind == 1)
            saved = cross_image(4, 4, true).save(path, "NOPE", -1, false, false, false, false);
        else
            saved = freeimage_image().save(path, std::string(), -1, false, false, false, false);
        // Each cause has to show in three ways: a false result, no file at the target, and a
        // message starting with the same words on the error stream.
        QVERIFY(!saved);
        QVERIFY(!QFile::exists(path));
        QVERIFY2(err.text().find("Can't save") != std::string::npos, err.text().c_str());
    }

    void replaced_file_keeps_its_permissions()
    {
        const QString path = fresh(QStringLiteral("png"));
        QVERIFY(picture_files::write_file(path, "old"));
        // Owner read and write, group read: a choice unlikely to be the default for new files, so
        // keeping it cannot be luck.
        const QFile::Permissions chosen = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, chosen));
        // Read back instead of using the chosen value, because Qt may report extra flags for the
        // current user.
        const QFile::Permissions before = QFile::permissions(path);
        QVERIFY(red_top(false).save(path, std::string(), -1, false, false, false, true));
        QCOMPARE(QFile::permissions(path), before);

        // A new file gets what any new file in the folder gets.
        const QString reference = fresh(QStringLiteral("txt"));
        QVERIFY(picture_files::write_file(reference, "x"));
        const QString created = fresh(QStringLiteral("png"));
        QVERIFY(red_top(false).save(created, std::string(), -1, false, false, false, true));
        // A save that passes through a temporary file could leave that file's narrower permissions
        // on the result; the plain file written above shows what the folder normally gives.
        QCOMPARE(QFile::permissions(created), QFile::permissions(reference));
    }

    void every_image_class_writes_its_pixels()
    {
        // 24 pixels of 0, 10, 20 up to 230, all different and all within a byte.
        grey_image grey(6, 4, true);
        for (int i = 0; i < 24; ++i)
            grey.image.data()[i] = static_cast<unsigned char>(i * 10);
        const QString grey_path = fresh(QStringLiteral("png"));
        QVERIFY(grey.save(grey_path, std::string(), -1, false, false, false, false));
        QCOMPARE(picture_files::identify(grey_path, QStringLiteral("%w %h %[type]")),
            QStringLiteral("6 4 Grayscale"));
        // Pixel (5, 3) is the last one: index 3 * 6 + 5 = 23, value 230. A wrong row length or a
        // flipped picture would give another number.
        QCOMPARE(int(picture_files::decode(grey_path).at(5, 3)[0]), 230);

        // Bytes 0, 1, 2 are red, green and blue.
        rgb_image rgb(6, 4, true);
        // Three unequal values, so swapped red and blue would show as 10 and 200 exchanged.
        for (int i = 0; i < 24; ++i) {
            rgb.image.data()[3 * i] = 200;
            rgb.image.data()[3 * i + 1] = 100;
            rgb.image.data()[3 * i + 2] = 10;
        }
        const QString rgb_path = fresh(QStringLiteral("png"));
        QVERIFY(rgb.save(rgb_path, std::string(), -1, false, false, false, false));
        const pixels rgb_back = picture_files::decode(rgb_path);
        QCOMPARE(int(rgb_back.at(1, 1)[0]), 200);
        QCOMPARE(int(rgb_back.at(1, 1)[2]), 10);
        // Nothing was asked to be copied, but the size tag is written for this class too.
        QCOMPARE(picture_files::exif_value(rgb_path, QStringLiteral("ExifImageWidth")),
            QStringLiteral("6"));

        argb_image argb(6, 4, true);
        // One ARGB word a pixel: alpha 0x80, red 0x11, green 0x22, blue 0x33.
        for (int i = 0; i < 24; ++i)
            reinterpret_cast<std::uint32_t*>(argb.image.data())[i] = 0x80112233u;
        const QString argb_path = fresh(QStringLiteral("png"));
        QVERIFY(argb.save(argb_path, std::string(), -1, false, false, false, true));
        const pixels argb_back = picture_files::decode(argb_path);
        // A half-transparent alpha has to survive, and red must still be 0x11. Treated as
        // premultiplied, it would be scaled up to about 0x22.
        QCOMPARE(int(argb_back.at(2, 2)[3]), 0x80);
        QCOMPARE(int(argb_back.at(2, 2)[0]), 0x11);

        cross_image cross(6, 4, true);
        // Opaque green. With a lossy format only the type and size of the file are checked.
        cross.image.fill(0xFF00FF00u);
        const QString cross_path = fresh(QStringLiteral("jpg"));
        QVERIFY(cross.save(cross_path, std::string(), 95, false, false, false, false));
        QCOMPARE(picture_files::identify(cross_path, QStringLiteral("%m %w %h")),
            QStringLiteral("JPEG 6 4"));
    }
};

// Unlike the guiless variant, this macro creates a GUI application object when Qt's GUI module is
// linked.
QTEST_MAIN(tst_image_saving)
#include "tst_image_saving.moc"
