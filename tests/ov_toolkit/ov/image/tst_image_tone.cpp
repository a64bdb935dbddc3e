// Gamma curve and levels stretch on every image class that has them.
#include "image_test_helpers.h"

#include "ov/image/image_unified.h"

#include "zbk/global_storage.h"

#include <QtTest/QtTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using image_test::capture;

namespace {

using freeimage_image = ov::image_unified<ov::image_freeimage>;
using argb_image = ov::image_unified<ov::image_simple<4, unsigned char>>;
using cross_image = ov::image_unified<ov::image_crossbreed>;

// A 64-bit FreeImage picture (red, green, blue, alpha words).
freeimage_image wide_image(int w, int h)
{
    freeimage_image img;
    // FIT_RGBA16 stores four 16-bit words per pixel, so a pixel takes 8 bytes, the wider of the
    // two sizes gamma and adjust_black_white accept. The constructors used elsewhere in these
    // tests give the 4-byte size.
    img.image.set_bitmap(FreeImage_AllocateT(FIT_RGBA16, w, h));
    return img;
}

// The pointer is cast to 16-bit words before the offset is added, so 4 * x steps over whole
// pixels: x = 3 lands on word 12, which is byte 24 of the row. Valid only for pictures from
// wide_image; an 8-bit picture has half that stride.
std::uint16_t* word(freeimage_image& img, int x, int y)
{
    return reinterpret_cast<std::uint16_t*>(img.image.data_row(y)) + 4 * x;
}

// The 8-bit counterpart of word(): four bytes per pixel, so x = 50 starts at byte 200 of its row.
// Being a template, it serves each of the three picture classes through their common data_row().
template <class Unified> unsigned char* byte_at(Unified& img, int x, int y)
{
    return reinterpret_cast<unsigned char*>(img.image.data_row(y)) + 4 * x;
}

// 8-bit pictures of each class whose pixel (x, 0) holds x in every colour channel.
template <class Unified> Unified ramp()
{
    // The width of 256 gives each possible 8-bit value a column of its own, so a test finds the
    // result for input v at x = v. Three equal rows let a test notice a row that was left out.
    Unified img(256, 3, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) {
            unsigned char* p = byte_at(img, x, y);
            p[0] = p[1] = p[2] = static_cast<unsigned char>(x);
            // Alpha runs against the colours, 191 where they hold 64, so an operation that wrongly
            // put alpha through its table would be caught by the value here.
            p[3] = static_cast<unsigned char>(255 - x);
        }
    return img;
}

// The worker count for a test, restored afterwards.
class strips {
public:
    explicit strips(int n) { zbk::global_storage<std::string, int>::set("custom_core_count", n); }
    // Runs at the end of the scope, also when a failing check returns early, so later tests do not
    // inherit the small count. What it stores is the machine's hardware thread count, not a value
    // remembered from before the constructor.
    ~strips()
    {
        zbk::global_storage<std::string, int>::set(
            "custom_core_count", int(std::thread::hardware_concurrency()));
    }
};

} // namespace

// Each test fills a small picture with known values, runs gamma or adjust_black_white on it while
// std::cout is captured, then compares single pixels with numbers worked out by hand or by the
// same formula in float. The captured text matters too, since refusals and timings can be seen
// only there.
class tst_image_tone : public QObject {
    Q_OBJECT

    template <class Unified> void check_gamma_8bit()
    {
        // Runs for one picture class at a time. A failing QCOMPARE returns from this function
        // only, so the classes called after it are still checked.
        Unified img = ramp<Unified>();
        {
            capture out(std::cout);
            img.gamma(0.45454544f);
        }
        // Pairs of input and output, the output being 255 * (v / 255) ^ 0.45454544 rounded to
        // nearest. For v = 1 that is about 20.5, hence 21; for 64 about 136.03, hence 136.
        // Truncating instead would give 20 for the first. The ends 0 and 255 map to themselves.
        const int expected[][2]
            = { { 0, 0 }, { 1, 21 }, { 64, 136 }, { 128, 186 }, { 200, 228 }, { 255, 255 } };
        // The input value doubles as the x coordinate, thanks to ramp(). All three rows and all
        // three colour channels are checked, and alpha must still be 255 - x.
        for (const auto& e : expected)
            for (int y = 0; y < 3; ++y) {
                const unsigned char* p = byte_at(img, e[0], y);
                QCOMPARE(int(p[0]), e[1]);
                QCOMPARE(int(p[1]), e[1]);
                QCOMPARE(int(p[2]), e[1]);
                QCOMPARE(int(p[3]), 255 - e[0]);
            }
        // Exponent 1 changes nothing.
        Unified same = ramp<Unified>();
        {
            capture out(std::cout);
            same.gamma(1.0f);
        }
        // A freshly made ramp serves as the reference, and memcmp over 4 bytes takes in alpha as
        // well as the colours.
        Unified untouched = ramp<Unified>();
        for (int x = 0; x < 256; ++x)
            QCOMPARE(std::memcmp(byte_at(same, x, 1), byte_at(untouched, x, 1), 4), 0);
    }

private slots:
    void gamma_8bit_table()
    {
        check_gamma_8bit<freeimage_image>();
        check_gamma_8bit<argb_image>();
        check_gamma_8bit<cross_image>();
    }

