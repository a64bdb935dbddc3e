/*
 * Checks how images are made, copied, moved and converted between FreeImage bitmaps, plain aligned
 * buffers, the QImage-based crossbreed and the unified wrapper that adds metadata and file-type
 * flags. Most conversion tests build a source with patterned(), convert it and work out each
 * expected pixel again from the same coordinates. Refused conversions arrive as exceptions,
 * whereas a crossbreed that cannot get its pixels ends up null and reports through a message box.
 * A box_watcher therefore has to exist before the images whose boxes it records. The tests that
 * read picture files first write them with Qt to the temporary directory.
 */
#include "box_watcher.h"

#include "ov/image/exception.h"
#include "ov/image/image_crossbreed.h"
#include "ov/image/image_freeimage.h"
#include "ov/image/image_simple.h"
#include "ov/image/image_unified.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

// Passed to every constructor here that reads a file; no test looks at its contents.
std::map<std::string, std::string> no_metadata;

// Neighbours differ by 7 in x, 13 in y and 41 in the channel, so a shifted pixel or swapped
// channels change the value. It wraps at 256: pattern(30, 5, 2) is 210 + 65 + 82 = 357, stored as
// 101.
std::uint8_t pattern(int x, int y, int channel)
{
    return static_cast<std::uint8_t>(x * 7 + y * 13 + channel * 41);
}

// A FreeImage bitmap of the given depth whose channel c of pixel (x, y) is pattern(x, y, c);
// 1- and 4-bit bitmaps keep their grey palette and get index (x + y) mod 2 or mod 16.
ov::image_freeimage patterned(int w, int h, int bits)
{
    ov::image_freeimage img;
    // Four 16-bit channels need the type FIT_RGBA16, which only FreeImage_AllocateT can ask for;
    // FreeImage_Allocate makes standard bitmaps.
    img.set_bitmap(bits == 64 ? FreeImage_AllocateT(FIT_RGBA16, w, h, 64)
                              : FreeImage_Allocate(w, h, bits, 0x00FF0000, 0x0000FF00, 0x000000FF));
    if (bits == 1 || bits == 4) {
        RGBQUAD* palette = FreeImage_GetPalette(img.get_bitmap());
        const int entries = 1 << bits;
        for (int i = 0; i < entries; ++i) {
            // Spreads the indices evenly from black to white: index 5 of 16 becomes 5 * 255 / 15 =
            // 85. palette_grey() computes the same ramp as index * 17, so the two must change
            // together.
            const auto grey = static_cast<BYTE>(i * 255 / (entries - 1));
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = grey;
        }
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* row = img.data_row(y);
        for (int x = 0; x < w; ++x) {
            if (bits == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are only
                // ever set, which relies on FreeImage handing out zeroed pixels.
                if ((x + y) % 2)
                    row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            } else if (bits == 4) {
                const int index = (x + y) % 16;
                // Even columns use the high half of the byte. In row 3, x = 2 has index 5 and x =
                // 3 has index 6, so byte 1 becomes 0x56.
                row[x / 2] |= static_cast<unsigned char>(x % 2 ? index : index << 4);
            } else {
                // At 64 bits the odd bytes, the high halves of the channels on a little-endian
                // machine, take a pattern channel three further on. The first channel of pixel (0,
                // 0) thus gets 0 as low byte and 4 * 41 = 164 as high byte, so a conversion that
                // kept the wrong half would show.
                for (int c = 0; c < bits / 8; ++c)
                    row[x * (bits / 8) + c] = pattern(x, y, c + 3 * (bits == 64 && c % 2));
            }
        }
    }
    return img;
}

// Grey value FreeImage's palette gives the index at (x, y) of a patterned 1- or 4-bit image.
int palette_grey(int x, int y, int bits)
{
    // At (9, 8) x + y is 17: with 1 bit that is index 1 and grey 255, with 4 bits index 1 and grey
    // 17.
    return bits == 1 ? ((x + y) % 2) * 255 : ((x + y) % 16) * 17;
}

