// Our LZW codec for TIFF strips against libtiff's own: the encoder must give libtiff's bytes
// exactly (files are compared by checksum elsewhere, and a reset or code width that differs
// anywhere changes every byte after it), the decoder must read what libtiff writes, and where
// it takes a strip at all it must give what libtiff gives, damaged strips included.
#include "ov/image/image_freeimage.h"
#include "ov/image/tiff_lzw.h"

#include "libtiff_strips.h"
#include "support/event_wait.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <FreeImage.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using bytes = libtiff_strips::bytes;
using libtiff_strips::libtiff_decode;
using libtiff_strips::libtiff_encode;

bytes our_encode(const bytes& data, std::size_t piece)
{
    ov::detail::lzw_encoder encoder;
    encoder.start();
    for (std::size_t at = 0; at < data.size(); at += piece)
        encoder.add(data.data() + at, std::min(piece, data.size() - at));
    encoder.finish();
    return bytes(encoder.data(), encoder.data() + encoder.size());
}

bool our_decode(const bytes& codes, std::size_t size, bytes& out)
{
    out.assign(size + ov::detail::lzw_output_slack, 0xA5);
    const bool ok = ov::detail::lzw_decode(codes.data(), codes.size(), out.data(), size);
    out.resize(size);
    return ok;
}

// The table resets in a code stream, by kind: when the table was full, and earlier (libtiff's
// check of the compression ratio).
struct resets {
    int full = 0;
    int early = 0;
};

resets resets_in(const bytes& codes)
{
    resets found;
    std::size_t bit = 0;
    int width = 9;
    unsigned next = 0;
    bool first = true;
    while (bit + std::size_t(width) <= codes.size() * 8) {
        unsigned code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code = (code << 1) | ((codes[bit / 8] >> (7 - bit % 8)) & 1);
        if (code == 257)
            break;
        if (code == 256) {
            if (!first)
                ++(next == 4093 ? found.full : found.early);
            width = 9;
            next = 0;
            continue;
        }
        first = false;
        // The first code after a reset makes no entry.
        if (next == 0) {
            next = 258;
            continue;
        }
        ++next;
        if (next >= (1u << width) - 1 && width < 12)
            ++width;
    }
    return found;
}

bytes random_bytes(std::size_t size, unsigned seed, int range = 256)
{
    std::mt19937 random(seed);
    bytes data(size);
    for (auto& b : data)
        b = (unsigned char)(random() % unsigned(range));
    return data;
}

