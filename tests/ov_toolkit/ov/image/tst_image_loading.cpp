// Loading with colour management against the real tools: pictures are made by ImageMagick and
// tagged by ExifTool at test time, and the colours after conversion to sRGB are compared with
// what Little CMS's own tificc makes of the same pixels.
#include "image_test_helpers.h"
#include "picture_files.h"

#include "ov/image/icc_profile_helpers.h"
#include "ov/image/image_unified.h"
#include "ov/image/monitor_profile_helper.h"
#include "ov/image/picture_bytes.h"
#include "ov/image/raw_file_patterns.h"
#include "ov_resources.h"

#include "zbk/global_storage.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

using image_test::capture;
using picture_files::pixels;

namespace {

// The pixels of a loaded picture, in the same form as picture_files::decode gives them.
pixels pixels_of(const ov::image_freeimage& img)
{
    // Brings both depths of the loader into one form: 16-bit elements in RGBA order, top row
    // first. For 8-bit pictures the elements hold 0 to 255 and are not scaled up; `bits` tells the
    // reader which range applies.
    pixels result;
    result.width = img.width();
    result.height = img.height();
    const bool wide = img.bytes_per_pixel() == 8;
    result.bits = wide ? 16 : 8;
    result.rgba.resize(std::size_t(result.width) * result.height * 4);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            std::uint16_t* out = result.rgba.data() + (std::size_t(y) * result.width + x) * 4;
            if (wide) {
                // Four 16-bit samples per pixel, already in RGBA order, so they are copied as they
                // stand.
                const auto* in = reinterpret_cast<const std::uint16_t*>(img.data_row(y)) + 4 * x;
                std::copy(in, in + 4, out);
            } else {
                const unsigned char* in = img.data_row(y) + 4 * x;
                // 8-bit pixels lie in memory as BGRA, so red and blue change places here.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
    return result;
}

// Largest difference of a colour channel, in 8-bit levels.
double largest_difference(const pixels& a, const pixels& b)
{
    // Pictures of different size get a value far above any tolerance used below, so a wrong size
    // fails the colour check instead of reading outside one of them.
    if (a.width != b.width || a.height != b.height)
        return 1e9;
    double worst = 0;
    // 65535 / 257 = 255, so a 16-bit picture can be compared with an 8-bit one: 32896 / 257 is
    // exactly 128. Fractions are kept, and alpha is not compared.
    const double scale_a = a.bits == 16 ? 257.0 : 1.0;
    const double scale_b = b.bits == 16 ? 257.0 : 1.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst
                    = std::max(worst, std::abs(a.at(x, y)[c] / scale_a - b.at(x, y)[c] / scale_b));
    return worst;
}

// The picture converted into sRGB with its own transform.
pixels in_srgb(const ov::image_freeimage& loaded)
{
    // transform_pixels works in place. The copy keeps the caller's picture in its own profile, so
    // it can still be compared with the converted one afterwards.
    ov::image_freeimage copy(loaded);
    copy.transform_pixels(copy.get_icc_profile_transform());
    return pixels_of(copy);
}

// A picture written by FreeImage itself, so that its ICC record holds exactly the given bytes
// (ImageMagick refuses to embed a damaged profile).
bool write_with_icc(const QString& path, FREE_IMAGE_FORMAT format, int bits, const QByteArray& icc,
    unsigned char grey = 0)
{
    FIBITMAP* bitmap = FreeImage_Allocate(32, 24, bits);
    if (!bitmap)
        return false;
    // An identity ramp, so that the index written for a pixel is also its grey level.
    if (bits == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD { BYTE(i), BYTE(i), BYTE(i), 0 };
    }
    for (int y = 0; y < 24; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < 32; ++x) {
            if (bits == 8) {
                // A non-zero `grey` fills the whole picture with that level, and 0 asks for a ramp
                // from 0 to 31 * 8 = 248. A flat black picture cannot be made this way.
                row[x] = grey ? grey : BYTE(x * 8);
            } else {
                // The factors keep the gradients inside a byte: red ends at 31 * 8 = 248 and green
                // at 23 * 10 = 230.
                row[3 * x + FI_RGBA_RED] = BYTE(x * 8);
                row[3 * x + FI_RGBA_GREEN] = BYTE(y * 10);
                row[3 * x + FI_RGBA_BLUE] = 200;
            }
        }
    }
    // FreeImage copies the bytes into the bitmap without checking that they form a usable profile,
    // which is what the tests with damaged profiles need. An empty array writes a picture with no
    // profile.
    if (!icc.isEmpty())
        FreeImage_CreateICCProfile(bitmap, const_cast<char*>(icc.constData()), long(icc.size()));
    const bool ok = FreeImage_Save(format, bitmap, QFile::encodeName(path).constData(),
        format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0);
    FreeImage_Unload(bitmap);
    return ok;
}

// Overwrites the illuminant in the ICC header, three big-endian 15.16 fixed-point numbers at bytes
// 68, 72 and 76; 1.0 is stored as 65536. The tags stay as they were, so the description and the
// primaries are still those of the original profile. `bytes` needs at least 80 bytes.
QByteArray with_illuminant(QByteArray bytes, double x, double y, double z)
{
    std::vector<unsigned char> v(bytes.begin(), bytes.end());
    image_test::put_be32(v, 68, std::uint32_t(ov::cmsDoubleTo15Fixed16(x)));
    image_test::put_be32(v, 72, std::uint32_t(ov::cmsDoubleTo15Fixed16(y)));
    image_test::put_be32(v, 76, std::uint32_t(ov::cmsDoubleTo15Fixed16(z)));
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// What the process writes to its standard error file (C stdio included, as libtiff writes) while
// the object lives.
class stderr_file_capture {
public:
    // Works on file descriptor 2, since replacing the buffer of std::cerr would not catch what a C
    // library prints. The flush sends text already buffered to the old target, and the duplicate
    // in `saved` is the way back.
    explicit stderr_file_capture(const QString& path)
        : file(path)
    {
        std::fflush(stderr);
        saved = ::dup(2);
        if (file.open(QIODevice::ReadWrite | QIODevice::Truncate))
            ::dup2(file.handle(), 2);
    }
    // Runs before the members are destroyed, so descriptor 2 points to the real target again by
    // the time `file` closes.
    ~stderr_file_capture() { restore(); }
    // Ends the capture: whatever is written after this call goes to the real standard error. The
    // seek is needed because descriptor 2 shares its position with `file`, which stands behind the
    // last byte written.
    QString text()
    {
        restore();
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    // May be called more than once, as text() and the destructor both do. The flush has to come
    // before the switch, or text still buffered by C stdio would miss the file.
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        // Marks the capture as ended, so a second call neither redirects again nor closes a
        // descriptor number that may have been given to something else.
        saved = -1;
    }
    QFile file;
    int saved = -1;
};

// Global because a Qt message handler is a plain function without an object to store into. A test
// has to clear the list before it installs the handler.
QStringList debug_lines;
void collect_debug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // While this handler is installed, messages of the other types are dropped and not passed on.
    if (type == QtDebugMsg)
        debug_lines << text;
}

// Reads the description from the profile handle the image ends up with, so the tests see which
// profile the loader settled on and not merely what the file contained.
QString description_of(const ov::image_freeimage& img)
{
    return ov::monitor_profile_helper::get_profile_description(img.get_icc_profile_handle());
}

} // namespace

