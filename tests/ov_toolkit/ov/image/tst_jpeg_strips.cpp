// A JPEG written in strips on several workers and joined must be the very file one libjpeg pass
// writes; streams the joining does not understand are refused so that the writer falls back to
// one pass.
#include "ov/image/idle_processors.h"
#include "ov/image/jpeg_codec.h"
#include "ov/image/jpeg_entropy.h"

#include "zbk/global_storage.h"

#include <QtTest/QtTest>

#include <FreeImage.h>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// What make_bitmap paints. Noise fills the entropy-coded data with many different codes, flat
// leaves almost nothing to code, and the other two lie between them with large jumps or slow
// changes.
enum class content { noise, bands, gradient, flat };

// A 32-bit bitmap, row 0 on top, as the image library keeps them.
FIBITMAP* make_bitmap(int width, int height, content kind, unsigned seed)
{
    FIBITMAP* bitmap = FreeImage_AllocateT(
        FIT_BITMAP, width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    // A fixed seed makes the noise the same on every run and platform, so a difference between two
    // encodings can be reproduced. The caller owns the bitmap and hands it to bitmap_owner.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            BYTE* p = row + 4 * x;
            switch (kind) {
            case content::noise:
                for (int c = 0; c < 3; ++c)
                    p[c] = BYTE(random());
                break;
            case content::bands: {
                // Black and white bands that change at every 8th row: the DC values jump
                // between the extremes at every strip boundary.
                const BYTE v = (y / 8) % 2 ? 255 : 0;
                p[0] = v;
                // The middle byte runs opposite to its neighbours: rows 0 to 7 hold (0, 255, 0)
                // and rows 8 to 15 (255, 0, 255). The colour components jump along with the
                // brightness.
                p[1] = BYTE(255 - v);
                p[2] = v;
                break;
            }
            case content::gradient:
                // std::max keeps the divisor at 1 for a picture one pixel wide or high. At width
                // 517 the column 258 gives 258 * 255 / 516 = 127 in whole numbers.
                p[0] = BYTE(x * 255 / std::max(1, width - 1));
                p[1] = BYTE(y * 255 / std::max(1, height - 1));
                p[2] = BYTE((x + y) & 0xFF);
                break;
            case content::flat:
                p[0] = 40;
                p[1] = 200;
                p[2] = 90;
                break;
            }
            p[3] = 255;
        }
    }
    // Different densities for the two axes, about 300 and 72 dots per inch.
    FreeImage_SetDotsPerMeterX(bitmap, 11811);
    FreeImage_SetDotsPerMeterY(bitmap, 2835);
    return bitmap;
}

// Unloads the bitmap on every way out of a test, also when a failed QVERIFY returns early. It must
// not be copied, as both copies would unload the same bitmap.
struct bitmap_owner {
    FIBITMAP* bitmap;
    ~bitmap_owner() { FreeImage_Unload(bitmap); }
};

// A picture written by libjpeg directly, set up by `setup` after the defaults.
std::vector<std::uint8_t> libjpeg_picture(
    int width, int height, int components, const std::function<void(jpeg_compress_struct&)>& setup)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard handler ends the process on an error, so there is no failure result
    // to look at here.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // Starting with a null buffer makes libjpeg allocate one and store its address and size here.
    // The memory stays the caller's, which is why it is freed by hand below and not by
    // jpeg_destroy_compress.
    jpeg_mem_dest(&cinfo, &bytes, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The input colour space must be set before this call, which derives the JPEG colour space and
    // sampling from it. `setup` comes after it, or the defaults would overwrite its changes, and
    // before jpeg_start_compress, which fixes the parameters.
    jpeg_set_defaults(&cinfo);
    setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width * components));
    // The same seed for each picture: two pictures of equal width and component count begin with
    // the same rows, whatever their height or quality.
    std::mt19937 random(7);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (JSAMPLE& s : row)
            s = JSAMPLE(random());
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied after jpeg_finish_compress, since only then have the last bytes and the final size
    // been written back to `bytes` and `size`.
    std::vector<std::uint8_t> picture(bytes, bytes + size);
    std::free(bytes);
    return picture;
}

} // namespace

// Needed by addColumn<content> and QFETCH(content, ...), which pass the value through QVariant.
// The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(content)

class tst_jpeg_strips : public QObject {
    Q_OBJECT

private slots:
    // Four workers whatever the machine has, so the tests that expect more than one strip do not
    // depend on the hardware.
    void initTestCase() { zbk::global_storage<std::string, int>::set("custom_core_count", 4); }

