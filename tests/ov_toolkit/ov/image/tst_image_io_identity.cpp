// Loading, converting and saving give the same bytes as before the loader and the writers were
// made faster. The checksums were recorded with the image library as it was before that work
// (FreeImage decoding into its own bitmaps and writing 24-bit copies), on Debian 12's
// libjpeg-turbo, libtiff, libpng and Little CMS; the pictures are made here the same way every
// time. A checksum that no longer matches means the pixels, the profile or the written file
// changed.
#include "image_test_helpers.h"
#include "picture_files.h"

#include "ov/image/icc_profile_helpers.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_memory.h"
#include "ov_resources.h"

#include "zbk/global_storage.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using image_test::capture;

namespace {

// Takes the profile over: the handle is closed once its bytes are written out, so the caller must
// not use or close it again. A profile made on the spot can therefore be passed straight in, as
// initTestCase does.
QByteArray icc_of(cmsHPROFILE profile)
{
    QByteArray bytes = picture_files::profile_bytes(profile);
    cmsCloseProfile(profile);
    return bytes;
}

// A picture with gradients and noise at the given size, written by FreeImage in `format` with
// `flags`; with `grey`, an 8-bit greyscale picture.
bool make_picture(const QString& path, FREE_IMAGE_FORMAT format, int flags, int width, int height,
    const QByteArray& icc, bool grey = false, bool sixteen = false, const char* comment = nullptr,
    unsigned dots_per_metre = 0)
{
    // `sixteen` gives three 16-bit samples per pixel, otherwise the bitmap has 8 or 24 bits. The
    // callers here set at most one of `grey` and `sixteen`.
    FIBITMAP* bitmap = sixteen ? FreeImage_AllocateT(FIT_RGB16, width, height)
                               : FreeImage_Allocate(width, height, grey ? 8 : 24);
    if (!bitmap)
        return false;
    // FreeImage's 8-bit bitmaps hold palette indices. With this ramp index i shows grey level i,
    // so the values written below are the grey levels themselves.
    if (grey) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 };
    }
    // A linear congruential generator with a fixed seed. Unsigned arithmetic wraps at 32 bits in
    // the same way everywhere, so equal arguments give equal pixels on each run, which the
    // recorded checksums depend on.
    std::uint32_t noise = 987654321u;
    for (int y = 0; y < height; ++y) {
        // FreeImage counts scan lines from the bottom, so y = 0 is the lowest row of the finished
        // picture and blue grows upwards.
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so n runs from -16 to 15. The high bits of such a
            // generator repeat far less quickly than the low ones.
            const int n = int(noise >> 27) - 16;
            const int r
                = std::clamp(int(128 + 110 * std::sin(x * 0.05) * std::cos(y * 0.07)) + n, 0, 255);
            // The clamp matters at the edges: x = 0 with n = -16 would give -16, which as a BYTE
            // would wrap to 240 instead of staying black.
            const int g = std::clamp(x * 255 / width + n, 0, 255);
            const int b = std::clamp(y * 255 / height - n, 0, 255);
            if (grey) {
                row[x] = BYTE((r + g + b) / 3);
            } else if (sixteen) {
                auto* p = reinterpret_cast<std::uint16_t*>(row) + 3 * x;
                // 257 stretches 8 bits to 16 (255 becomes 65535). The noise in the low byte gives
                // red values that 8 bits cannot hold. Red reaches at most 238 + 15 = 253, so 253 *
                // 257 + 255 = 65276 still fits.
                p[0] = std::uint16_t(r * 257 + (n & 0xFF));
                p[1] = std::uint16_t(g * 257);
                p[2] = std::uint16_t(b * 257);
            } else {
                // The FI_RGBA constants follow the byte order FreeImage was built with, so the
                // channels land correctly whether it stores BGR or RGB.
                row[3 * x + FI_RGBA_RED] = BYTE(r);
                row[3 * x + FI_RGBA_GREEN] = BYTE(g);
                row[3 * x + FI_RGBA_BLUE] = BYTE(b);
            }
        }
    }
    if (!icc.isEmpty())
        FreeImage_CreateICCProfile(bitmap, const_cast<char*>(icc.constData()), long(icc.size()));
    if (comment) {
        // Type, count and length must be set before the value, because FreeImage_SetTagValue
        // checks them against each other and copies that many bytes. Both sizes include the
        // closing zero. FreeImage_SetMetadata stores a copy, so the tag made here still has to be
        // deleted.
        FITAG* tag = FreeImage_CreateTag();
        FreeImage_SetTagKey(tag, "Comment");
        FreeImage_SetTagLength(tag, DWORD(std::strlen(comment) + 1));
        FreeImage_SetTagCount(tag, DWORD(std::strlen(comment) + 1));
        FreeImage_SetTagType(tag, FIDT_ASCII);
        FreeImage_SetTagValue(tag, comment);
        FreeImage_SetMetadata(FIMD_COMMENTS, bitmap, "Comment", tag);
        FreeImage_DeleteTag(tag);
    }
    // Zero leaves the resolution FreeImage gives a new bitmap. The value 11811 used below is 300
    // dots per inch: 11811 * 0.0254 = 299.999.
    if (dots_per_metre) {
        FreeImage_SetDotsPerMeterX(bitmap, dots_per_metre);
        FreeImage_SetDotsPerMeterY(bitmap, dots_per_metre);
    }
    const bool ok = FreeImage_Save(format, bitmap, QFile::encodeName(path).constData(), flags);
    FreeImage_Unload(bitmap);
    return ok;
}