template <int N> void write_everywhere(ov::image_simple<N, unsigned char>& img)
{
    // Every pixel byte and the 16 spare bytes behind the last pixel: out of bounds would show
    // under the address sanitizer.
    const std::size_t bytes = img.pixel_count() * N;
    // A 3 x 5 image of three channels gets 45 + 16 = 61 bytes written. The image must have a
    // block, since the 16 bytes are written even for a pixel count of 0.
    std::memset(img.data(), 0xAB, bytes + 16);
}

// What code written for any image class sees of an image's pixel bytes.
template <class Image> std::size_t none_or_size(const Image& img)
{
    // For a crossbreed the answers have to come from its QImage pixels; its image_simple part has
    // no block and would give 0.
    return img.allocation() ? img.pixel_count() * std::size_t(img.bytes_per_pixel()) : 0;
}

} // namespace

// The tests do not depend on their order: each makes its own sources, and the two that read
// pictures write them first, under different names.
class tst_image_conversions : public QObject {
    Q_OBJECT

private slots:
    void simple_buffer_is_aligned_with_spare_bytes_data();
    void simple_buffer_is_aligned_with_spare_bytes();
    void simple_of_no_pixels_has_no_block_data();
    void simple_of_no_pixels_has_no_block();
    void simple_copies_are_independent();
    void simple_grey_from_freeimage_data();
    void simple_grey_from_freeimage();
    void simple_grey_from_16_or_24_bits_is_refused();
    void simple_rgb_from_freeimage_keeps_blue_green_red();
    void simple_rgb_from_other_depths_is_refused();
    void simple_argb_from_freeimage_data();
    void simple_argb_from_freeimage();
    void simple_from_a_large_image_copies_every_row();
    void simple_read_through_qt();
    void crossbreed_fill_and_parts();
    void crossbreed_reports_an_image_it_cannot_have();
    void crossbreed_reports_from_a_worker_thread_on_the_gui_thread();
    void crossbreed_read_through_qt();
    void crossbreed_assignment();
    void unified_new_images_data();
    void unified_new_images();
    void unified_crossbreed_from_freeimage_data();
    void unified_crossbreed_from_freeimage();
    void unified_crossbreed_copies_are_deep();
    void unified_simple_copy_and_assignment();
};

void tst_image_conversions::simple_buffer_is_aligned_with_spare_bytes_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("1 x 1") << 1 << 1;
    QTest::newRow("3 x 5") << 3 << 5;
    // With three channels a row takes 51 bytes, no multiple of 4 or 16, so any padding between
    // rows would show in the line length and the row address.
    QTest::newRow("17 x 3") << 17 << 3;
    QTest::newRow("640 x 480") << 640 << 480;
}

void tst_image_conversions::simple_buffer_is_aligned_with_spare_bytes()
{
    QFETCH(int, w);
    QFETCH(int, h);
    ov::image_simple<1, unsigned char> grey(w, h, true);
    ov::image_simple<3, unsigned char> rgb(w, h, true);
    ov::image_simple<4, unsigned char> argb(w, h, true);
    // A failing check returns from this lambda only. The test function is marked as failed but
    // goes on with the next image.
    const auto check = [&](auto& img, int n) {
        QCOMPARE(img.width(), w);
        QCOMPARE(img.height(), h);
        QCOMPARE(img.pixel_count(), std::size_t(w) * std::size_t(h));
        QCOMPARE(img.bytes_per_line(), w * n);
        const auto data = reinterpret_cast<std::uintptr_t>(img.data());
        const auto block = reinterpret_cast<std::uintptr_t>(img.allocation());
        QCOMPARE(data % 16, std::uintptr_t(0));
        // The pixels must start 1 to 16 bytes into the block. If the block is already aligned to
        // 16, the distance has to be the full 16, never 0.
        QVERIFY(data > block && data - block <= 16);
        // Checking the last row covers the stride over the whole height.
        QVERIFY(reinterpret_cast<std::uintptr_t>(img.data_row(h - 1))
            == data + std::uintptr_t((h - 1) * w * n));
    };
    check(grey, 1);
    check(rgb, 3);
    check(argb, 4);
    write_everywhere(grey);
    write_everywhere(rgb);
    write_everywhere(argb);
}