    void strips_give_the_bytes_of_one_pass_data()
    {
        // Flags combine a FreeImage subsampling bit with the quality in the low bits. The heights
        // are chosen around the MCU: 250 rows at 16 per MCU are 15 full MCU rows and one of 10
        // lines, while 256 divides without a rest.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("flags");
        QTest::addColumn<content>("kind");
        QTest::addColumn<int>("profile_bytes");

        QTest::newRow("4:2:0 q90 noise, height not a multiple of the MCU")
            << 333 << 250 << (JPEG_SUBSAMPLING_420 | 90) << content::noise << 0;
        QTest::newRow("4:2:0 q100 bands: the largest DC jumps")
            << 200 << 256 << (JPEG_SUBSAMPLING_420 | 100) << content::bands << 0;
        QTest::newRow("4:2:0 q10 bands")
            << 129 << 97 << (JPEG_SUBSAMPLING_420 | 10) << content::bands << 0;
        QTest::newRow("4:4:4 q95 gradient with a profile")
            << 517 << 131 << (JPEG_SUBSAMPLING_444 | 95) << content::gradient << 3144;
        QTest::newRow("4:2:2 q75 noise")
            << 64 << 200 << (JPEG_SUBSAMPLING_422 | 75) << content::noise << 0;
        QTest::newRow("4:1:1 q60 noise")
            << 301 << 97 << (JPEG_SUBSAMPLING_411 | 60) << content::noise << 0;
        QTest::newRow("libjpeg's default sampling and quality")
            << 250 << 250 << 0 << content::gradient << 0;
        QTest::newRow("flat, exact multiple of the MCU")
            << 256 << 256 << (JPEG_SUBSAMPLING_420 | 90) << content::flat << 0;
        // A single MCU row: each strip count tried, except the skipped 1, is more than there are
        // rows to hand out, and the result must still be reported as joined.
        QTest::newRow("one row") << 700 << 1 << (JPEG_SUBSAMPLING_420 | 90) << content::noise << 0;
        QTest::newRow("one column")
            << 1 << 300 << (JPEG_SUBSAMPLING_420 | 90) << content::noise << 0;
        // One APP2 marker holds at most 65519 bytes of profile after its header, so 70000 bytes
        // need a second one with the remaining 4481. The joined file has to carry both just as the
        // single pass does.
        QTest::newRow("a profile in two markers")
            << 90 << 70 << (JPEG_SUBSAMPLING_420 | 90) << content::noise << 70000;
    }