    void gamma_16bit_table()
    {
        freeimage_image img = wide_image(4, 5);
        // Column x holds inputs[x] in every row, so outputs[] below must keep the same order. The
        // smallest non-zero value, the middle and both ends are covered.
        const std::uint16_t inputs[] = { 1, 32768, 65535, 0 };
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x) {
                std::uint16_t* p = word(img, x, y);
                p[0] = p[1] = p[2] = inputs[x];
                // Alpha differs per column, 1000 to 1003, so a word taken from a neighbouring
                // pixel would show as well as one that went through the table.
                p[3] = std::uint16_t(1000 + x);
            }
        std::string printed;
        {
            capture out(std::cout);
            img.gamma(0.45454544f);
            // The text has to be copied out inside the block, because the capture object is gone
            // when the block ends.
            printed = out.text();
        }
        // The 8-bit formula with 65535 in place of 255: input 1 gives about 423.8, hence 424, and
        // 32768 gives about 47823.8, hence 47824.
        const std::uint16_t outputs[] = { 424, 47824, 65535, 0 };
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint16_t* p = word(img, x, y);
                QCOMPARE(int(p[0]), int(outputs[x]));
                QCOMPARE(int(p[2]), int(outputs[x]));
                QCOMPARE(int(p[3]), 1000 + x);
            }
        QVERIFY(printed.find("<- gamma") != std::string::npos);
        QVERIFY(printed.find("calc gamma lut 16bit") != std::string::npos);
        QVERIFY(printed.find("apply lut") != std::string::npos);
    }

    void exponents_out_of_range_stay_in_the_channel_range()
    {
        argb_image img = ramp<argb_image>();
        capture out(std::cout);
        // With exponent -1 the curve is 255 * 255 / v: 128 would become about 508 and 0 would
        // become infinite. Both have to be held at 255 rather than wrap around in a byte.
        img.gamma(-1.0f);
        QCOMPARE(int(byte_at(img, 0, 0)[0]), 255);
        QCOMPARE(int(byte_at(img, 128, 0)[0]), 255);
        img = ramp<argb_image>();
        // NaN fails every ordinary comparison, so a clamp written with comparisons alone can let
        // it through. The table is expected to hold 0 for it. The ramp is made anew because the
        // call before has changed the picture.
        img.gamma(std::nanf(""));
        QCOMPARE(int(byte_at(img, 200, 0)[1]), 0);
    }

    void unsupported_layouts_are_left_alone_data()
    {
        // The number in "kind" picks the branch in the test: 1 and 3 are the simple classes with
        // that many channels, and the larger ones are bit depths handed to FreeImage, where 16
        // means one grey word and not a packed colour.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytes_per_pixel");
        QTest::newRow("grey simple") << 1 << 1;
        QTest::newRow("rgb simple") << 3 << 3;
        QTest::newRow("24-bit FreeImage") << 24 << 3;
        QTest::newRow("8-bit FreeImage") << 8 << 1;
        QTest::newRow("48-bit FreeImage") << 48 << 6;
        QTest::newRow("16-bit FreeImage") << 16 << 2;
    }

    void unsupported_layouts_are_left_alone()
    {
        QFETCH(int, kind);
        QFETCH(int, bytes_per_pixel);
        const std::string message = " does not support images with "
            + std::to_string(bytes_per_pixel)
            + " bytes per pixel. Only 4 or 8 bytes per pixel are supported.";
        std::string printed;
        // Takes a copy of the pixel bytes, calls both operations and compares. `printed` is set
        // before the QVERIFY, which returns from the lambda only, so the message checks after the
        // branches still have their text. `bytes` is passed in because the classes give access to
        // their memory in different ways.
        const auto run = [&](auto& img, auto bytes) {
            const auto before = bytes(img);
            capture out(std::cout);
            img.gamma(0.5f);
            img.adjust_black_white(1.0f);
            printed = out.text();
            QVERIFY(bytes(img) == before);
        };
        if (kind == 1) {
            ov::image_unified<ov::image_simple<1, unsigned char>> img(9, 4, true);
            std::memset(img.image.data(), 99, 36);
            run(img, [](auto& i) {
                return std::vector<unsigned char>(i.image.data(), i.image.data() + 36);
            });
        } else if (kind == 3) {
            ov::image_unified<ov::image_simple<3, unsigned char>> img(9, 4, true);
            std::memset(img.image.data(), 99, 108);
            run(img, [](auto& i) {
                return std::vector<unsigned char>(i.image.data(), i.image.data() + 108);
            });
        } else {
            freeimage_image img;
            // Only 48 and 16 have a FreeImage type of their own; 24 and 8 are plain FIT_BITMAP
            // pictures told apart by the depth given to FreeImage_AllocateT.
            const FREE_IMAGE_TYPE type = kind == 48 ? FIT_RGB16
                : kind == 16                        ? FIT_UINT16
                                                    : FIT_BITMAP;
            img.image.set_bitmap(FreeImage_AllocateT(type, 9, 4, kind));
            // Whole lines are filled and compared, padding included: 9 pixels of 3 bytes are 27
            // bytes, which FreeImage pads to 28. This takes the four rows as one block that starts
            // at row 0.
            std::memset(img.image.data_row(0), 99, std::size_t(img.image.bytes_per_line()) * 4);
            run(img, [](auto& i) {
                return std::vector<unsigned char>(
                    i.image.data_row(0), i.image.data_row(0) + i.image.bytes_per_line() * 4);
            });
        }
        QVERIFY2(printed.find("gamma" + message) != std::string::npos, printed.c_str());
        QVERIFY2(
            printed.find("adjust_black_white" + message) != std::string::npos, printed.c_str());
        // The stopwatch reports all the same.
        QVERIFY(printed.find("<- gamma") != std::string::npos);
        QVERIFY(printed.find("<- adjust_black_white") != std::string::npos);
    }

    void levels_stretch_8bit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("FreeImage") << 0;
        QTest::newRow("simple") << 1;
        QTest::newRow("crossbreed") << 2;
    }

    void levels_stretch_8bit()
    {
        QFETCH(int, kind);
        // 1000 pixels: one at (3,3,3), one at (240,240,240), the rest (100, 110, 120). With
        // 0.1 per cent (one pixel) clipped, black is the bin below the second darkest pixel
        // and white the bin above the second brightest: 329/3 and 331/3.
        const auto fill = [](auto& img) {
            // The common colour has the sum 330, the dark pixel 9 and the light one 720. The two
            // odd pixels sit in the first and last position, so a count that skips either end
            // would move the black or the white point.
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 100; ++x) {
                    unsigned char* p = byte_at(img, x, y);
                    p[0] = 100;
                    p[1] = 110;
                    p[2] = 120;
                    p[3] = static_cast<unsigned char>(x);
                }
            unsigned char* dark = byte_at(img, 0, 0);
            dark[0] = dark[1] = dark[2] = 3;
            unsigned char* light = byte_at(img, 99, 9);
            light[0] = light[1] = light[2] = 240;
        };
        const auto check = [](auto& img) {
            // Black is 109.67 and white 110.33, so the scale is about 382.5. For 100 the result is
            // far below zero and becomes 0, 110 gives 127.5 and is cut to 127, and 120 gives
            // nearly 4000 and becomes 255.
            const float black = 329.0f / 3.0f;
            const float scale = 255.0f / (331.0f / 3.0f - black);
            const auto expect = [&](int v) {
                const float f = (float(v) - black) * scale;
                // The limits are tested before the conversion, since turning a float outside the
                // range of int into an int is undefined. Inside the range the fraction is dropped,
                // not rounded.
                return f >= 256.0f ? 255 : f < 1.0f ? 0 : int(f);
            };
            const unsigned char* mid = byte_at(img, 50, 5);
            QCOMPARE(int(mid[0]), expect(100));
            QCOMPARE(int(mid[1]), expect(110));
            QCOMPARE(int(mid[2]), expect(120));
            QCOMPARE(int(mid[3]), 50);
            QCOMPARE(int(byte_at(img, 0, 0)[0]), 0);
            QCOMPARE(int(byte_at(img, 99, 9)[2]), 255);
        };
        capture out(std::cout);
        if (kind == 0) {
            freeimage_image img(100, 10, true);
            fill(img);
            img.adjust_black_white(0.1f);
            check(img);
        } else if (kind == 1) {
            argb_image img(100, 10, true);
            fill(img);
            img.adjust_black_white(0.1f);
            check(img);
        } else {
            cross_image img(100, 10, true);
            fill(img);
            img.adjust_black_white(0.1f);
            check(img);
        }
    }

    void levels_stretch_16bit_in_strips()
    {
        // Three strips count the histogram: the merge must see every strip's pixels.
        strips three(3);
        // Seven rows do not divide evenly by three, so the strips cannot all have the same height,
        // and a row lost at a strip's edge would change the result.
        freeimage_image img = wide_image(50, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 50; ++x) {
                std::uint16_t* p = word(img, x, y);
                // Each row has its own brightness, from 10000 to 10600, so the darkest and the
                // brightest sum each occur in one row only. If the merge dropped the strip with
                // row 0 or row 6, the black or white point would shift and the values below with
                // it.
                p[0] = p[1] = p[2] = std::uint16_t(10000 + 100 * y);
                p[3] = 7;
            }
        capture out(std::cout);
        img.adjust_black_white(0.0f);
        // Black one bin below the darkest sum (30000), white one above the brightest (31800).
        const float black = 29999.0f / 3.0f;
        const float scale = 65535.0f / (31801.0f / 3.0f - black);
        for (int y = 0; y < 7; ++y) {
            // The span is 600.67 and the scale about 109.1, so row 0 gives a third of that, 36,
            // and the last row stays slightly below 65535. Neither end is clipped, which makes a
            // shifted level visible.
            const float f = (float(10000 + 100 * y) - black) * scale;
            const int expected = f >= 65536.0f ? 65535 : f < 1.0f ? 0 : int(f);
            QCOMPARE(int(word(img, 3, y)[0]), expected);
            QCOMPARE(int(word(img, 49, y)[3]), 7);
        }
    }

    void mostly_white_16bit_keeps_the_top_bin()
    {
        freeimage_image img = wide_image(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                std::uint16_t* p = word(img, x, y);
                // Eighty pixels have the sum 196605, the highest there is, and twenty have 60000.
                // Five per cent is five pixels, fewer than either group holds, so both levels are
                // found inside the groups. There is no bin above the highest sum, so white cannot
                // move up by one as it does elsewhere.
                p[0] = p[1] = p[2] = y < 8 ? 65535 : 20000;
                p[3] = 65535;
            }
        capture out(std::cout);
        img.adjust_black_white(5.0f);
        // White stays at the top; 20000 was the black level's neighbour and goes to 0.
        QCOMPARE(int(word(img, 0, 0)[0]), 65535);
        // Black is 59999 / 3, a third below 20000, and the scale about 1.44, which gives 0.48 and
        // so 0.
        QCOMPARE(int(word(img, 0, 9)[0]), 0);
    }

    void full_clip_inverts_the_picture()
    {
        argb_image img = ramp<argb_image>();
        capture out(std::cout);
        // With black at 255 and white at 0 the scale is 255 / (0 - 255) = -1, so v becomes 255 -
        // v: 60 goes to 195 and 200 to 55. The check on the darkest pixel allows 254, as the
        // fraction is cut off.
        img.adjust_black_white(100.0f);
        // Black index at the top bin, white at 0: the scale is negative.
        QVERIFY(int(byte_at(img, 0, 0)[0]) >= 254);
        QCOMPARE(int(byte_at(img, 255, 0)[0]), 0);
        QVERIFY(byte_at(img, 60, 0)[0] > byte_at(img, 200, 0)[0]);
    }

    void equal_black_and_white_leave_the_picture_unchanged()
    {
        // Half the pixels at brightness 30, half at 32, half clipped at each end: black is
        // the bin below 32 and white the bin above 30, both 31. The stretch would divide by
        // zero.
        freeimage_image img(16, 16, false);
        // The channel sums are 30 for even columns and 32 for odd ones, 128 pixels each. Alpha is
        // 0x80 so that the comparison at the end also shows a changed alpha.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.image.get(x, y) = ov::pixel_argb(x % 2 ? 0x800A0A0Cu : 0x800A0A0Au);
        std::string printed;
        {
            capture out(std::cout);
            img.adjust_black_white(50.0f);
            printed = out.text();
        }
        // The message proves that the special case was taken; unchanged pixels alone could also
        // come from a stretch that happened to do nothing.
        QVERIFY2(printed.find("image left as it is") != std::string::npos, printed.c_str());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(img.image.get(x, y).value(), x % 2 ? 0x800A0A0Cu : 0x800A0A0Au);
    }

    void timer_reports_every_step()
    {
        argb_image img = ramp<argb_image>();
        std::string printed;
        {
            capture out(std::cout);
            img.adjust_black_white(0.1f);
            printed = out.text();
        }
        // The loop looks for each text on its own and does not check their order. The step itself
        // is the failure message, so the report names the one that is missing.
        for (const char* step : { "<- adjust_black_white", "count pixel brightness",
                 "calculate black and white point", "adjust image", " to end" })
            QVERIFY2(printed.find(step) != std::string::npos, step);
    }
};

QTEST_MAIN(tst_image_tone)
#include "tst_image_tone.moc"