void tst_image_conversions::simple_of_no_pixels_has_no_block_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("0 x 0") << 0 << 0;
    QTest::newRow("width 0") << 0 << 9;
    QTest::newRow("height 0") << 9 << 0;
    // As an unsigned size, -4 * 9 would be an enormous pixel count, so the sign has to be looked
    // at before multiplying.
    QTest::newRow("negative width") << -4 << 9;
}

void tst_image_conversions::simple_of_no_pixels_has_no_block()
{
    QFETCH(int, w);
    QFETCH(int, h);
    ov::image_simple<4, unsigned char> img(w, h, true);
    QVERIFY(img.data() == nullptr);
    QVERIFY(img.allocation() == nullptr);
    QCOMPARE(img.pixel_count(), std::size_t(0));
    // Copying an image without a block must give another one without a block.
    ov::image_simple<4, unsigned char> copy(img);
    QVERIFY(copy.data() == nullptr);
}

void tst_image_conversions::simple_copies_are_independent()
{
    ov::image_simple<3, unsigned char> a(5, 4, true);
    std::memset(a.data(), 7, a.pixel_count() * 3);
    ov::image_simple<3, unsigned char> b(a);
    QVERIFY(b.data() != a.data());
    QCOMPARE(std::memcmp(a.data(), b.data(), a.pixel_count() * 3), 0);
    // Writing through the copy must not reach a, which would happen if both pointed to the same
    // block.
    b.data()[0] = 9;
    QCOMPARE(int(a.data()[0]), 7);

    ov::image_simple<3, unsigned char> c(1, 1, true);
    // c starts as 1 x 1, so the assignment has to replace its block and its dimensions, not just
    // copy bytes into it.
    c = a;
    QCOMPARE(c.width(), 5);
    QCOMPARE(std::memcmp(a.data(), c.data(), a.pixel_count() * 3), 0);
    // Self-assignment through a second name. An operator that released its own block before
    // copying would lose the pixels read back below; byte 14 is the last one of the first row, 5 *
    // 3 = 15 bytes long.
    auto& same = c;
    c = same;
    QCOMPARE(c.width(), 5);
    QCOMPARE(int(c.data()[14]), 7);

    ov::image_simple<3, unsigned char> d(std::move(c));
    // c is read after the move on purpose: it must have given up its block, or two images would
    // own the same one.
    QVERIFY(c.data() == nullptr);
    QCOMPARE(d.height(), 4);
    // An image that was moved from must still accept a new value.
    c = std::move(d);
    QCOMPARE(c.height(), 4);
    QVERIFY(d.data() == nullptr);
}

void tst_image_conversions::simple_grey_from_freeimage_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("8 bits: rows copied") << 8;
    QTest::newRow("32 bits: mean of blue, green, red") << 32;
    QTest::newRow("64 bits: sum over 768") << 64;
    QTest::newRow("1 bit: through the palette") << 1;
    QTest::newRow("4 bits: through the palette") << 4;
}

void tst_image_conversions::simple_grey_from_freeimage()
{
    QFETCH(int, bits);
    // Odd width, so that the source rows are padded and (below 8 bits) shorter than the width.
    const int w = 13, h = 3;
    // For 13 pixels the used part of a row is 2 bytes at 1 bit, 7 at 4 bits and 13 at 8 bits,
    // padded to 4, 8 and 16.
    const ov::image_freeimage source = patterned(w, h, bits);
    const ov::image_simple<1, unsigned char> grey(source);
    QCOMPARE(grey.width(), w);
    QCOMPARE(grey.height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Divisions drop the remainder, as the conversion must too. At 32 bits pixel (0, 0)
            // has 0, 41 and 82, which gives 123 / 3 = 41; the fourth byte does not count.
            int expected = 0;
            if (bits == 8)
                expected = pattern(x, y, 0);
            else if (bits == 32)
                expected = (pattern(x, y, 0) + pattern(x, y, 1) + pattern(x, y, 2)) / 3;
            else if (bits == 64) {
                // Dividing by 768 = 3 * 256 takes the mean and the high byte in one step. Three
                // channels at 65535 give 196605 / 768 = 255, so the result fits a byte.
                const auto* wide = reinterpret_cast<const std::uint16_t*>(source.data_row(y));
                expected = (wide[4 * x] + wide[4 * x + 1] + wide[4 * x + 2]) / 768;
            } else
                expected = palette_grey(x, y, bits);
            QCOMPARE(int(grey.data_row(y)[x]), expected);
        }
    // The source is left as it was.
    QCOMPARE(int(FreeImage_GetBPP(source.get_bitmap())), bits);
}