    void strips_give_the_bytes_of_one_pass()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, flags);
        QFETCH(content, kind);
        QFETCH(int, profile_bytes);
        bitmap_owner owner { make_bitmap(width, height, kind, unsigned(width * 31 + height)) };
        if (profile_bytes > 0) {
            auto profile = std::vector<BYTE>(std::size_t(profile_bytes));
            std::mt19937 random(3);
            for (BYTE& b : profile)
                b = BYTE(random());
            // FreeImage copies the profile into the bitmap, so the vector may go out of scope
            // right after.
            FreeImage_CreateICCProfile(owner.bitmap, profile.data(), long(profile.size()));
        }

        std::vector<std::uint8_t> one_pass;
        // Starts as true so that the check below proves encode_jpeg sets it to false for a single
        // strip, rather than leaving it alone.
        bool joined = true;
        QVERIFY(ov::detail::encode_jpeg(owner.bitmap, flags, 1, one_pass, &joined));
        QVERIFY(!joined);
        QVERIFY(one_pass.size() > 100);

        // Height of an MCU in lines. 4:2:0 halves the colour vertically and needs 16, as does
        // libjpeg's default sampling, used when no subsampling bit is set (the mask 0x1F000 covers
        // them). The other samplings here halve at most horizontally and need 8.
        const int mcu_height
            = (flags & JPEG_SUBSAMPLING_420) == JPEG_SUBSAMPLING_420 || (flags & 0x1F000) == 0 ? 16
                                                                                               : 8;
        // Rounded up, as a partly filled MCU row is coded in full: 250 lines give 265 / 16 = 16
        // rows, and 97 lines at 8 give 104 / 8 = 13.
        const int mcu_rows = (height + mcu_height - 1) / mcu_height;
        // Covers a few strips, one strip per MCU row, and more strips than there are rows. A count
        // of 1 comes up when the picture has a single MCU row; it is skipped because one pass
        // reports joined as false.
        for (int strips : { 2, 3, 5, mcu_rows, mcu_rows + 4 }) {
            if (strips < 2)
                continue;
            std::vector<std::uint8_t> in_strips;
            QVERIFY(ov::detail::encode_jpeg(owner.bitmap, flags, strips, in_strips, &joined));
            QVERIFY2(joined, qPrintable(QString::number(strips)));
            if (in_strips != one_pass) {
                // The form with both end iterators stops at the end of the shorter file, so files
                // of different length can be compared. When one is the start of the other, the
                // position reported is the shorter length.
                const auto at = std::mismatch(one_pass.begin(), one_pass.end(), in_strips.begin(),
                                    in_strips.end())
                                    .first
                    - one_pass.begin();
                QFAIL(qPrintable(QStringLiteral("%1 strips: %2 bytes against %3, first "
                                                "difference at byte %4")
                                     .arg(strips)
                                     .arg(in_strips.size())
                                     .arg(one_pass.size())
                                     .arg(at)));
            }
        }
    }

    // The writer cuts a picture of some size among several workers, and the file it writes is
    // the one-pass file.
    void the_writer_uses_the_strips()
    {
        bitmap_owner owner { make_bitmap(640, 480, content::noise, 11) };
        const int flags = JPEG_SUBSAMPLING_420 | 90;
        // The last argument is the number of idle processors. Passing 8 rather than asking the
        // machine keeps the answer independent of its load.
        QVERIFY(ov::detail::jpeg_strip_count_for(owner.bitmap, flags, 8) > 1);
        std::vector<std::uint8_t> one_pass;
        QVERIFY(ov::detail::encode_jpeg(owner.bitmap, flags, 1, one_pass));
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("out.jpg")).toStdString();
        std::string error;
        // No strip count is given here, so the writer decides by itself, and the answer may vary
        // with the load. The comparison holds either way because both ways must yield the same
        // bytes.
        QVERIFY(ov::detail::write_jpeg(owner.bitmap, path, flags, error));
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const QByteArray expected(
            reinterpret_cast<const char*>(one_pass.data()), int(one_pass.size()));
        QCOMPARE(written, expected);
        // Told the strips, in one pass straight into the file or in as many strips as there
        // may be: the same file.
        for (const int strips :
            { 1, 2, ov::detail::jpeg_strip_count_for(owner.bitmap, flags, 8) }) {
            // Writes over the file of the round before. As the whole content is compared, old
            // bytes left at the end would show too.
            QVERIFY(ov::detail::write_jpeg(owner.bitmap, path, flags, strips, error));
            QFile again(QString::fromStdString(path));
            QVERIFY(again.open(QIODevice::ReadOnly));
            QCOMPARE(again.readAll(), expected);
        }

        zbk::global_storage<std::string, int>::set("custom_core_count", 1);
        // One worker allowed means one strip, even with eight processors idle. The setting goes
        // back to 4 afterwards, because the idle-processor test needs more than one worker to get
        // strips.
        QCOMPARE(ov::detail::jpeg_strip_count_for(owner.bitmap, flags, 8), 1);
        zbk::global_storage<std::string, int>::set("custom_core_count", 4);
    }

    // Strips cost more processor time than one pass: with too few processors idle the writer
    // keeps to one pass, which leaves more processor time to the other programs.
    void strips_only_while_processors_are_idle_data()
    {
        QTest::addColumn<int>("idle");
        QTest::addColumn<bool>("strips");
        QTest::newRow("none idle") << 0 << false;
        QTest::newRow("one idle") << 1 << false;
        // The limit is taken from the constant itself, one below and exactly at it. The fixed rows
        // around it fit only a limit from 2 to 8, so a change beyond that has to change them as
        // well.
        QTest::newRow("just too few") << ov::detail::jpeg_strip_idle_processors - 1 << false;
        QTest::newRow("enough") << ov::detail::jpeg_strip_idle_processors << true;
        QTest::newRow("all eight") << 8 << true;
    }
    void strips_only_while_processors_are_idle()
    {
        QFETCH(int, idle);
        QFETCH(bool, strips);
        bitmap_owner owner { make_bitmap(640, 480, content::noise, 11) };
        const int flags = JPEG_SUBSAMPLING_420 | 90;
        QCOMPARE(ov::detail::jpeg_strip_count_for(owner.bitmap, flags, idle) > 1, strips);
        // Whatever the machine does now, the count of idle processors is one of its own.
        const int now = ov::detail::idle_processor_count();
        // hardware_concurrency() may return 0 when the number is unknown, so the upper limit is at
        // least 1.
        QVERIFY(now >= 0 && now <= std::max(1, int(std::thread::hardware_concurrency())));
    }

    void streams_it_cannot_join_are_refused_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("taken");
        const auto bytes = [](const std::vector<std::uint8_t>& v) {
            return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
        };
        const QByteArray baseline = bytes(libjpeg_picture(100, 40, 3, [](auto&) {}));
        QTest::newRow("baseline is taken") << baseline << true;
        // Restart markers cut the entropy-coded data into pieces that start on a byte boundary
        // with the DC prediction reset, unlike the single run of bits in a one-pass file.
        QTest::newRow("restart markers")
            << bytes(libjpeg_picture(100, 40, 3, [](auto& cinfo) { cinfo.restart_in_rows = 1; }))
            << false;
        QTest::newRow("progressive") << bytes(
            libjpeg_picture(100, 40, 3, [](auto& cinfo) { jpeg_simple_progression(&cinfo); }))
                                     << false;
        QTest::newRow("arithmetic coding")
            << bytes(libjpeg_picture(100, 40, 3, [](auto& cinfo) { cinfo.arith_code = TRUE; }))
            << false;
        // Still sequential Huffman coding; only the code tables are made to fit the picture
        // instead of being the standard ones. The reader must accept tables of other content.
        QTest::newRow("optimised tables are taken")
            << bytes(libjpeg_picture(100, 40, 3, [](auto& cinfo) { cinfo.optimize_coding = TRUE; }))
            << true;
        QTest::newRow("one component") << bytes(libjpeg_picture(100, 40, 1, [](auto&) {})) << false;
        QTest::newRow("cut short") << baseline.left(baseline.size() - 200) << false;
        // The last two bytes are the end-of-image marker. All the picture data is still there, yet
        // the stream has to be refused.
        QTest::newRow("no end marker") << baseline.left(baseline.size() - 2) << false;
        QByteArray extra_mcu = baseline;
        // Put in just before the end marker. The byte 0x55 is never the start of a marker, so the
        // 40 bytes read as 320 more bits of coded data after the last MCU is complete.
        extra_mcu.insert(extra_mcu.size() - 2, QByteArray(40, '\x55'));
        QTest::newRow("data after the last MCU") << extra_mcu << false;
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n0000") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void streams_it_cannot_join_are_refused()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, taken);
        ov::detail::jpeg_strip strip;
        QCOMPARE(
            ov::detail::read_jpeg_strip(reinterpret_cast<const std::uint8_t*>(picture.constData()),
                std::size_t(picture.size()), strip),
            taken);
        // A refused stream says nothing about the contents of `strip`, so the fields are looked at
        // only after success.
        if (taken) {
            QCOMPARE(strip.components.size(), std::size_t(3));
            QVERIFY(strip.bit_count > 0);
        }
    }

    void strips_that_do_not_belong_together_are_not_joined()
    {
        const auto read = [](const std::vector<std::uint8_t>& picture) {
            ov::detail::jpeg_strip strip;
            if (!ov::detail::read_jpeg_strip(picture.data(), picture.size(), strip))
                qFatal("a baseline picture was refused");
            return strip;
        };
        const auto quality = [](int q) {
            // Captures q by value, as the inner lambda outlives the call that made it.
            return [q](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, q, TRUE); };
        };
        // 32 lines are two full MCU rows of 16, so the next strip can follow without a gap; 32 +
        // 16 gives the 48 lines passed to the join. `other` differs in its quantisation tables.
        // `wider` has 7 MCUs per row just like the 100-pixel strips, so counting MCUs would not
        // tell them apart and the width itself has to be compared.
        const ov::detail::jpeg_strip top = read(libjpeg_picture(100, 32, 3, quality(90)));
        const ov::detail::jpeg_strip same = read(libjpeg_picture(100, 16, 3, quality(90)));
        const ov::detail::jpeg_strip other = read(libjpeg_picture(100, 16, 3, quality(80)));
        const ov::detail::jpeg_strip wider = read(libjpeg_picture(108, 16, 3, quality(90)));
        std::vector<std::uint8_t> out;
        QVERIFY(ov::detail::join_jpeg_strips({ top, same }, 48, out));
        out.clear();
        QVERIFY(!ov::detail::join_jpeg_strips({ top, other }, 48, out));
        out.clear();
        QVERIFY(!ov::detail::join_jpeg_strips({ top, wider }, 48, out));
        out.clear();
        // The height in a JPEG frame header has 16 bits, at most 65535, so 70000 lines cannot be
        // written.
        QVERIFY(!ov::detail::join_jpeg_strips({ top, same }, 70000, out));
        out.clear();
        // With no strip there is no header to take over, so the empty list must be refused.
        QVERIFY(!ov::detail::join_jpeg_strips({}, 48, out));
    }
};

// The guiless main sets up only a core application: nothing here opens a window, so the test runs
// without a display.
QTEST_GUILESS_MAIN(tst_jpeg_strips)
#include "tst_jpeg_strips.moc"