// initTestCase makes the shared pictures, and the tests find them by name in `dir`. A test that
// needs other metadata copies a picture first and changes the copy. Most tests load through
// image_unified and compare the pixels with picture_files::decode or with a conversion by Little
// CMS.
class tst_image_loading : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString wide_icc; // the wide-gamut profile as a file
    QString adobe_icc; // the resource's Adobe RGB profile as a file

    QString file(const QString& name) const { return dir.filePath(name); }

    // tificc's sRGB rendering of a picture: FreeImage alone decodes it into an uncompressed
    // TIFF that keeps its profile (ImageMagick would add colorimetry tags, which tificc
    // prefers to every profile), and tificc converts that.
    pixels tificc_reference(const QString& picture, const QStringList& options)
    {
        const QString decoded = picture + QStringLiteral(".ref.tif");
        const QString converted = picture + QStringLiteral(".srgb.tif");
        const QByteArray name = QFile::encodeName(picture);
        // The format is found from the file's content, so the suffix plays no part in how the
        // reference is decoded.
        const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.constData(), 0);
        // JPEG_ACCURATE asks for the slower, exact decoding. With the fast one the reference could
        // differ by rounding before any colour conversion.
        FIBITMAP* bitmap
            = FreeImage_Load(format, name.constData(), format == FIF_JPEG ? JPEG_ACCURATE : 0);
        // An empty result has width 0. The callers check for that, so a missing tool or an
        // unreadable picture shows up as such and not as a colour difference.
        if (!bitmap)
            return pixels();
        const bool written
            = FreeImage_Save(FIF_TIFF, bitmap, QFile::encodeName(decoded).constData(), TIFF_NONE);
        FreeImage_Unload(bitmap);
        QString error;
        // If writing failed, tificc is not started and `error` stays empty. A null result from run
        // stands for failure.
        if (!written
            || picture_files::run(
                QStringLiteral("tificc"), options + QStringList { decoded, converted }, &error)
                   .isNull()) {
            qWarning("%s", qPrintable(error));
            return pixels();
        }
        return picture_files::decode(converted);
    }