void tst_image_conversions::simple_grey_from_16_or_24_bits_is_refused()
{
    for (int bits : { 16, 24 }) {
        const ov::image_freeimage source = patterned(4, 4, bits);
        try {
            ov::image_simple<1, unsigned char> grey(source);
            QFAIL("a grey image was made from a depth without a defined grey value");
        } catch (const std::string& text) {
            // The refusal comes as a std::string. Only its beginning, the failed condition, is
            // compared, so the text after it may change.
            QVERIFY2(
                QString::fromStdString(text).startsWith("assert \"bpp==4||bpp==8\""), text.c_str());
        }
    }
}

void tst_image_conversions::simple_rgb_from_freeimage_keeps_blue_green_red()
{
    // A row of 15 bytes is padded to 16 in the bitmap but packed in the plain image; copying the
    // bitmap as one piece would shift row 1 by a byte.
    const ov::image_freeimage source = patterned(5, 3, 24);
    const ov::image_simple<3, unsigned char> rgb(source);
    QCOMPARE(rgb.width(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(int(rgb.data_row(y)[3 * x + c]), int(pattern(x, y, c)));
}

void tst_image_conversions::simple_rgb_from_other_depths_is_refused()
{
    for (int bits : { 8, 32 }) {
        const ov::image_freeimage source = patterned(4, 4, bits);
        try {
            ov::image_simple<3, unsigned char> rgb(source);
            QFAIL("a 3-channel image was made from another depth");
        } catch (const ov::exception& e) {
            // Unlike the grey conversion, this one refuses with an ov::exception, and code that
            // catches it depends on the type.
            QCOMPARE(QString(e.what()), QString("ERROR: unsupported image conversion."));
        }
    }
}

void tst_image_conversions::simple_argb_from_freeimage_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("32 bits: rows copied") << 32;
    QTest::newRow("24 bits: converted, opaque") << 24;
    QTest::newRow("8 bits: grey through the palette") << 8;
    QTest::newRow("1 bit") << 1;
}

void tst_image_conversions::simple_argb_from_freeimage()
{
    QFETCH(int, bits);
    const int w = 9, h = 4;
    const ov::image_freeimage source = patterned(w, h, bits);
    const ov::image_simple<4, unsigned char> argb(source);
    QCOMPARE(argb.width(), w);
    QCOMPARE(argb.height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = argb.data_row(y) + 4 * x;
            if (bits == 32) {
                // All four bytes are compared, so the alpha value has to come through unchanged.
                QCOMPARE(std::memcmp(p, source.data_row(y) + 4 * x, 4), 0);
            } else if (bits == 24) {
                for (int c = 0; c < 3; ++c)
                    QCOMPARE(int(p[c]), int(pattern(x, y, c)));
                // The source has no alpha, so the conversion has to fill it in; left at 0, the
                // picture would be fully transparent.
                QCOMPARE(int(p[3]), 255);
            } else {
                // FreeImage gives a new 8-bit bitmap a grey palette and patterned() leaves it
                // alone, so there the index is already the grey value. Alpha is not checked for
                // these depths.
                const int grey = bits == 8 ? pattern(x, y, 0) : palette_grey(x, y, bits);
                QCOMPARE(int(p[0]), grey);
                QCOMPARE(int(p[1]), grey);
                QCOMPARE(int(p[2]), grey);
            }
        }
}

void tst_image_conversions::simple_from_a_large_image_copies_every_row()
{
    // Big enough for the copy to be spread over the workers.
    const int w = 1000, h = 333;
    const ov::image_freeimage source = patterned(w, h, 32);
    const ov::image_simple<4, unsigned char> argb(source);
    // Whole rows are compared, so a band left out where the shares of two workers meet would show.
    // 333 rows do not divide evenly among 2, 4 or 8 workers.
    for (int y = 0; y < h; ++y)
        QCOMPARE(std::memcmp(argb.data_row(y), source.data_row(y), std::size_t(w) * 4), 0);
    // Both images are packed, so one comparison covers all 1000 * 333 * 4 = 1332000 bytes.
    const ov::image_simple<4, unsigned char> copy(argb);
    QCOMPARE(std::memcmp(copy.data(), argb.data(), argb.pixel_count() * 4), 0);
    const ov::image_unified<ov::image_crossbreed> shown(source);
    for (int y = 0; y < h; ++y)
        QCOMPARE(
            std::memcmp(shown.image.constScanLine(y), source.data_row(y), std::size_t(w) * 4), 0);
}

void tst_image_conversions::simple_read_through_qt()
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 255));
    picture.setPixel(1, 0, qRgba(200, 100, 0, 255));
    // The one half-transparent pixel; it shows whether alpha survives the way through the file.
    picture.setPixel(2, 0, qRgba(1, 2, 4, 128));
    picture.setPixel(0, 1, qRgba(255, 255, 255, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 255));
    picture.setPixel(2, 1, qRgba(90, 60, 30, 255));
    // PNG is lossless and stores alpha, so the pixels read back can be compared exactly.
    const QString path = QDir::temp().absoluteFilePath("picture.png");
    QVERIFY(picture.save(path));

    // Surrounding blanks, as a path pasted from elsewhere may have.
    const QString padded = "  " + path + "\n";
    const ov::image_simple<3, unsigned char> rgb(padded, false, no_metadata);
    QCOMPARE(rgb.width(), 3);
    QCOMPARE(rgb.height(), 2);
    // Through Qt the order is red, green, blue (from FreeImage it is blue, green, red).
    QCOMPARE(int(rgb.data_row(0)[0]), 10);
    QCOMPARE(int(rgb.data_row(0)[1]), 20);
    QCOMPARE(int(rgb.data_row(0)[2]), 30);
    // Index 3 is the first channel of the second pixel, so this also checks that pixels are three
    // bytes apart.
    QCOMPARE(int(rgb.data_row(0)[3]), 200);

    const ov::image_simple<1, unsigned char> grey(path, false, no_metadata);
    // The three channels differ and the result must be their plain mean, 20, not a weighted grey.
    QCOMPARE(int(grey.data_row(0)[0]), (10 + 20 + 30) / 3);
    QCOMPARE(int(grey.data_row(1)[2]), (90 + 60 + 30) / 3);

    const ov::image_simple<4, unsigned char> argb(path, false, no_metadata);
    const auto* words = reinterpret_cast<const std::uint32_t*>(argb.data());
    // Read as a 32-bit word the pixel is alpha 255, then 10, 20, 30. On a little-endian machine
    // the bytes lie blue first, the reverse of the three-channel image above.
    QCOMPARE(words[0], 0xFF0A141Eu);
    QCOMPARE(words[2], std::uint32_t(picture.pixel(2, 0)));

    // A file that cannot be read gives an empty image, not an exception, so callers have to look
    // at the size.
    const ov::image_simple<4, unsigned char> missing(
        QDir::temp().absoluteFilePath("no such picture.png"), false, no_metadata);
    QCOMPARE(missing.width(), 0);
    QVERIFY(missing.data() == nullptr);
}