// Little CMS stamps the profiles it makes (the built-in sRGB among them) with the time of
// making: the 12 date bytes before each profile's "acsp" signature become zeros.
QByteArray without_profile_dates(QByteArray bytes)
{
    // In an ICC header the signature stands at byte 36 and the date at bytes 24 to 35, hence at -
    // 12. The search also works on whole files, where the profile starts further in. A hit before
    // byte 36, or none (-1), ends the loop.
    for (int at = bytes.indexOf("acsp"); at >= 36; at = bytes.indexOf("acsp", at + 4))
        std::fill(bytes.begin() + at - 12, bytes.begin() + at, '\0');
    return bytes;
}

// The pixels (without row padding), the depth and the ICC record of an image.
QByteArray image_checksum(const ov::image_freeimage& img)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int row_bytes = img.width() * img.bytes_per_pixel();
    // Size and depth go in first, as text such as "640 480 4", so that the same bytes arranged as
    // another shape give another checksum.
    hash.addData(QByteArray::number(img.width()) + " " + QByteArray::number(img.height()) + " "
        + QByteArray::number(img.bytes_per_pixel()));
    for (int y = 0; y < img.height(); ++y)
        hash.addData(reinterpret_cast<const char*>(img.data_row(y)), row_bytes);
    // An image without a record adds nothing here, so gaining or losing a profile changes the
    // checksum even when the pixels are equal.
    const FIICCPROFILE* record = img.get_icc_profile();
    if (record && record->data && record->size > 0)
        hash.addData(without_profile_dates(
            QByteArray(static_cast<const char*>(record->data), int(record->size))));
    return hash.result().toHex().left(16);
}

// A written file's bytes, its profile's date left out. A PNG's profile is compressed: its iCCP
// chunk counts with the profile inflated.
QByteArray file_checksum(const QString& path)
{
    QByteArray bytes = picture_files::read_file(path);
    if (bytes.startsWith("\x89PNG")) {
        QByteArray plain = bytes.left(8);
        int at = 8;
        // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes is
        // the smallest. An IHDR with 13 data bytes takes 25, which puts the next chunk at 8 + 25 =
        // 33.
        while (at + 12 <= bytes.size()) {
            // The length is big-endian. Each byte goes through quint8 first, because a signed char
            // above 127 would spread its sign over the higher bits.
            const int length
                = int((quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
                    | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3])));
            const QByteArray chunk = bytes.mid(at, 12 + length);
            if (chunk.mid(4, 4) == "iCCP") {
                const QByteArray data = chunk.mid(8, length);
                // The data is the profile's name, a zero, one byte for the compression method and
                // then the zlib stream, so the stream starts two bytes after the zero's index.
                const int packed = data.indexOf('\0') + 2;
                // qUncompress wants the expected size as four big-endian bytes in front, here 1
                // MiB. The chunk's length, type and CRC are left out, since length and CRC change
                // with the compressed date.
                plain += data.left(packed)
                    + qUncompress(QByteArray("\x00\x10\x00\x00", 4) + data.mid(packed));
            } else {
                plain += chunk;
            }
            at += 12 + length;
        }
        bytes = plain;
    }
    // The dates are cleared only now, because inside a PNG the signature can be found only after
    // the profile has been inflated.
    return QCryptographicHash::hash(without_profile_dates(bytes), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

} // namespace