private slots:
    // A failure here makes Qt Test skip the tests that follow, so they can count on these pictures
    // being there.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ov::init_toolkit_resources();
        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        wide_icc = file(QStringLiteral("wide.icc"));
        QVERIFY(picture_files::write_file(wide_icc, picture_files::profile_bytes(wide)));
        cmsCloseProfile(wide);
        adobe_icc = file(QStringLiteral("adobe.icc"));
        // The resource's bytes are written to disk because tificc and ImageMagick are separate
        // programs and cannot open a Qt resource path.
        QVERIFY(picture_files::write_file(
            adobe_icc, picture_files::read_file(QStringLiteral(":/data/icc/AdobeRGB1998.icc"))));

        // Four colours blended across the picture: every channel takes many values.
        QString error;
        // Red, lime, blue and yellow sit at top left, top right, bottom left and bottom right.
        // pixel_types_are_normalised depends on these corners to notice flipped rows or swapped
        // channels.
        const QStringList colours { QStringLiteral("-size"), QStringLiteral("96x64"),
            QStringLiteral("xc:"), QStringLiteral("-sparse-color"), QStringLiteral("bilinear"),
            QStringLiteral("0,0 red 95,0 lime 0,63 blue 95,63 yellow") };
        QVERIFY2(picture_files::convert(
                     colours + QStringList { file(QStringLiteral("plain.jpg")) }, &error),
            qPrintable(error));
        // The drawn picture has no profile yet, so ImageMagick only attaches this one. The numbers
        // stay and merely mean other colours.
        QVERIFY2(picture_files::convert(colours
                         + QStringList { QStringLiteral("-profile"), wide_icc,
                             file(QStringLiteral("wide.jpg")) },
                     &error),
            qPrintable(error));
        QVERIFY2(
            picture_files::convert(colours
                    + QStringList { QStringLiteral("-depth"), QStringLiteral("16"),
                        QStringLiteral("-profile"), wide_icc, file(QStringLiteral("deep.tif")) },
                &error),
            qPrintable(error));
        QVERIFY(
            QFile::copy(file(QStringLiteral("plain.jpg")), file(QStringLiteral("exif_adobe.jpg"))));
        // The # makes ExifTool write the raw number: 65535 stands for "uncalibrated", and the
        // interoperability index R03 then marks Adobe RGB. The pixels of the copy are not touched.
        QVERIFY2(picture_files::exiftool(
                     { QStringLiteral("-ColorSpace#=65535"), QStringLiteral("-InteropIndex=R03"),
                         file(QStringLiteral("exif_adobe.jpg")) },
                     &error),
            qPrintable(error));
        // The PNG8: prefix forces a palette file, so the loader gets indices and not colour
        // samples.
        QVERIFY2(picture_files::convert(colours
                         + QStringList { QStringLiteral("-colors"), QStringLiteral("16"),
                             QStringLiteral("PNG8:") + file(QStringLiteral("palette.png")) },
                     &error),
            qPrintable(error));
        QVERIFY2(picture_files::convert(colours
                         + QStringList { QStringLiteral("-colorspace"), QStringLiteral("Gray"),
                             file(QStringLiteral("grey.jpg")) },
                     &error),
            qPrintable(error));
        // Large enough that a cut-off copy loses whole scan lines.
        QVERIFY2(picture_files::convert({ QStringLiteral("-size"), QStringLiteral("400x300"),
                                            QStringLiteral("plasma:"), QStringLiteral("-quality"),
                                            QStringLiteral("95"), file(QStringLiteral("big.jpg")) },
                     &error),
            qPrintable(error));
        QVERIFY2(picture_files::convert(
                     { file(QStringLiteral("big.jpg")), file(QStringLiteral("big.png")) }, &error),
            qPrintable(error));
    }

    void colours_agree_with_tificc_data()
    {
        // adobe_input says that tificc has to be told the source profile, because the picture
        // carries it only as an EXIF hint that does not survive into the reference TIFF.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adobe_input");
        QTest::addColumn<int>("bytes_per_pixel");

        QTest::newRow("JPEG with embedded profile") << "wide.jpg" << false << 4;
        QTest::newRow("16-bit TIFF with embedded profile") << "deep.tif" << false << 8;
        QTest::newRow("JPEG tagged Adobe RGB in EXIF") << "exif_adobe.jpg" << true << 4;
        // Without a profile tificc takes its input to be sRGB, which is also what the loader has
        // to assume, so no option is needed.
        QTest::newRow("JPEG without profile") << "plain.jpg" << false << 4;
    }

    void colours_agree_with_tificc()
    {
        QFETCH(QString, name);
        QFETCH(bool, adobe_input);
        QFETCH(int, bytes_per_pixel);
        QStringList tificc_options;
        // tificc expects the option and its file name as one argument, hence the joined string.
        if (adobe_input)
            tificc_options << QStringLiteral("-i") + adobe_icc;
        // Makes tificc write 16-bit output, so the reference for deep.tif is not rounded to 8 bits
        // before it is compared.
        if (bytes_per_pixel == 8)
            tificc_options << QStringLiteral("-w16");

        ov::image_unified<ov::image_freeimage> loaded(file(name), false, false, true);
        QVERIFY(bool(loaded.image));
        QCOMPARE(loaded.image.bytes_per_pixel(), bytes_per_pixel);
        QVERIFY(loaded.image.get_icc_profile_transform() != nullptr);
        QVERIFY(loaded.image.get_icc_profile_transform_reverse() != nullptr);

        const pixels reference = tificc_reference(file(name), tificc_options);
        QVERIFY(reference.width > 0);
        const pixels ours = in_srgb(loaded.image);
        const double difference = largest_difference(ours, reference);
        // The limit is one 8-bit level, which for the 16-bit picture allows 257 of its own steps.
        QVERIFY2(
            difference <= 1.0, qPrintable(QStringLiteral("differs by %1 levels").arg(difference)));

        // The pixels themselves stay in the picture's profile: a conversion that changes
        // colours shows that they were not converted twice.
        if (name != QLatin1String("plain.jpg"))
            QVERIFY(largest_difference(pixels_of(loaded.image), ours) > 10.0);
    }

    void profile_choice_data()
    {
        QTest::addColumn<QStringList>("exif");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("description");

        // An empty list means that ExifTool is not run at all, so the copy is byte for byte
        // plain.jpg.
        QTest::newRow("no EXIF colour space")
            << QStringList()
            << "has no embedded ICC profile. Trying EXIF... EXIF profile detection "
               "failed or not available. Assuming sRGB"
            << "sRGB built-in";
        QTest::newRow("EXIF sRGB")
            << QStringList { QStringLiteral("-ColorSpace#=1") } << "sRGB profile detected"
            << "sRGB built-in";
        // 65535 alone names no colour space. The index decides: R03 gives Adobe RGB, while R98 or
        // no index ends at sRGB in the two rows below.
        QTest::newRow("EXIF Adobe RGB") << QStringList { QStringLiteral("-ColorSpace#=65535"),
            QStringLiteral("-InteropIndex=R03") }
                                        << "AdobeRGB profile detected"
                                        << "Adobe RGB (1998) compatible";
        QTest::newRow("uncalibrated, other option file")
            << QStringList { QStringLiteral("-ColorSpace#=65535"),
                   QStringLiteral("-InteropIndex=R98") }
            << "Can't figure out color profile via EXIF! Assuming sRGB"
            << "sRGB built-in";
        QTest::newRow("uncalibrated without option file")
            << QStringList { QStringLiteral("-ColorSpace#=65535") }
            << "Can't figure out color profile via EXIF! Assuming sRGB"
            << "sRGB built-in";
    }

    void profile_choice()
    {
        QFETCH(QStringList, exif);
        QFETCH(QString, log);
        QFETCH(QString, description);

        // Qt Test calls the function once per data row. The static counter gives each row its own
        // file, which is needed because QFile::copy does not replace an existing one.
        static int count = 0;
        const QString path = file(QStringLiteral("choice_%1.jpg").arg(++count));
        QVERIFY(QFile::copy(file(QStringLiteral("plain.jpg")), path));
        if (!exif.isEmpty())
            QVERIFY(picture_files::exiftool(exif + QStringList { path }));

        std::string printed;
        ov::image_unified<ov::image_freeimage> loaded;
        {
            // The capture is confined to this block and its text is fetched before it ends, so the
            // messages of the checks below reach the real output.
            capture out(std::cout);
            QVERIFY(loaded.load(path, false, false, true));
            printed = out.text();
        }
        QVERIFY2(QString::fromStdString(printed).contains(log), printed.c_str());
        QCOMPARE(description_of(loaded.image), description);
        // The picture's profile travels with its pixels.
        QVERIFY(loaded.image.get_icc_profile() && loaded.image.get_icc_profile()->size > 0);
        // Holds for each row, because both profiles the loader can choose here, sRGB and Adobe
        // RGB, are defined relative to D50.
        QVERIFY(loaded.image.profile_is_d50());
    }

    void embedded_profiles_data()
    {
        QTest::addColumn<QByteArray>("icc");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("description");

        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        QTest::newRow("usable") << picture_files::profile_bytes(wide)
                                << "has embedded ICC profile. Description: Test wide gamut"
                                << "Test wide gamut";
        cmsCloseProfile(wide);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The header (128 bytes) and the tag count (4 bytes) stay whole, so the damage starts at
        // byte 132 with the first tag entry, whose offset becomes 0xEEEEEEEE.
        QByteArray damaged = picture_files::profile_bytes(srgb);
        cmsCloseProfile(srgb);
        // The tag table points far beyond the end of the profile.
        for (int i = 132; i < damaged.size(); ++i)
            damaged[i] = char(0xEE);
        QTest::newRow("damaged")
            << damaged
            << "has a damaged embedded ICC profile. Trying EXIF... EXIF profile "
               "detection failed or not available. Assuming sRGB"
            << "sRGB built-in";
        cmsHPROFILE whole = cmsCreate_sRGBProfile();
        // 200 bytes hold the header, the tag count and (200 - 132) / 12 = 5 whole tag entries, but
        // none of the data the tags point to.
        const QByteArray cut = picture_files::profile_bytes(whole).left(200);
        cmsCloseProfile(whole);
        QTest::newRow("cut off")
            << cut
            << "has a damaged embedded ICC profile. Trying EXIF... EXIF profile "
               "detection failed or not available. Assuming sRGB"
            << "sRGB built-in";
        // A sound profile that describes Lab values. It opens without error, so only a check of
        // its colour space can tell that it does not fit RGB pixels.
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        QTest::newRow("other colour space")
            << picture_files::profile_bytes(lab)
            << "has an embedded ICC profile for another colour space"
            << "sRGB built-in";
        cmsCloseProfile(lab);
    }

    void embedded_profiles()
    {
        QFETCH(QByteArray, icc);
        QFETCH(QString, log);
        QFETCH(QString, description);

        static int count = 0;
        const QString path = file(QStringLiteral("embedded_%1.tif").arg(++count));
        // The picture goes through write_with_icc so that the damaged bytes reach the file as they
        // are. The 24 bits make it RGB, which the Lab profile does not match.
        QVERIFY(write_with_icc(path, FIF_TIFF, 24, icc));

        std::string printed;
        ov::image_unified<ov::image_freeimage> loaded;
        {
            capture out(std::cout);
            capture err(std::cerr);
            QVERIFY(loaded.load(path, false, false, true));
            printed = out.text();
        }
        QVERIFY2(QString::fromStdString(printed).contains(log), printed.c_str());
        QCOMPARE(description_of(loaded.image), description);
        // A transform has to exist for the unusable profiles too, since sRGB takes their place and
        // callers can go on converting.
        QVERIFY(loaded.image.get_icc_profile_transform() != nullptr);
    }

    void adobe_rgb_resource_matches_the_published_space()
    {
        cmsHPROFILE adobe = ov::load_adobe_rgb_profile();
        QVERIFY(adobe != nullptr);
        QCOMPARE(cmsGetColorSpace(adobe), cmsSigRgbData);
        // The primaries adapted to the D50 connection space (Bradford), as every Adobe RGB
        // (1998) profile carries them.
        const struct {
            cmsTagSignature tag;
            double x, y, z;
        } colorants[] = { { cmsSigRedColorantTag, 0.6097, 0.3111, 0.0195 },
            { cmsSigGreenColorantTag, 0.2053, 0.6257, 0.0609 },
            { cmsSigBlueColorantTag, 0.1492, 0.0632, 0.7446 } };
        // The tolerance of 0.0006 leaves room for the four decimals of the table and for the
        // profile's own fixed-point rounding.
        for (const auto& c : colorants) {
            // The tag's data belongs to the profile: it must not be freed here and is valid only
            // until the profile is closed.
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(adobe, c.tag));
            QVERIFY(xyz != nullptr);
            QVERIFY2(std::abs(xyz->X - c.x) < 0.0006 && std::abs(xyz->Y - c.y) < 0.0006
                    && std::abs(xyz->Z - c.z) < 0.0006,
                qPrintable(QStringLiteral("%1 %2 %3").arg(xyz->X).arg(xyz->Y).arg(xyz->Z)));
        }
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(adobe, cmsSigRedTRCTag));
        QVERIFY(curve != nullptr);
        // 563 / 256 is 2.19921875. cmsEstimateGamma returns -1 when the curve is no pure power
        // within the given precision, so a curve of another shape fails as well.
        QVERIFY(std::abs(cmsEstimateGamma(curve, 0.001) - 563.0 / 256.0) < 0.001);
        // A published value pair: Adobe RGB's pure green lies outside sRGB, its mid grey maps
        // to sRGB mid grey.
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t
            = cmsCreateTransform(adobe, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        const unsigned char in[6] = { 128, 128, 128, 0, 255, 0 };
        unsigned char out[6] = {};
        cmsDoTransform(t, in, out, 2);
        // The two tone curves are close but not equal, hence two levels of tolerance. The three
        // channels must agree exactly, because a neutral grey has to stay neutral.
        QVERIFY(std::abs(int(out[0]) - 128) <= 2 && out[0] == out[1] && out[1] == out[2]);
        // Seen from sRGB this green has negative red and blue parts, which 8-bit output clips to
        // 0.
        QCOMPARE(int(out[3]), 0);
        QCOMPARE(int(out[4]), 255);
        QCOMPARE(int(out[5]), 0);
        cmsDeleteTransform(t);
        cmsCloseProfile(srgb);
        cmsCloseProfile(adobe);
    }

    void non_d50_profiles_are_converted_data()
    {
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("description");

        QTest::newRow("to sRGB") << 0
                                 << "Profile does NOT have a D50 illuminant. Converting to sRGB."
                                 << "sRGB built-in";
        QTest::newRow("to Adobe RGB")
            << 1 << "Profile does NOT have a D50 illuminant. Converting to AdobeRGB."
            << "Adobe RGB (1998) compatible";
        // 7 is not one of the known choices. The loader has to report it and go on with sRGB, and
        // must not leave the picture unconverted.
        QTest::newRow("unknown choice")
            << 7 << "Unknown fallback profile selected. Fallback to sRGB!!!"
            << "sRGB built-in";
    }

    void non_d50_profiles_are_converted()
    {
        QFETCH(int, fallback);
        QFETCH(QString, log);
        QFETCH(QString, description);

        // The wide-gamut profile with a D65 header illuminant.
        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        // The XYZ values of D65. They replace only the header's illuminant, so the profile still
        // describes the wide-gamut colours but no longer counts as D50.
        const QByteArray icc
            = with_illuminant(picture_files::profile_bytes(wide), 0.9505, 1.0, 1.0890);
        cmsCloseProfile(wide);
        static int count = 0;
        const QString path = file(QStringLiteral("d65_%1.tif").arg(++count));
        QVERIFY(write_with_icc(path, FIF_TIFF, 24, icc));
        // Decoded from the file without the loader's colour management, so it can serve both as
        // the source of the expected values and as proof that something changed.
        const pixels stored = picture_files::decode(path);

        // The setting is static and so holds for every image in the process. It is remembered here
        // and put back after the load.
        const int before = ov::image_freeimage::non_d50_profile_fallback;
        ov::image_freeimage::non_d50_profile_fallback = fallback;
        std::string printed;
        ov::image_unified<ov::image_freeimage> loaded;
        {
            capture out(std::cout);
            capture err(std::cerr);
            QVERIFY(loaded.load(path, false, false, true));
            // The messages are looked for in both streams together, so the test does not depend on
            // which one the loader picks for a given message.
            printed = out.text() + err.text();
        }
        // Put back before the checks below, because a failing QVERIFY returns at once and would
        // leave the setting to the tests that follow.
        ov::image_freeimage::non_d50_profile_fallback = before;
        QVERIFY2(QString::fromStdString(printed).contains(log), printed.c_str());
        QCOMPARE(description_of(loaded.image), description);
        QVERIFY(loaded.image.profile_is_d50());

        // The pixels were converted from the wide-gamut space: the same as Little CMS's
        // conversion of the stored pixels with the original profile, in the loader's pixel
        // format so that both take the same road through Little CMS.
        cmsHPROFILE from = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
        cmsHPROFILE to = fallback == 1 ? static_cast<cmsHPROFILE>(ov::load_adobe_rgb_profile())
                                       : cmsCreate_sRGBProfile();
        cmsHTRANSFORM t
            = cmsCreateTransform(from, TYPE_RGBA_8, to, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
        QVERIFY(t != nullptr);
        // An 8-bit picture keeps values from 0 to 255 in 16-bit elements, so narrowing them to
        // bytes loses nothing.
        std::vector<unsigned char> bytes(stored.rgba.begin(), stored.rgba.end());
        // Source and target may be the same buffer because both formats use four bytes per pixel.
        cmsDoTransform(
            t, bytes.data(), bytes.data(), cmsUInt32Number(stored.width * stored.height));
        // Takes over size and depth from the stored picture, and then only the colour values are
        // replaced.
        pixels expected = stored;
        std::copy(bytes.begin(), bytes.end(), expected.rgba.begin());
        cmsDeleteTransform(t);
        cmsCloseProfile(from);
        cmsCloseProfile(to);
        const double difference = largest_difference(pixels_of(loaded.image), expected);
        QVERIFY2(difference <= 1.0, qPrintable(QString::number(difference)));
        // and it is a real conversion, not a copy.
        QVERIFY(largest_difference(pixels_of(loaded.image), stored) > 10.0);
    }

    void non_d50_conversion_can_be_switched_off()
    {
        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        const QByteArray icc
            = with_illuminant(picture_files::profile_bytes(wide), 0.9505, 1.0, 1.0890);
        cmsCloseProfile(wide);
        const QString path = file(QStringLiteral("d65_kept.tif"));
        QVERIFY(write_with_icc(path, FIF_TIFF, 24, icc));
        // Also a static switch. It is on only while the constructor loads, so the other tests keep
        // the conversion.
        ov::image_freeimage::ignore_non_d50_profile = true;
        ov::image_unified<ov::image_freeimage> loaded(path, false, false, true);
        ov::image_freeimage::ignore_non_d50_profile = false;
        QCOMPARE(description_of(loaded.image), QStringLiteral("Test wide gamut"));
        QVERIFY(!loaded.image.profile_is_d50());
        // Exactly 0.0: with the conversion off no pixel may change, not even by rounding. The
        // picture then still reports that its profile is not D50.
        QVERIFY(largest_difference(pixels_of(loaded.image), picture_files::decode(path)) == 0.0);
    }

    void pixel_types_are_normalised()
    {
        // A 24-bit JPEG ends with 32 bits and opaque alpha.
        ov::image_unified<ov::image_freeimage> jpeg(
            file(QStringLiteral("plain.jpg")), false, false, true);
        QCOMPARE(jpeg.image.bytes_per_pixel(), 4);
        QCOMPARE(FreeImage_GetImageType(jpeg.image.get_bitmap()), FIT_BITMAP);
        const pixels j = pixels_of(jpeg.image);
        // Starts at 3 and goes in steps of 4, so it visits only the alpha values.
        for (std::size_t i = 3; i < j.rgba.size(); i += 4)
            QCOMPARE(int(j.rgba[i]), 255);
        // An exact match is asked for, so the loader's JPEG decoder has to work with the same
        // settings as the reference decoding, and the added alpha must not disturb the colours.
        QVERIFY(
            largest_difference(j, picture_files::decode(file(QStringLiteral("plain.jpg")))) == 0.0);

        // A 16-bit RGB TIFF ends as RGBA16 with opaque alpha, row 0 on top.
        ov::image_unified<ov::image_freeimage> deep(
            file(QStringLiteral("deep.tif")), false, false, true);
        QCOMPARE(deep.image.bytes_per_pixel(), 8);
        QCOMPARE(FreeImage_GetImageType(deep.image.get_bitmap()), FIT_RGBA16);
        const pixels d = pixels_of(deep.image);
        for (int i = 3; i < int(d.rgba.size()); i += 4)
            QCOMPARE(int(d.rgba[std::size_t(i)]), 65535);
        const pixels stored = picture_files::decode(file(QStringLiteral("deep.tif")));
        // Makes sure that the source really has 16 bits. With an 8-bit file the exact comparison
        // below would say nothing about depth.
        QCOMPARE(stored.bits, 16);
        QVERIFY(largest_difference(d, stored) == 0.0);
        // Top left is red, bottom left blue.
        QVERIFY(d.at(0, 0)[0] > 60000 && d.at(0, 0)[2] < 5000);
        QVERIFY(d.at(0, 63)[2] > 60000 && d.at(0, 63)[0] < 5000);
    }

    void eight_bit_pictures_load_as_colour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("palette PNG") << "palette.png";
        QTest::newRow("greyscale JPEG") << "grey.jpg";
    }

    void eight_bit_pictures_load_as_colour()
    {
        QFETCH(QString, name);
        const QString path = file(name);
        const pixels stored = picture_files::decode(path);
        QVERIFY(stored.width > 0);

        std::string errors;
        ov::image_unified<ov::image_freeimage> loaded;
        {
            capture err(std::cerr);
            QVERIFY(loaded.load(path, false, false, true));
            errors = err.text();
        }
        // A load can succeed and still complain on the way, so the error text is checked in
        // addition to the result.
        QVERIFY2(errors.find("Unsupported bits per pixel") == std::string::npos, errors.c_str());
        QCOMPARE(loaded.image.bytes_per_pixel(), 4);
        QVERIFY(loaded.image.get_icc_profile_transform() != nullptr);
        QVERIFY(largest_difference(pixels_of(loaded.image), stored) == 0.0);
        if (name == QLatin1String("grey.jpg")) {
            const pixels p = pixels_of(loaded.image);
            // Each pixel must have equal red, green and blue, otherwise the greyscale picture
            // picked up a colour cast when it was widened.
            for (int i = 0; i < int(p.rgba.size()); i += 4)
                QVERIFY(p.rgba[std::size_t(i)] == p.rgba[std::size_t(i) + 1]
                    && p.rgba[std::size_t(i)] == p.rgba[std::size_t(i) + 2]);
        }
    }

    void grey_picture_with_grey_profile_becomes_srgb()
    {
        // Linear grey (gamma 1.0): its mid grey is much lighter in sRGB.
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        // The handle stays open past the load, because the expected colour is worked out from the
        // very same profile further down.
        cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), linear);
        cmsFreeToneCurve(linear);
        const QByteArray icc = picture_files::profile_bytes(grey);
        const QString path = file(QStringLiteral("linear_grey.tif"));
        // A flat picture of level 50, so any pixel can be compared and no neighbour has an
        // influence.
        QVERIFY(write_with_icc(path, FIF_TIFF, 8, icc, 50));

        ov::image_unified<ov::image_freeimage> loaded(path, false, false, true);
        QVERIFY(bool(loaded.image));
        QCOMPARE(loaded.image.bytes_per_pixel(), 4);
        // The pixels are now RGB, which a grey profile cannot describe, so the loader has to
        // convert them and replace the profile as well.
        QCOMPARE(description_of(loaded.image), QStringLiteral("sRGB built-in"));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM t
            = cmsCreateTransform(grey, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        const unsigned char in = 50;
        unsigned char expected[3] = {};
        cmsDoTransform(t, &in, expected, 1);
        cmsDeleteTransform(t);
        cmsCloseProfile(srgb);
        cmsCloseProfile(grey);
        // 50 / 255 is 0.196 of full light, which sRGB encodes as about 122. The check makes sure
        // that the expected value differs clearly from the stored 50, so an unconverted picture
        // cannot pass.
        QVERIFY(expected[0] > 100);
        const ov::pixel_argb p = loaded.image.get(5, 5);
        QCOMPARE(int(p.r), int(expected[0]));
        QCOMPARE(int(p.g), int(expected[1]));
        QCOMPARE(int(p.b), int(expected[2]));
        QCOMPARE(int(p.a), 255);
    }

    void float_pictures_are_clipped_not_wrapped()
    {
        // A Radiance picture of two pixels: 2.0 (over-exposed) and 0.5, flat RGBE data.
        QByteArray hdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n");
        // RGBE means mantissa / 256 * 2^(exponent - 128). 0x80 with exponent 0x82 gives 0.5 * 4 =
        // 2.0, and with 0x80 in the next pixel 0.5 * 1 = 0.5.
        hdr.append(QByteArray::fromHex("80808082"));
        hdr.append(QByteArray::fromHex("80808080"));
        const QString path = file(QStringLiteral("two.hdr"));
        QVERIFY(picture_files::write_file(path, hdr));

        ov::image_freeimage img(path.toStdString());
        QVERIFY(bool(img));
        QCOMPARE(img.bytes_per_pixel(), 8);
        const auto* row = reinterpret_cast<const std::uint16_t*>(img.data_row(0));
        // 2.0 * 65535 = 131070 would wrap to 65534 in 16 bits, so only the exact value 65535 shows
        // that it was clipped.
        QCOMPARE(int(row[0]), 65535);
        QCOMPARE(int(row[3]), 65535);
        // Index 4 is the red of the second pixel. 0.5 * 65535 = 32767.5, and the tolerance accepts
        // rounding either way.
        QVERIFY(std::abs(int(row[4]) - 32767) <= 1);
    }

    void file_kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<bool>("tiff");
        QTest::addColumn<bool>("raw");
        QTest::newRow("jpeg") << "photo.jpeg" << true << false << false;
        QTest::newRow("upper-case TIF") << "x.TIF" << false << true << false;
        QTest::newRow("camera raw, upper case") << "IMG_1.CR2" << false << false << true;
        QTest::newRow("hdr counts as raw") << "scan.hdr" << false << false << true;
        QTest::newRow("png") << "shot.png" << false << false << false;
    }

    void file_kinds()
    {
        QFETCH(QString, name);
        QFETCH(bool, jpeg);
        QFETCH(bool, tiff);
        QFETCH(bool, raw);
        // A directory of its own keeps these names apart from the shared pictures and from those
        // other tests make, such as scan.hdr.
        const QString path = dir.filePath(QStringLiteral("kinds/") + name);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // QFile::copy refuses to replace a file, so one that is already there has to go first.
        QFile::remove(path);
        // Each row holds the same JPEG bytes, so the flags can differ only because of the name.
        QVERIFY(QFile::copy(file(QStringLiteral("plain.jpg")), path));
        ov::image_unified<ov::image_freeimage> loaded(path, false, false, true);
        QCOMPARE(loaded.is_jpeg, jpeg);
        QCOMPARE(loaded.is_tiff, tiff);
        QCOMPARE(loaded.is_raw, raw);
        // is_raw_suffix is given the suffix in lower case and without the dot, and has to agree
        // with what the loader found for the full path.
        QCOMPARE(ov::is_raw_suffix(QFileInfo(name).suffix().toLower()), raw);
    }

    void raw_pictures_get_display_gamma()
    {
        // Mid grey with a black and a white patch: the levels stretch keeps the ends, so the
        // grey shows the display gamma alone (128 -> 186).
        const QString path = file(QStringLiteral("IMG_2.cr2"));
        // The JPEG: prefix makes ImageMagick write JPEG data although the name ends in .cr2. The
        // loader then decodes an ordinary picture but treats it as a camera raw file.
        QVERIFY(picture_files::convert({ QStringLiteral("-size"), QStringLiteral("64x48"),
            QStringLiteral("xc:rgb(128,128,128)"), QStringLiteral("-fill"), QStringLiteral("black"),
            QStringLiteral("-draw"), QStringLiteral("rectangle 0,0 15,15"), QStringLiteral("-fill"),
            QStringLiteral("white"), QStringLiteral("-draw"),
            QStringLiteral("rectangle 48,0 63,15"), QStringLiteral("JPEG:") + path }));
        ov::image_unified<ov::image_freeimage> raw(path, false, false, true);
        QVERIFY(raw.is_raw);
        // Row 40 lies below both patches, which end at row 15. 255 * (128 / 255)^(1 / 2.2) is
        // 186.4.
        const ov::pixel_argb grey = raw.image.get(32, 40);
        QVERIFY2(std::abs(int(grey.g) - 186) <= 1, qPrintable(QString::number(grey.g)));
        QCOMPARE(int(raw.image.get(2, 2).g), 0);
        QCOMPARE(int(raw.image.get(60, 2).g), 255);

        // The float picture takes the 16-bit road: 0.5 -> gamma -> stretch, 0.5^0.4545 = 0.73.
        const QString hdr = file(QStringLiteral("scan.hdr"));
        QByteArray data("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 3\n");
        // Three pixels of 0, 0.5 and 1.0. Black and white are already at the ends of the range, so
        // the stretch leaves them alone and does not move the middle one.
        data.append(QByteArray::fromHex("00000000"
                                        "80808080"
                                        "80808081"));
        QVERIFY(picture_files::write_file(hdr, data));
        ov::image_unified<ov::image_freeimage> wide(hdr, false, false, true);
        QVERIFY(wide.is_raw);
        QCOMPARE(wide.image.bytes_per_pixel(), 8);
        const auto* row = reinterpret_cast<const std::uint16_t*>(wide.image.data_row(0));
        QCOMPARE(int(row[0]), 0);
        // With four samples per pixel, index 8 is the red of the third pixel and index 4 that of
        // the second. 0.72974 * 65535 is about 47824.
        QCOMPARE(int(row[8]), 65535);
        QVERIFY2(std::abs(int(row[4]) - 47824) < 200, qPrintable(QString::number(row[4])));
    }

    void direct_and_resource_loads_skip_metadata()
    {
        // A resource: no ExifTool, no orientation from the (stale) metadata, flags kept.
        ov::image_unified<ov::image_freeimage> resource;
        // Planted so that a loader that looked at old metadata would turn the picture and swap its
        // width and height.
        resource.metadata["Orientation"] = "Rotate 90 CW";
        resource.is_jpeg = true;
        std::string printed;
        {
            capture out(std::cout);
            QVERIFY(
                resource.load(QStringLiteral(":/gui/button/dark_normal.png"), false, false, true));
            printed = out.text();
        }
        const QImage reference(QStringLiteral(":/gui/button/dark_normal.png"));
        QCOMPARE(resource.image.width(), reference.width());
        QCOMPARE(resource.image.height(), reference.height());
        QVERIFY(resource.is_jpeg);
        // Still the one planted entry: the load neither cleared the metadata nor added to it.
        QCOMPARE(resource.metadata.size(), std::size_t(1));
        QVERIFY(!resource.orientation_corrected);
        QVERIFY(QString::fromStdString(printed).contains(
            QStringLiteral("EXIF profile detection failed or not available. Assuming sRGB")));

        // Direct: a turned JPEG stays as stored, its metadata is not read.
        const QString turned = file(QStringLiteral("direct.jpg"));
        QVERIFY(QFile::copy(file(QStringLiteral("plain.jpg")), turned));
        // The raw value 6 is what ExifTool reports as "Rotate 90 CW".
        QVERIFY(picture_files::exiftool({ QStringLiteral("-Orientation#=6"), turned }));
        // The second argument asks for the direct load. The width stays at the stored 96, while
        // the normal load below turns the 96x64 picture to 64x96.
        ov::image_unified<ov::image_freeimage> direct(turned, true, false, true);
        QCOMPARE(direct.image.width(), 96);
        QVERIFY(direct.metadata.empty());
        ov::image_unified<ov::image_freeimage> normal(turned, false, false, true);
        QCOMPARE(normal.image.width(), 64);
        QCOMPARE(normal.metadata.at("Orientation"), std::string("Rotate 90 CW"));
    }

    void every_image_class_loads()
    {
        const QString path = file(QStringLiteral("plain.jpg"));
        const pixels stored = picture_files::decode(path);
        ov::image_unified<ov::image_simple<1, unsigned char>> grey(path, false, false, true);
        ov::image_unified<ov::image_simple<3, unsigned char>> rgb(path, false, false, true);
        ov::image_unified<ov::image_simple<4, unsigned char>> argb(path, false, false, true);
        ov::image_unified<ov::image_crossbreed> cross(path, false, false, true);
        QCOMPARE(grey.image.width(), 96);
        QCOMPARE(rgb.image.height(), 64);
        QCOMPARE(argb.image.width(), 96);
        // image_crossbreed is a QImage as well, so the qualified call asks that side for its
        // width.
        QCOMPARE(cross.image.QImage::width(), 96);
        QVERIFY(rgb.is_jpeg && cross.is_jpeg);
        QVERIFY(!grey.metadata.empty());
        // Qt decodes the same JPEG (with its own settings): within a few levels.
        const unsigned char* p = rgb.image.data_row(10) + 3 * 20;
        QVERIFY(std::abs(int(p[0]) - stored.at(20, 10)[0]) <= 3);
        QVERIFY(std::abs(int(p[2]) - stored.at(20, 10)[2]) <= 3);

        using simple_argb = ov::image_unified<ov::image_simple<4, unsigned char>>;
        // A constructor cannot return a failure, so a missing file has to be visible in the image
        // itself: no pixels here, and a null QImage below.
        const simple_argb missing(file(QStringLiteral("missing.jpg")), false, false, true);
        QCOMPARE(missing.image.pixel_count(), std::size_t(0));
        const ov::image_unified<ov::image_crossbreed> missing_cross(
            file(QStringLiteral("missing.jpg")), false, false, true);
        QVERIFY(missing_cross.image.isNull());
    }

    void damaged_files_fail_with_a_message_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        const QByteArray jpeg = picture_files::read_file(dir.filePath(QStringLiteral("plain.jpg")));
        QVERIFY(!jpeg.isEmpty());
        const QByteArray big = picture_files::read_file(file(QStringLiteral("big.jpg")));
        const QByteArray png = picture_files::read_file(file(QStringLiteral("big.png")));

        // An empty name tells the test not to write a file at all, which is different from the
        // next row, where a file of zero bytes is written.
        QTest::newRow("missing file") << QByteArray() << ""
                                      << "Can't load";
        QTest::newRow("empty file") << QByteArray("") << "empty.jpg"
                                    << "empty";
        QTest::newRow("text named .jpg") << QByteArray("this is no picture\n") << "text.jpg"
                                         << "JPEG data is damaged";
        // The same bytes as in the row above. Only the suffix differs, and it decides whether the
        // message speaks of damaged JPEG data or of an unknown format.
        QTest::newRow("text named .txt") << QByteArray("this is no picture\n") << "notes.txt"
                                         << "not a picture format that can be read";
        // A cut-off JPEG can still be decoded in part, so the loader has to notice the early end
        // by itself instead of returning a half-empty picture.
        QTest::newRow("truncated JPEG") << big.left(big.size() / 3) << "cut.jpg"
                                        << "ends early";
        QTest::newRow("truncated PNG") << png.left(png.size() / 2) << "cut.png"
                                       << "damaged";
        QByteArray header_only = jpeg.left(300);
        QTest::newRow("JPEG header only") << header_only << "head.jpg"
                                          << "Can't load";
    }

    void damaged_files_fail_with_a_message()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, message);

        const QString path
            = name.isEmpty() ? file(QStringLiteral("does_not_exist.jpg")) : file(name);
        if (!name.isEmpty())
            QVERIFY(picture_files::write_file(path, content));
        std::string errors;
        ov::image_unified<ov::image_freeimage> loaded;
        loaded.metadata["stale"] = "x";
        {
            capture err(std::cerr);
            QVERIFY(!loaded.load(path, false, false, true));
            errors = err.text();
        }
        QVERIFY2(QString::fromStdString(errors).contains(message), errors.c_str());
        // After a failed load the image must test false and hold neither profile nor transform, so
        // callers cannot convert with leftovers.
        QVERIFY(!loaded.image);
        QVERIFY(loaded.image.get_icc_profile_handle() == nullptr);
        QVERIFY(loaded.image.get_icc_profile_transform() == nullptr);

        // The Qt-based classes give up as well, without a crash.
        ov::image_unified<ov::image_simple<4, unsigned char>> simple;
        // The results are ignored on purpose of the check above it: the point is only that these
        // calls come back.
        simple.load(path, false, false, true);
        ov::image_unified<ov::image_crossbreed> cross;
        cross.load(path, false, false, true);
    }

    void damaged_metadata_blocks_do_not_reach_the_decoder()
    {
        // A JPEG whose EXIF block is damaged in a way that makes FreeImage's own EXIF reader
        // crash; the pixels are readable.
        const QString path = QFINDTESTDATA("data/damaged_exif_block.jpg");
        QVERIFY(!path.isEmpty());
        ov::image_freeimage img;
        {
            capture out(std::cout);
            capture err(std::cerr);
            // load_from_memory gets the file's bytes together with its name, so this goes past
            // image_unified and its metadata reading and tries the decoder's side alone.
            img.load_from_memory(picture_files::read_file(path), path, {});
        }
        QVERIFY(bool(img));
        QCOMPARE(img.bytes_per_pixel(), 4);

        // The ICC profile (APP2) stays while the EXIF block (APP1) goes, and the scan too.
        const QString tagged = file(QStringLiteral("tagged_wide.jpg"));
        QVERIFY(QFile::copy(file(QStringLiteral("wide.jpg")), tagged));
        // Writing an artist makes ExifTool add an EXIF block, so the file now has both kinds of
        // segment to tell apart.
        QVERIFY(picture_files::exiftool({ QStringLiteral("-Artist=Tessa"), tagged }));
        const QByteArray bytes = picture_files::read_file(tagged);
        const QByteArray stripped = ov::detail::without_embedded_metadata(bytes);
        QVERIFY(bytes.contains("Exif") && !stripped.contains("Exif"));
        QVERIFY(stripped.contains("ICC_PROFILE"));
        // FF DA is the marker that starts the scan. From there to the end the stripped bytes must
        // equal the original, so the compressed pixels are untouched.
        const int scan = bytes.indexOf(QByteArray("\xFF\xDA"));
        QVERIFY(scan > 0);
        QVERIFY(stripped.endsWith(bytes.mid(scan)));
        // Bytes that are no picture stay as they are; of cut-off ones the EXIF block goes as
        // far as it reaches (here: all but the JFIF header, 20 bytes).
        QCOMPARE(ov::detail::without_embedded_metadata(QByteArray("GIF89a")), QByteArray("GIF89a"));
        // Compares only the marker: the two length bytes are taken from the file itself. It
        // confirms that the EXIF block starts at byte 20, after the 2-byte start marker and the
        // 18-byte JFIF segment.
        QVERIFY(bytes.mid(20, 4) == QByteArray("\xFF\xE1", 2) + bytes.mid(22, 2));
        // Only ten bytes of the EXIF block are left, and its length points beyond the end. The
        // rest has to be dropped without reading further, which leaves the first 20 bytes.
        QCOMPARE(ov::detail::without_embedded_metadata(bytes.left(30)), bytes.left(20));
    }

    void png_profiles_made_by_other_programs_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("adobe");
        QTest::newRow("ImageMagick, wide gamut") << "ImageMagick" << false;
        QTest::newRow("Pillow, Adobe RGB") << "Pillow" << true;
    }

    // FreeImage's PNG reader hands no profile over; the loader reads the iCCP chunk itself.
    void png_profiles_made_by_other_programs()
    {
        QFETCH(QString, program);
        QFETCH(bool, adobe);
        const QString icc = adobe ? adobe_icc : wide_icc;
        const QString path = file(QStringLiteral("%1_%2.png").arg(program).arg(adobe));
        QString error;
        if (program == QLatin1String("ImageMagick")) {
            QVERIFY2(picture_files::convert(
                         { QStringLiteral("-size"), QStringLiteral("96x64"), QStringLiteral("xc:"),
                             QStringLiteral("-sparse-color"), QStringLiteral("bilinear"),
                             QStringLiteral("0,0 red 95,0 lime 0,63 blue 95,63 yellow"),
                             QStringLiteral("-profile"), icc, path },
                         &error),
                qPrintable(error));
        } else {
            // The colour of the issue: Adobe RGB (200, 30, 30), beside a gradient.
            const QString script = QStringLiteral(
                "import sys\n"
                "from PIL import Image\n"
                "im = Image.new('RGB', (64, 48), (200, 30, 30))\n"
                "for x in range(32, 64):\n"
                "    for y in range(48):\n"
                "        im.putpixel((x, y), (x * 4, y * 5, 255 - x * 3))\n"
                "im.save(sys.argv[2], icc_profile=open(sys.argv[1], 'rb').read())\n");
            // run gives a null result on failure. A missing Pillow therefore ends the test here
            // with Python's own message in `error`.
            QVERIFY2(!picture_files::run(QStringLiteral("/usr/bin/python3"),
                         { QStringLiteral("-c"), script, icc, path }, &error)
                          .isNull(),
                qPrintable(error));
        }

        std::string printed;
        ov::image_unified<ov::image_freeimage> loaded;
        {
            capture out(std::cout);
            QVERIFY(loaded.load(path, false, false, true));
            printed = out.text();
        }
        QVERIFY2(printed.find("has embedded ICC profile") != std::string::npos, printed.c_str());
        QCOMPARE(description_of(loaded.image),
            adobe ? QStringLiteral("Adobe RGB (1998) compatible")
                  : QStringLiteral("Test wide gamut"));

        // Little CMS's own conversion of the same pixels from the same profile.
        const pixels reference = tificc_reference(path, { QStringLiteral("-i") + icc });
        QVERIFY(reference.width > 0);
        const pixels ours = in_srgb(loaded.image);
        const double difference = largest_difference(ours, reference);
        QVERIFY2(
            difference <= 1.0, qPrintable(QStringLiteral("differs by %1 levels").arg(difference)));
        if (adobe) {
            // Column 5 lies in the flat left half, as the gradient starts at column 32. Adobe RGB
            // (200, 30, 30) is (233, 24, 24) in sRGB; unconverted pixels would still show 200.
            const std::uint16_t* red = ours.at(5, 5);
            QVERIFY2(std::abs(red[0] - 233) <= 1 && std::abs(red[1] - 24) <= 1
                    && std::abs(red[2] - 24) <= 1,
                qPrintable(QStringLiteral("%1 %2 %3").arg(red[0]).arg(red[1]).arg(red[2])));
        }
    }

    // FreeImage asks libtiff for EXIF tags a picture does not have: libtiff's complaints about
    // them are dropped, its other messages go to the debug log, nothing to standard error.
    void tiff_loads_keep_libtiff_off_standard_error()
    {
        const QString tiff = file(QStringLiteral("quiet.tif"));
        QVERIFY(picture_files::convert({ QStringLiteral("-size"), QStringLiteral("40x30"),
            QStringLiteral("gradient:red-blue"), tiff }));
        // A private tag libtiff does not know: a real warning of libtiff's.
        const QString odd = file(QStringLiteral("private_tag.tif"));
        QString error;
        QVERIFY2(
            !picture_files::run(QStringLiteral("/usr/bin/python3"),
                { QStringLiteral("-c"),
                    QStringLiteral("import sys\n"
                                   "from PIL import Image, TiffImagePlugin\n"
                                   "info = TiffImagePlugin.ImageFileDirectory_v2()\n"
                                   "info[65000] = 'private'\n"
                                   "info.tagtype[65000] = 2\n"
                                   "Image.new('RGB', (20, 10), (10, 20, 30)).save(sys.argv[1], "
                                   "tiffinfo=info)\n"),
                    odd },
                &error)
                 .isNull(),
            qPrintable(error));
        // The list is shared by the whole process and may hold lines from an earlier use.
        debug_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&collect_debug);
        QString printed;
        // The result is collected instead of checked inside the block, because a failing QVERIFY
        // there would return with the message handler still installed.
        bool loaded_all = true;
        {
            stderr_file_capture err(file(QStringLiteral("stderr.txt")));
            capture out(std::cout);
            for (const QString& name : { tiff, file(QStringLiteral("deep.tif")), odd }) {
                ov::image_unified<ov::image_freeimage> loaded;
                // load stands on the left of &&, so each picture is loaded even after an earlier
                // one has failed.
                loaded_all = loaded.load(name, false, false, true) && loaded_all;
            }
            printed = err.text();
        }
        // Put back before the first check, so a failure below is reported through the usual
        // handler.
        qInstallMessageHandler(previous);
        QVERIFY(loaded_all);
        QVERIFY2(!printed.contains(QStringLiteral("TIFFFieldWithTag")), qPrintable(printed));
        QVERIFY2(printed.trimmed().isEmpty(), qPrintable(printed));
        QVERIFY2(debug_lines.filter(QStringLiteral("TIFFFieldWithTag")).isEmpty(),
            qPrintable(debug_lines.join(QLatin1Char('\n'))));
        // The private tag has to show up in the debug log. This proves that libtiff's real
        // messages are passed on and not simply silenced along with the unwanted ones.
        QVERIFY2(!debug_lines.filter(QStringLiteral("libtiff: TIFFReadDirectory")).isEmpty(),
            qPrintable(debug_lines.join(QLatin1Char('\n'))));
    }

    // A TIFF with damaged strips loads as FreeImage reads it (it goes on past strips that do not
    // decode); whole ones are read on the workers: the same pixels either way.
    void tiff_strips_whole_and_damaged_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole") << false;
        QTest::newRow("damaged") << true;
    }

    void tiff_strips_whole_and_damaged()
    {
        QFETCH(bool, damaged);
        const QString whole = file(QStringLiteral("strips.tif"));
        // Both rows use the same source file, and whichever runs first makes it. Seven rows per
        // strip split the 300 rows into 43 strips, the last with six.
        if (!QFile::exists(whole))
            QVERIFY(picture_files::convert({ file(QStringLiteral("big.jpg")),
                QStringLiteral("-compress"), QStringLiteral("LZW"), QStringLiteral("-define"),
                QStringLiteral("tiff:rows-per-strip=7"), whole }));
        QByteArray bytes = picture_files::read_file(whole);
        if (damaged) {
            // A fifth of the strip data turned into bytes LZW cannot decode, away from the
            // directory (its offset is at byte 4, little-endian).
            const int directory = int(quint8(bytes[4]) | (quint8(bytes[5]) << 8)
                | (quint8(bytes[6]) << 16) | (quint32(quint8(bytes[7])) << 24));
            // The damage covers a fifth of the file, in the half where the directory does not
            // start: from 25% to 45% if the directory is in the second half, otherwise from 55% to
            // 75%.
            const int from
                = directory > bytes.size() / 2 ? bytes.size() / 4 : bytes.size() * 11 / 20;
            std::fill(bytes.begin() + from, bytes.begin() + from + bytes.size() / 5, char(0xFF));
        }
        const QString path = file(QStringLiteral("strips_%1.tif").arg(damaged));
        QVERIFY(picture_files::write_file(path, bytes));
        ov::image_unified<ov::image_freeimage> loaded;
        {
            capture out(std::cout);
            capture err(std::cerr);
            QVERIFY(loaded.load(path, false, false, true));
        }
        const pixels reference = picture_files::decode(path);
        QCOMPARE(reference.width, 400);
        // The tolerance is zero in both rows, so strips decoded on the workers and the fallback
        // for damaged ones must give exactly what FreeImage alone gives.
        QCOMPARE(largest_difference(pixels_of(loaded.image), reference), 0.0);
    }

    void tiff_with_exif_and_profile_keeps_the_profile()
    {
        // FreeImage would read the EXIF directory after taking the profile's bytes, which
        // frees them (an address-sanitizer build shows it).
        cmsHPROFILE wide = picture_files::wide_gamut_profile();
        const QString path = file(QStringLiteral("exif_and_profile.tif"));
        QVERIFY(write_with_icc(path, FIF_TIFF, 24, picture_files::profile_bytes(wide)));
        cmsCloseProfile(wide);
        // The three tags make ExifTool create EXIF and GPS directories beside the profile. These
        // are the links counted at the end of the test.
        QVERIFY(picture_files::exiftool({ QStringLiteral("-Artist=Tessa"),
            QStringLiteral("-GPSLatitude=52.5"), QStringLiteral("-ExifImageWidth=32"), path }));
        // Confirms that the metadata really is in the file. Otherwise the load below would pass
        // without ever meeting the case.
        QCOMPARE(
            picture_files::exif_value(path, QStringLiteral("Artist")), QStringLiteral("Tessa"));

        ov::image_unified<ov::image_freeimage> loaded(path, false, false, true);
        QVERIFY(bool(loaded.image));
        QCOMPARE(description_of(loaded.image), QStringLiteral("Test wide gamut"));
        // The metadata still arrives, although the decoder is kept away from the EXIF directory.
        QCOMPARE(loaded.metadata.at("Artist"), std::string("Tessa"));
        QVERIFY(largest_difference(pixels_of(loaded.image), picture_files::decode(path)) == 0.0);
        // Only the two links changed; the file is otherwise the same.
        const QByteArray bytes = picture_files::read_file(path);
        const QByteArray neutral = ov::detail::without_embedded_metadata(bytes);
        // A TIFF finds its parts by offsets from the start of the file, so the links have to be
        // disarmed in place; taking bytes out would shift what follows.
        QCOMPARE(neutral.size(), bytes.size());
        int differing = 0;
        for (int i = 0; i < bytes.size(); ++i)
            differing += bytes[i] != neutral[i];
        QCOMPARE(differing, 2);
    }

    void reloading_after_a_failure_keeps_nothing_of_the_old_picture()
    {
        ov::image_freeimage img(file(QStringLiteral("wide.jpg")).toStdString());
        // Confirms that the first load left a transform behind, so the null checks below show that
        // it was removed and not that it never existed.
        QVERIFY(img.get_icc_profile_transform() != nullptr);
        capture err(std::cerr);
        // Loads into the same object on purpose: a failed load must first drop what the previous
        // picture left.
        img.load(file(QStringLiteral("does_not_exist.png")), {});
        QVERIFY(!img);
        QVERIFY(img.get_icc_profile_handle() == nullptr);
        QVERIFY(img.get_icc_profile_transform() == nullptr);
        QVERIFY(img.get_icc_profile_transform_reverse() == nullptr);
    }

    void loads_on_several_threads_keep_their_own_decoder_messages()
    {
        // Truncated and good pictures at once: only the truncated one may fail.
        const QByteArray big = picture_files::read_file(file(QStringLiteral("big.jpg")));
        QVERIFY(!big.isEmpty());
        const QString cut = file(QStringLiteral("threads_cut.jpg"));
        QVERIFY(picture_files::write_file(cut, big.left(big.size() / 2)));
        // The workers only count, and the main thread compares after joining. A failing QCOMPARE
        // inside a worker would merely leave that worker's function. The counters are atomic
        // because four threads raise them.
        std::atomic<int> good { 0 };
        std::atomic<int> failed { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 5; ++round) {
                    // Thread 0 loads the truncated file five times and the other three load the
                    // good one, so 5 failures and 3 * 5 = 15 successes are due. A decoder message
                    // that reached the wrong thread would shift these numbers.
                    const QString path = t == 0 ? cut : file(QStringLiteral("big.jpg"));
                    ov::image_freeimage img;
                    img.load_from_memory(picture_files::read_file(path), path, {});
                    (bool(img) ? good : failed)++;
                }
            });
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failed.load(), 5);
        QCOMPARE(good.load(), 15);
    }
};

QTEST_MAIN(tst_image_loading)
#include "tst_image_loading.moc"