void tst_image_conversions::crossbreed_fill_and_parts()
{
    box_watcher boxes;
    ov::image_crossbreed img(6, 3, ov::pixel_argb(0x80102030u));
    QCOMPARE(img.width(), 6);
    QCOMPARE(img.format(), QImage::Format_ARGB32);
    // Six pixels of four bytes make 24, with nothing added at the end of the row.
    QCOMPARE(img.bytes_per_line(), 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(quint32(img.pixel(x, y)), 0x80102030u);
    // Bytes blue, green, red, alpha.
    QCOMPARE(int(img.data()[0]), 0x30);
    QCOMPARE(int(img.data()[3]), 0x80);
    // Reaches the base class part, which must stay empty: the pixels are held once, in the QImage.
    const auto& simple_part = static_cast<const ov::image_simple<4, unsigned char>&>(img);
    QCOMPARE(simple_part.width(), 0);
    QVERIFY(simple_part.allocation() == nullptr);
    // Asked as an image, the crossbreed answers for its QImage pixels.
    QCOMPARE(img.pixel_count(), std::size_t(18));
    QVERIFY(img.allocation() == img.constBits());
    QCOMPARE(none_or_size(img), std::size_t(18 * 4));

    // Asking for no pixels is a valid request: the image is null, but no box appears, as the count
    // at the end confirms.
    const ov::image_crossbreed none(0, 0, ov::pixel_argb(0u));
    QVERIFY(none.isNull());
    const ov::image_crossbreed degenerate(0, 7, true);
    QVERIFY(degenerate.isNull());
    QCOMPARE(boxes.boxes.size(), 0);
}

void tst_image_conversions::crossbreed_reports_an_image_it_cannot_have()
{
    box_watcher boxes;
    // Rows longer than Qt can address: refused before any memory is asked for.
    const ov::image_crossbreed huge(600000000, 3, ov::pixel_argb(0xFF000000u));
    // At four bytes a pixel a row would take 2400000000 bytes, more than the 2147483647 an int can
    // hold.
    QVERIFY(huge.isNull());
    QCOMPARE(boxes.boxes.size(), 1);
    // The count was checked just above and a mismatch returns from the test, so boxes[0] exists
    // from here on.
    QCOMPARE(boxes.boxes[0].title, QString("Out Of Memory while creating an image."));
    // The text ends with the requested width and height.
    QCOMPARE(boxes.boxes[0].text,
        QString("There seems to be not enough usable memory.\nYou can work with smaller images "
                "or use a 64-bit version of this program to avoid this problem. 600000000 3"));
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
}

void tst_image_conversions::crossbreed_reports_from_a_worker_thread_on_the_gui_thread()
{
    box_watcher boxes;
    bool was_null = false;
    // The worker only stores its result; a QVERIFY in here would return from the lambda, not from
    // the test.
    std::thread worker([&was_null] {
        const ov::image_crossbreed huge(600000000, 1, true);
        was_null = huge.isNull();
    });
    // The GUI thread handles no events while it waits here, so the constructor must not wait for
    // the box to be shown, or neither thread would go on. Joining first also makes reading
    // was_null free of a race.
    worker.join();
    QVERIFY(was_null);
    // Runs the event loop until the box arrives or the time is up, since the box can only open
    // once the GUI thread handles events again.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, test_support::event_wait_ms());
    QVERIFY(boxes.boxes[0].text.endsWith(" 600000000 1"));
}

void tst_image_conversions::crossbreed_read_through_qt()
{
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(QColor(12, 34, 56));
    const QString path = QDir::temp().absoluteFilePath("rgb.png");
    QVERIFY(picture.save(path));
    const ov::image_crossbreed img(path, false, no_metadata);
    // The file has no alpha channel, yet the image must be in the four-byte format, with alpha 255
    // filled in: 12, 34, 56 becomes 0xFF0C2238.
    QCOMPARE(img.format(), QImage::Format_ARGB32);
    QCOMPARE(quint32(img.pixel(3, 1)), 0xFF0C2238u);
    const ov::image_crossbreed missing(path + ".gone", false, no_metadata);
    QVERIFY(missing.isNull());
}

void tst_image_conversions::crossbreed_assignment()
{
    box_watcher boxes;
    ov::image_crossbreed a(3, 3, ov::pixel_argb(0xFF0000FFu));
    ov::image_crossbreed b(1, 1, ov::pixel_argb(0u));
    // The target is smaller than the source, so both the size and the pixels have to be taken
    // over.
    b = a;
    QCOMPARE(b.size(), QSize(3, 3));
    QCOMPARE(quint32(b.pixel(2, 2)), 0xFF0000FFu);
    auto& same = b;
    b = same;
    QCOMPARE(quint32(b.pixel(2, 2)), 0xFF0000FFu);
    // Assigning an empty image clears the target; it must not be taken for a failed allocation and
    // reported.
    b = ov::image_crossbreed();
    QVERIFY(b.isNull());
    QCOMPARE(boxes.boxes.size(), 0);
}

void tst_image_conversions::unified_new_images_data()
{
    QTest::addColumn<bool>("opaque");
    QTest::newRow("transparent") << false;
    QTest::newRow("opaque") << true;
}

void tst_image_conversions::unified_new_images()
{
    QFETCH(bool, opaque);
    const ov::image_unified<ov::image_freeimage> fi(5, 4, opaque);
    // Whether opaque or not, a new FreeImage-based image has four bytes per pixel.
    QCOMPARE(fi.image.bytes_per_pixel(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(fi.image.get(x, y).value(), opaque ? 0xFF000000u : 0u);
    QVERIFY(fi.metadata.empty());
    QVERIFY(!fi.is_jpeg && !fi.is_tiff && !fi.is_raw);

    const ov::image_unified<ov::image_crossbreed> cb(5, 4, opaque);
    QCOMPARE(cb.image.size(), QSize(5, 4));
    QCOMPARE(cb.image.format(), QImage::Format_ARGB32);
    // Looks at the last pixel, so a fill that stops early would show. For a transparent crossbreed
    // no pixel value is checked.
    if (opaque)
        QCOMPARE(quint32(cb.image.pixel(4, 3)), 0xFF000000u);

    // For the plain images only the dimensions or the pixel count are compared, not the pixel
    // values.
    const ov::image_unified<ov::image_simple<4, unsigned char>> simple(5, 4, opaque);
    QCOMPARE(simple.image.width(), 5);
    QCOMPARE(simple.image.height(), 4);
    const ov::image_unified<ov::image_simple<1, unsigned char>> grey(5, 4, opaque);
    QCOMPARE(grey.image.pixel_count(), std::size_t(20));
}

void tst_image_conversions::unified_crossbreed_from_freeimage_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("32 bits as stored") << 32;
    QTest::newRow("24 bits made opaque") << 24;
    QTest::newRow("64 bits narrowed") << 64;
    QTest::newRow("4 bits through the palette") << 4;
    // 0 stands for a source without a bitmap, not for a depth.
    QTest::newRow("empty") << 0;
}

void tst_image_conversions::unified_crossbreed_from_freeimage()
{
    QFETCH(int, bits);
    box_watcher boxes;
    const int w = 7, h = 3;
    const ov::image_freeimage source = bits ? patterned(w, h, bits) : ov::image_freeimage();
    const ov::image_unified<ov::image_crossbreed> shown(source);
    QVERIFY(shown.metadata.empty());
    QVERIFY(!shown.is_jpeg && !shown.is_tiff && !shown.is_raw);
    // Holds for the empty source too: converting nothing gives a null image without a message.
    QCOMPARE(boxes.boxes.size(), 0);
    if (bits == 0) {
        QVERIFY(shown.image.isNull());
        QCOMPARE(shown.image.size(), QSize(0, 0));
        // The checks below expect 7 x 3 pixels, which an empty source does not have.
        return;
    }
    QCOMPARE(shown.image.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = shown.image.pixel(x, y);
            if (bits == 32) {
                // Compared as whole 32-bit words, alpha included.
                QCOMPARE(quint32(p), reinterpret_cast<const quint32*>(source.data_row(y))[x]);
            } else if (bits == 24) {
                QCOMPARE(qBlue(p), int(pattern(x, y, 0)));
                QCOMPARE(qRed(p), int(pattern(x, y, 2)));
                QCOMPARE(qAlpha(p), 255);
            } else if (bits == 64) {
                const auto* wide = reinterpret_cast<const std::uint16_t*>(source.data_row(y));
                // Narrowing keeps the high byte, and the 16-bit channels start with red, not blue.
                // At (0, 0) red has the bytes 0 and 164 and must become 164, alpha has 246 and 154
                // and must become 154.
                QCOMPARE(qRed(p), wide[4 * x] >> 8);
                QCOMPARE(qAlpha(p), wide[4 * x + 3] >> 8);
            } else {
                QCOMPARE(qGreen(p), palette_grey(x, y, bits));
            }
        }
}

void tst_image_conversions::unified_crossbreed_copies_are_deep()
{
    ov::image_unified<ov::image_crossbreed> a(4, 4, true);
    a.metadata["EXIF:Artist"] = "A";
    a.is_tiff = true;

    ov::image_unified<ov::image_crossbreed> b(a);
    // QImage normally shares its pixels between copies, so different addresses show that the copy
    // was made deep. constBits() is used because bits() would itself detach and hide the sharing.
    QVERIFY(b.image.constBits() != a.image.constBits());
    QCOMPARE(b.metadata.at("EXIF:Artist"), std::string("A"));
    QVERIFY(b.is_tiff);
    b.image.setPixel(0, 0, 0xFFFFFFFFu);
    QCOMPARE(quint32(a.image.pixel(0, 0)), 0xFF000000u);

    ov::image_unified<ov::image_crossbreed> c(1, 1, false);
    c = a;
    // Assignment has to copy as deeply as the copy constructor, and here it also replaces an image
    // of another size.
    QVERIFY(c.image.constBits() != a.image.constBits());
    QCOMPARE(c.image.size(), QSize(4, 4));
    QVERIFY(c.is_tiff);
    auto& same = c;
    // After assigning to itself the image must keep its pixels and its one metadata entry, which
    // clearing the target first would destroy.
    c = same;
    QCOMPARE(c.image.size(), QSize(4, 4));
    QCOMPARE(c.metadata.size(), std::size_t(1));

    ov::image_unified<ov::image_crossbreed> d(std::move(c));
    QCOMPARE(d.image.size(), QSize(4, 4));
    QCOMPARE(d.metadata.at("EXIF:Artist"), std::string("A"));
    // c is read after the move on purpose: its map must be empty, and whatever its image still
    // refers to must not be the pixels d now has.
    QVERIFY(c.metadata.empty());
    QVERIFY(d.image.constBits() != c.image.constBits());
}

void tst_image_conversions::unified_simple_copy_and_assignment()
{
    ov::image_unified<ov::image_simple<1, unsigned char>> a(8, 2, false);
    // Gives the buffer a known value, so that the copies below can be recognised by it.
    std::memset(a.image.data(), 42, a.image.pixel_count());
    a.metadata["k"] = "v";
    a.is_raw = true;
    ov::image_unified<ov::image_simple<1, unsigned char>> b(1, 1, false);
    b = a;
    QCOMPARE(b.image.width(), 8);
    QVERIFY(b.image.data() != a.image.data());
    // Index 15 is the last of the 8 * 2 = 16 bytes, so a copy that ends early would show.
    QCOMPARE(int(b.image.data()[15]), 42);
    QVERIFY(b.is_raw);
    auto& same = b;
    b = same;
    QCOMPARE(int(b.image.data()[15]), 42);
    // Self-assignment has to keep the metadata as well as the pixels.
    QCOMPARE(b.metadata.at("k"), std::string("v"));
}

// Message boxes are widgets and need a QApplication, which this macro creates when the test is
// built with Qt Widgets; the main without a GUI would not do here.
QTEST_MAIN(tst_image_conversions)
#include "tst_image_conversions.moc"