bytes concatenated(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The rows of a plasma fractal (a natural picture's statistics) as the TIFF writer hands them to
// LZW: red, green, blue and opaque alpha, each sample as its difference from the pixel before.
bytes photo_strips(const QString& folder, int width, int height)
{
    const QString path = folder + QStringLiteral("/plasma.png");
    QProcess convert;
    convert.start(QStringLiteral("/usr/bin/convert"),
        { QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
            QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("plasma:fractal"),
            QStringLiteral("-blur"), QStringLiteral("0x1"), QStringLiteral("PNG24:") + path });
    if (!convert.waitForFinished(test_support::event_wait_ms()) || convert.exitCode() != 0)
        return {};
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, QFile::encodeName(path).constData());
    if (!loaded)
        return {};
    FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(loaded);
    FreeImage_Unload(loaded);
    bytes rows;
    for (int y = height - 1; y >= 0; --y) {
        const BYTE* in = FreeImage_GetScanLine(bitmap, y);
        unsigned char previous[4] = { 0, 0, 0, 0 };
        for (int x = 0; x < width; ++x, in += 4) {
            const unsigned char sample[4]
                = { in[FI_RGBA_RED], in[FI_RGBA_GREEN], in[FI_RGBA_BLUE], 0xFF };
            for (int k = 0; k < 4; ++k) {
                rows.push_back((unsigned char)(sample[k] - previous[k]));
                previous[k] = sample[k];
            }
        }
    }
    FreeImage_Unload(bitmap);
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(bytes)

class tst_tiff_lzw : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        ov::image_freeimage::init();
        // libtiff's complaints about the damaged strips below are expected.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    }

    void encoder_gives_libtiffs_bytes_data()
    {
        QTest::addColumn<bytes>("data");
        QTest::addColumn<int>("full_resets");
        QTest::addColumn<int>("early_resets");
        // -1: any number.
        QTest::newRow("one byte") << bytes { 0x42 } << 0 << 0;
        QTest::newRow("two bytes") << bytes { 0, 255 } << 0 << 0;
        QTest::newRow("random 100 kB") << random_bytes(100000, 1) << -1 << -1;
        QTest::newRow("random 1 MB, the table fills again and again")
            << random_bytes(1000000, 2) << 1 << -1;
        QTest::newRow("all the same byte, strings of up to 1400 bytes")
            << bytes(1000000, 0x33) << 0 << 0;
        bytes gradient(300000);
        for (std::size_t i = 0; i < gradient.size(); ++i)
            gradient[i] = (unsigned char)(i / 7);
        QTest::newRow("gradient") << gradient << -1 << -1;
        bytes pattern(200000);
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = (unsigned char)"RGBa"[i % 4];
        QTest::newRow("repeating pixel") << pattern << 0 << 0;
        QTest::newRow("four values at random") << random_bytes(500000, 3, 4) << -1 << -1;
        QTest::newRow("runs, then noise: the ratio check resets the table")
            << concatenated(bytes(40000, 0), random_bytes(200000, 4)) << -1 << 1;
        QTest::newRow("noise, then runs")
            << concatenated(random_bytes(50000, 5), bytes(50000, 9)) << -1 << -1;
        const bytes photo = photo_strips(dir.path(), 640, 400);
        QVERIFY(!photo.empty());
        QTest::newRow("a natural picture's rows, differenced") << photo << -1 << -1;
        // Small noise around a level, as a picture's differences are: resets of both kinds.
        bytes noisy(2000000);
        std::mt19937 random(6);
        for (std::size_t i = 0; i < noisy.size(); ++i)
            noisy[i] = (unsigned char)(int(random() % 17) - 8 + ((i / 50000) % 2 ? 0 : 100));
        QTest::newRow("noisy levels") << noisy << -1 << -1;
    }

    void encoder_gives_libtiffs_bytes()
    {
        QFETCH(bytes, data);
        QFETCH(int, full_resets);
        QFETCH(int, early_resets);
        const bytes theirs = libtiff_encode(data);
        QVERIFY(!theirs.empty());
        const bytes ours = our_encode(data, data.size());
        QCOMPARE(ours.size(), theirs.size());
        QVERIFY(ours == theirs);
        // Fed in pieces (as rows are), the strip is the same.
        for (std::size_t piece : { std::size_t(1), std::size_t(3), std::size_t(4093) })
            if (data.size() < 300000 || piece > 1)
                QVERIFY(our_encode(data, piece) == theirs);
        const resets found = resets_in(theirs);
        if (full_resets >= 0)
            QVERIFY2(found.full >= full_resets, qPrintable(QString::number(found.full)));
        if (early_resets >= 0)
            QVERIFY2(found.early >= early_resets, qPrintable(QString::number(found.early)));

        bytes decoded;
        QVERIFY(our_decode(theirs, data.size(), decoded));
        QVERIFY(decoded == data);
        bytes by_libtiff;
        QVERIFY(libtiff_decode(ours, data.size(), data.size(), by_libtiff));
        QVERIFY(by_libtiff == data);
        // Asked for less than the strip holds, both stop where the output is full, also in the
        // middle of a string.
        for (std::size_t part : { data.size() / 2, data.size() - 1, std::size_t(1) }) {
            if (part == 0 || part >= data.size())
                continue;
            QVERIFY(our_decode(theirs, part, decoded));
            QVERIFY(std::equal(decoded.begin(), decoded.end(), data.begin()));
        }
    }

    // Every length up to past the first table reset: random bytes make about one code per
    // byte, so each code-width change and the reset fall on every possible last code, where
    // the end code's width depends on the string the encoder still holds.
    void encoder_matches_at_every_length_through_the_code_widths()
    {
        const bytes data = random_bytes(4600, 7);
        for (std::size_t size = 1; size <= data.size(); ++size) {
            const bytes part(data.begin(), data.begin() + std::ptrdiff_t(size));
            const bytes theirs = libtiff_encode(part);
            const bytes ours = our_encode(part, part.size());
            if (ours != theirs)
                QFAIL(qPrintable(QStringLiteral("differs at %1 bytes").arg(size)));
            bytes decoded;
            if (!our_decode(theirs, size, decoded) || decoded != part)
                QFAIL(qPrintable(QStringLiteral("does not decode at %1 bytes").arg(size)));
        }
        // The same over strings that grow (a run), where width changes come at other bytes.
        for (std::size_t size = 1; size <= 30000; size += 37) {
            const bytes part
                = concatenated(bytes(size / 3, 1), random_bytes(size - size / 3, 8, 3));
            if (our_encode(part, 1000) != libtiff_encode(part))
                QFAIL(qPrintable(QStringLiteral("differs at %1 bytes").arg(size)));
        }
    }

    void empty_strip_is_an_end_code()
    {
        const bytes ours = our_encode({}, 1);
        QCOMPARE(ours, (bytes { 0x80, 0x80 }));
        bytes decoded;
        QVERIFY(!our_decode(ours, 1, decoded));
    }

    // Damaged strips: where our decoder gives a result, libtiff gives the same; the damage it
    // must leave to libtiff it does leave.
    void damaged_strips_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("at");
        // What our decoder must answer: 1 decodes, 0 leaves it to libtiff, -1 either.
        QTest::addColumn<int>("decodes");
        enum { cut, flip, zero, fill, old_style, trailing };
        for (int at : { 0, 1, 2, 10, 500, 5000, 12000 }) {
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(at))) << int(cut) << at << 0;
            QTest::newRow(qPrintable(QStringLiteral("byte %1 flipped").arg(at)))
                << int(flip) << at << -1;
            QTest::newRow(qPrintable(QStringLiteral("byte %1 zero").arg(at)))
                << int(zero) << at << -1;
            QTest::newRow(qPrintable(QStringLiteral("0xFF from %1").arg(at)))
                << int(fill) << at << (at == 0 ? 0 : -1);
        }
        QTest::newRow("old-style first bytes") << int(old_style) << 0 << 0;
        QTest::newRow("bytes after the end code") << int(trailing) << 0 << 1;
    }

    void damaged_strips()
    {
        QFETCH(int, damage);
        QFETCH(int, at);
        QFETCH(int, decodes);
        const bytes data = concatenated(photo_strips(dir.path(), 200, 40), bytes(3000, 7));
        QVERIFY(data.size() > 30000);
        bytes codes = libtiff_encode(data);
        QVERIFY(std::size_t(at) < codes.size());
        switch (damage) {
        case 0:
            codes.resize(std::size_t(at));
            break;
        case 1:
            codes[std::size_t(at)] ^= 0x5A;
            break;
        case 2:
            codes[std::size_t(at)] = 0;
            break;
        case 3:
            std::fill(codes.begin() + at, codes.end(), 0xFF);
            break;
        case 4:
            codes[0] = 0;
            codes[1] |= 1;
            break;
        default:
            codes.insert(codes.end(), { 0x12, 0x34, 0x56 });
            break;
        }
        bytes ours, theirs;
        const bool our_result = our_decode(codes, data.size(), ours);
        const bool their_result
            = !codes.empty() && libtiff_decode(codes, data.size(), data.size(), theirs);
        if (decodes >= 0)
            QCOMPARE(int(our_result), decodes);
        if (our_result) {
            QVERIFY(their_result);
            QVERIFY(ours == theirs);
        }
    }

    // The whole writer against FreeImage's own: the same file, byte for byte.
    void saved_tiff_is_freeimages_file_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("strips of several rows") << 300 << 200;
        QTest::newRow("strips of one row") << 2500 << 30;
        QTest::newRow("one pixel") << 1 << 1;
    }

    void saved_tiff_is_freeimages_file()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
        std::mt19937 random { unsigned(width) };
        for (int y = 0; y < height; ++y) {
            BYTE* row = FreeImage_GetScanLine(bitmap, y);
            for (int x = 0; x < width; ++x, row += 4) {
                row[FI_RGBA_RED] = BYTE(x * 255 / width + int(random() % 9));
                row[FI_RGBA_GREEN] = BYTE(y * 255 / height);
                row[FI_RGBA_BLUE] = BYTE((x * y) / 7 + int(random() % 5));
                row[FI_RGBA_ALPHA] = BYTE(x % 50 == 0 ? random() : 0xFF);
            }
        }
        // FreeImage's rows run bottom-up, the image library's top-down.
        FIBITMAP* turned = FreeImage_Clone(bitmap);
        FreeImage_FlipVertical(turned);
        const QString theirs = dir.filePath(QStringLiteral("freeimage.tif"));
        const bool saved
            = FreeImage_Save(FIF_TIFF, turned, QFile::encodeName(theirs).constData(), TIFF_LZW);
        FreeImage_Unload(turned);
        QVERIFY(saved);
        ov::image_freeimage img;
        img.set_bitmap(bitmap);
        const QString ours = dir.filePath(QStringLiteral("ours.tif"));
        QVERIFY(img.save(ours, -1));
        QFile a(theirs), b(ours);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray expected = a.readAll();
        QVERIFY(expected.size() > 8);
        QCOMPARE(b.readAll(), expected);
    }
};

QTEST_GUILESS_MAIN(tst_tiff_lzw)
#include "tst_tiff_lzw.moc"