// initTestCase writes the source pictures into `dir`, and the tests load them from there by name.
// Qt Test runs the slots in the order they are declared and skips the tests if initTestCase fails.
// The directory and the output files vanish with the object.
class tst_image_io_identity : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString file(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ov::init_toolkit_resources();
        const QByteArray adobe = icc_of(ov::load_adobe_rgb_profile());
        const QByteArray wide = icc_of(picture_files::wide_gamut_profile());
        // JPEG as the benchmark writes it: 4:2:0, quality 90, Adobe RGB.
        QVERIFY(make_picture(file("adobe_420.jpg"), FIF_JPEG, 90, 640, 480, adobe));
        // 4:4:4, odd size, a comment and a resolution, no profile.
        QVERIFY(make_picture(file("plain_444.jpg"), FIF_JPEG, JPEG_SUBSAMPLING_444 | 95, 333, 211,
            QByteArray(), false, false, "made for the identity test", 11811));
        QVERIFY(
            make_picture(file("progressive.jpg"), FIF_JPEG, JPEG_PROGRESSIVE | 80, 301, 257, wide));
        QVERIFY(make_picture(file("grey.jpg"), FIF_JPEG, 85, 160, 120, QByteArray(), true));
        // Size and seed match adobe_420.jpg, so both files start from the same pixels and differ
        // only by what JPEG loses.
        QVERIFY(make_picture(file("adobe_lzw.tif"), FIF_TIFF, TIFF_LZW, 640, 480, adobe));
        QVERIFY(make_picture(file("deep.tif"), FIF_TIFF, TIFF_NONE, 123, 77, wide, false, true));
        QVERIFY(make_picture(file("wide.png"), FIF_PNG, 0, 200, 150, wide));
    }

    // Large pictures keep their pixels in blocks that outlive them for the next picture; a copy
    // has pixels of its own, and no more than two blocks wait at any time.
    void large_pictures_reuse_their_memory()
    {
        capture out(std::cout);
        QVERIFY(make_picture(
            file("large.jpg"), FIF_JPEG, 90, 1700, 1300, icc_of(ov::load_adobe_rgb_profile())));
        QByteArray first_sum;
        std::unique_ptr<ov::image_freeimage> copy;
        {
            // This image lives in a block of its own, so its pixel memory has been given back
            // before the checks that follow.
            ov::image_freeimage img(file("large.jpg"), false, {});
            QVERIFY(bool(img));
            first_sum = image_checksum(img);
            copy = std::make_unique<ov::image_freeimage>(img);
            img.transform_pixels(img.get_icc_profile_transform());
            QVERIFY(image_checksum(img) != first_sum);
        }
        // The original has been converted and destroyed by now. A copy that shared its pixels
        // would show converted values or point into memory that is gone.
        QCOMPARE(image_checksum(*copy), first_sum);
        QVERIFY(ov::detail::kept_blocks() >= 1);
        // Each round may get a block still holding the bytes of an earlier picture. An equal
        // checksum shows that the loader overwrites all the pixels.
        for (int round = 0; round < 4; ++round) {
            ov::image_freeimage again(file("large.jpg"), false, {});
            QCOMPARE(image_checksum(again), first_sum);
            QVERIFY(again.save(file("large.out.jpg"), 90));
            QVERIFY(again.save(file("large.out.tif"), -1));
        }
        QVERIFY(ov::detail::kept_blocks() <= 2);
        // The pixels take 1700 * 1300 * 4 = 8840000 bytes. With 4 MiB to spare a block may have
        // 13034304 bytes, and two of them 26068608.
        QVERIFY(ov::detail::kept_bytes() <= 2 * (std::size_t(1700) * 1300 * 4 + (4u << 20)));
        // Read back by FreeImage alone: the same pixels as the copy.
        const picture_files::pixels written = picture_files::decode(file("large.out.tif"));
        QCOMPARE(written.width, 1700);
        // The decoded file is in RGBA order and the loaded row in BGRA, so red is index 0 in one
        // and index 2 in the other.
        QCOMPARE(int(written.at(1000, 700)[0]), int(copy->data_row(700)[4 * 1000 + 2]));
    }

    void round_trip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QByteArray>("converted");
        QTest::addColumn<QByteArray>("as_jpeg");
        QTest::addColumn<QByteArray>("as_tiff");
        QTest::addColumn<QByteArray>("as_png");

        struct row {
            const char* name;
            const char* loaded;
            const char* converted;
            const char* as_jpeg;
            const char* as_tiff;
            const char* as_png;
        };
        // plain_444.jpg and grey.jpg have the same sum before and after conversion: without a
        // profile of their own, neither their pixels nor their profile may change on the way to
        // sRGB.
        const row rows[] = {
            { "adobe_420.jpg", "69e845642aa6f661", "5e268c1e9946a8db", "3fd30ffc9f396c9f",
                "0672d69e33e020dd", "ec44b7a37c3335f1" },
            { "plain_444.jpg", "912257d2d29368bc", "912257d2d29368bc", "6125b33b3fb0d72c",
                "0dca362634e6bf69", "1ee7ff959284bb1d" },
            { "progressive.jpg", "4b4557cff9cf2985", "fdaca86630504919", "06e38156e57ba918",
                "c22e2a51e72317be", "3f89259732256482" },
            { "grey.jpg", "9b00e0155a87740d", "9b00e0155a87740d", "a7c3b167a4e0f3bd",
                "f650c6a43f4039d6", "d0d88dd820d7e4a0" },
            { "adobe_lzw.tif", "2f063824c6a2a467", "5fa86dbf56e55619", "308a8abdaf8d171a",
                "0e8f1900a7f838ae", "d2b79d74c3fc90d7" },
            { "deep.tif", "eef93f065826e626", "f0abd7e13b666233", "c87d58dbdf32a77b",
                "1b58a43906578a71", "04dc68e48012769d" },
            { "wide.png", "d711cc54ae5837dc", "6f61a80e930fb4c9", "6e599fa00a95aa9b",
                "d5303f86f9657288", "a663f00d009a0eb3" },
        };
        // Each picture gets two rows with the same expected sums, so a result that depends on how
        // the work is split between threads fails.
        for (const row& r : rows)
            for (const int threads : { 1, 3 })
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2 thread(s)").arg(QLatin1String(r.name)).arg(threads)))
                    << QString::fromLatin1(r.name) << threads << QByteArray(r.loaded)
                    << QByteArray(r.converted) << QByteArray(r.as_jpeg) << QByteArray(r.as_tiff)
                    << QByteArray(r.as_png);
    }

    void round_trip()
    {
        QFETCH(QString, name);
        QFETCH(int, threads);
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, converted);
        QFETCH(QByteArray, as_jpeg);
        QFETCH(QByteArray, as_tiff);
        QFETCH(QByteArray, as_png);
        zbk::global_storage<std::string, int>::set("custom_core_count", threads);

        capture out(std::cout);
        ov::image_freeimage img(file(name), false, {});
        QVERIFY(bool(img));
        const QByteArray loaded_sum = image_checksum(img);

        // The picture's own transform has to be applied before the profile is replaced, so that
        // the sRGB label matches the pixels.
        img.transform_pixels(img.get_icc_profile_transform());
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        img.set_icc_profile(static_cast<void*>(srgb));
        cmsCloseProfile(srgb);
        const QByteArray converted_sum = image_checksum(img);

        // The thread count is part of the name, as in wide.png.3.out.png, so the two rows of a
        // picture do not write over each other's files.
        const QString stem = file(name + QStringLiteral(".%1.out").arg(threads));
        QVERIFY(img.save(stem + QStringLiteral(".jpg"), 90));
        QVERIFY(img.save(stem + QStringLiteral(".tif"), -1));
        QVERIFY(img.save(stem + QStringLiteral(".png"), -1));
        const QByteArray sums[]
            = { loaded_sum, converted_sum, file_checksum(stem + QStringLiteral(".jpg")),
                  file_checksum(stem + QStringLiteral(".tif")),
                  file_checksum(stem + QStringLiteral(".png")) };
        // Printed in the form of the table in round_trip_data, and before the comparisons, because
        // a failing QCOMPARE leaves the function at once.
        qInfo("{ \"%s\", \"%s\", \"%s\", \"%s\", \"%s\", \"%s\" },", qPrintable(name),
            sums[0].constData(), sums[1].constData(), sums[2].constData(), sums[3].constData(),
            sums[4].constData());
        // Compared in the order the work is done, so the first mismatch points to the earliest
        // stage that changed.
        QCOMPARE(sums[0], loaded);
        QCOMPARE(sums[1], converted);
        QCOMPARE(sums[2], as_jpeg);
        QCOMPARE(sums[3], as_tiff);
        QCOMPARE(sums[4], as_png);
        // Saving leaves the image as it was.
        QCOMPARE(image_checksum(img), converted_sum);
    }
};

QTEST_GUILESS_MAIN(tst_image_io_identity)
#include "tst_image_io_identity.moc"
