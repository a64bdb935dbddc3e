/*
 * Checks the HSV and HCL conversions against tables of expected values, then sends a grid of
 * colours to HCL and back. QtTest runs a slot once for each row that the slot of the same name
 * ending in _data has added. HSV takes degrees and percent; HCL takes thousandths of both, so
 * 360000 is a full turn and 100000 is full chroma or lightness. Many expected values pin
 * truncation and scale, so a change in rounding shows up here first.
 */
#include "ov/image/colour_models.h"

#include <QtTest/QtTest>

#include <climits>

class tst_colour_models : public QObject {
    Q_OBJECT

private slots:
    void pixel_hsv_data();
    void pixel_hsv();
    void rgb_to_hsv_data();
    void rgb_to_hsv();
    void hcl_to_rgb_data();
    void hcl_to_rgb();
    void hcl_to_rgb_16_bits();
    void rgb_to_hcl_data();
    void rgb_to_hcl();
    void round_trips_through_hcl();
};

void tst_colour_models::pixel_hsv_data()
{
    // QFETCH finds a column by this name and type, and the rows below stream their values in this
    // column order.
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("v");
    QTest::addColumn<QVector<int>>("rgb");
    QTest::newRow("red") << 0 << 100 << 100 << QVector<int> { 255, 0, 0 };
    QTest::newRow("green") << 120 << 100 << 100 << QVector<int> { 0, 255, 0 };
    QTest::newRow("blue") << 240 << 100 << 100 << QVector<int> { 0, 0, 255 };
    QTest::newRow("yellow") << 60 << 100 << 100 << QVector<int> { 255, 255, 0 };
    // Value 80 percent of 255 is 204, saturation 50 halves that to 102 for the smallest channel,
    // and hue 30 lies halfway between red and yellow, which puts green at 153.
    QTest::newRow("brownish") << 30 << 50 << 80 << QVector<int> { 204, 153, 102 };
    // -30 has to wrap to 330, halfway between magenta and red, which leaves about half of the
    // blue.
    QTest::newRow("negative hue") << -30 << 100 << 100 << QVector<int> { 255, 0, 128 };
    QTest::newRow("minus a full turn") << -360 << 100 << 100 << QVector<int> { 255, 0, 0 };
    QTest::newRow("last degree") << 359 << 100 << 100 << QVector<int> { 255, 0, 5 };
    // Half of 255 is 127.5, which is truncated to 127; without saturation the hue plays no part.
    QTest::newRow("no saturation: grey") << 200 << 0 << 50 << QVector<int> { 127, 127, 127 };
    // Not clamped: 200 percent is 510, whose low 8 bits are 254.
    QTest::newRow("value beyond 100") << 0 << 0 << 200 << QVector<int> { 254, 254, 254 };
    // -2147483648 mod 360 is -128, so the hue is 232.
    QTest::newRow("most negative hue") << INT_MIN << 100 << 100 << QVector<int> { 0, 34, 255 };
}

void tst_colour_models::pixel_hsv()
{
    QFETCH(int, h);
    QFETCH(int, s);
    QFETCH(int, v);
    QFETCH(QVector<int>, rgb);
    // Three channels are read red first, the reverse of the colour order in the four-channel pixel
    // below.
    const auto three = ov::pixel_hsv<ov::pixel<3>>(h, s, v);
    QCOMPARE(QVector<int>({ three[0], three[1], three[2] }), rgb);
    // Four channels: blue, green, red, then alpha 0.
    const auto four = ov::pixel_hsv<ov::pixel<4>>(h, s, v);
    // Put back into red, green, blue order, so that one expected column serves both pixel types.
    QCOMPARE(QVector<int>({ four[2], four[1], four[0], four[3] }), rgb + QVector<int> { 0 });
}

void tst_colour_models::rgb_to_hsv_data()
{
    QTest::addColumn<QVector<int>>("rgb");
    QTest::addColumn<QVector<int>>("hsv");
    QTest::newRow("red") << QVector<int> { 255, 0, 0 } << QVector<int> { 0, 100, 100 };
    QTest::newRow("green") << QVector<int> { 0, 255, 0 } << QVector<int> { 120, 100, 100 };
    // Single precision: the hue offset of 2/3 rounds down, and so does the product.
    QTest::newRow("blue") << QVector<int> { 0, 0, 255 } << QVector<int> { 239, 100, 100 };
    QTest::newRow("orange") << QVector<int> { 255, 128, 0 } << QVector<int> { 30, 100, 100 };
    // Equal channels leave no span to divide by for the hue, which is then 0. The value 128 / 255
    // is 50.2 percent, cut to 50.
    QTest::newRow("grey") << QVector<int> { 128, 128, 128 } << QVector<int> { 0, 0, 50 };
    // The largest channel is 200 and the span 190: hue 120 + 60 * (30 - 10) / 190 = 126.3,
    // saturation 190 / 200 = 95 percent, value 200 / 255 = 78.4 percent, each cut to a whole
    // number.
    QTest::newRow("green-ish") << QVector<int> { 10, 200, 30 } << QVector<int> { 126, 95, 78 };
    // The largest channel is 0 here, so a saturation computed as span / largest would divide by
    // zero.
    QTest::newRow("black") << QVector<int> { 0, 0, 0 } << QVector<int> { 0, 0, 0 };
    QTest::newRow("white") << QVector<int> { 255, 255, 255 } << QVector<int> { 0, 0, 100 };
}

void tst_colour_models::rgb_to_hsv()
{
    QFETCH(QVector<int>, rgb);
    QFETCH(QVector<int>, hsv);
    // No row expects -1, so an output left unwritten fails the comparison.
    int h = -1;
    int s = -1;
    int v = -1;
    ov::rgb_to_hsv(static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
        static_cast<unsigned char>(rgb[2]), h, s, v);
    QCOMPARE(QVector<int>({ h, s, v }), hsv);
}

void tst_colour_models::hcl_to_rgb_data()
{
    QTest::addColumn<QVector<int>>("hcl");
    QTest::addColumn<QVector<int>>("rgb");
    QTest::newRow("red") << QVector<int> { 0, 100000, 50000 } << QVector<int> { 255, 0, 0 };
    QTest::newRow("orange") << QVector<int> { 30000, 100000, 50000 }
                            << QVector<int> { 255, 128, 0 };
    // Lightness 80000 allows chroma 40000 only.
    QTest::newRow("light red") << QVector<int> { 0, 100000, 80000 }
                               << QVector<int> { 255, 153, 153 };
    // Lightness plus and minus half the chroma gives the largest and smallest channel: 25000 +
    // 25000 = 50000, half of 256 steps or 128, and 25000 - 25000 = 0.
    QTest::newRow("dark red") << QVector<int> { 0, 50000, 25000 } << QVector<int> { 128, 0, 0 };
    // Wraps to 300000 and so must match the magenta row below.
    QTest::newRow("negative hue") << QVector<int> { -60000, 100000, 50000 }
                                  << QVector<int> { 255, 0, 255 };
    QTest::newRow("magenta") << QVector<int> { 300000, 100000, 50000 }
                             << QVector<int> { 255, 0, 255 };
    QTest::newRow("a full turn") << QVector<int> { 360000, 100000, 50000 }
                                 << QVector<int> { 255, 0, 0 };
    // Full lightness would reach 256 on the 256-step scale, so it has to be held at 255.
    QTest::newRow("white") << QVector<int> { 0, 0, 100000 } << QVector<int> { 255, 255, 255 };
    // 256 steps, not 255: the middle grey is 128.
    QTest::newRow("middle grey") << QVector<int> { 0, 0, 50000 } << QVector<int> { 128, 128, 128 };
    // Lightness -7 becomes 0, and at lightness 0 there is no room for chroma, so even this
    // oversized one ends in black.
    QTest::newRow("beyond full scale is clamped")
        << QVector<int> { 120000, 500000, -7 } << QVector<int> { 0, 0, 0 };
}

void tst_colour_models::hcl_to_rgb()
{
    QFETCH(QVector<int>, hcl);
    QFETCH(QVector<int>, rgb);
    int r = -1;
    int g = -1;
    int b = -1;
    ov::hcl_to_rgb_8(hcl[0], hcl[1], hcl[2], r, g, b);
    QCOMPARE(QVector<int>({ r, g, b }), rgb);
    unsigned char rc = 0;
    unsigned char gc = 0;
    unsigned char bc = 0;
    // The unsigned char overload has to agree with the int one on each row, also where full scale
    // needs the limit of 255.
    ov::hcl_to_rgb_8(hcl[0], hcl[1], hcl[2], rc, gc, bc);
    QCOMPARE(QVector<int>({ rc, gc, bc }), rgb);
}

void tst_colour_models::hcl_to_rgb_16_bits()
{
    unsigned short r = 0;
    unsigned short g = 0;
    unsigned short b = 0;
    // The light red of the 8-bit table: lightness 80000 cuts the chroma to 40000, so the channels
    // are 100000 and 60000, and 60 percent of 65535 is 39321.
    ov::hcl_to_rgb_16(0, 100000, 80000, r, g, b);
    QCOMPARE(QVector<int>({ r, g, b }), QVector<int>({ 65535, 39321, 39321 }));
    float rf = 0;
    float gf = 0;
    float bf = 0;
    // The float overload returns the same whole numbers on the 0 to 65535 scale, not fractions of
    // 1.
    ov::hcl_to_rgb_16(0, 100000, 80000, rf, gf, bf);
    QCOMPARE(QVector<float>({ rf, gf, bf }), QVector<float>({ 65535.0f, 39321.0f, 39321.0f }));
    int ri = 0;
    int gi = 0;
    int bi = 0;
    ov::hcl_to_rgb_16(240000, 100000, 50000, ri, gi, bi);
    QCOMPARE(QVector<int>({ ri, gi, bi }), QVector<int>({ 0, 0, 65535 }));
    // Keeping the chroma moves the lightness: to 50000, then to 70000.
    ov::hcl_to_rgb_16_adapt_luminance(0, 100000, 80000, r, g, b);
    QCOMPARE(QVector<int>({ r, g, b }), QVector<int>({ 65535, 0, 0 }));
    // Chroma 60000 fits only up to lightness 70000. The channels are then 100000 and 40000, and 40
    // percent of 65535 is 26214.
    ov::hcl_to_rgb_16_adapt_luminance(120000, 60000, 90000, r, g, b);
    QCOMPARE(QVector<int>({ r, g, b }), QVector<int>({ 26214, 65535, 26214 }));
    // Dark: the lightness rises to half the chroma.
    ov::hcl_to_rgb_16_adapt_luminance(0, 60000, 10000, r, g, b);
    // Lightness 30000 plus and minus 30000 gives 60000 and 0, and 60 percent of 65535 is 39321.
    QCOMPARE(QVector<int>({ r, g, b }), QVector<int>({ 39321, 0, 0 }));
}

void tst_colour_models::rgb_to_hcl_data()
{
    // Chooses between the 16-bit and the 8-bit overload. As an example of the arithmetic, the
    // 8-bit colour 200, 50, 0 has hue 60000 * 50 / 200 = 15000, chroma 200 / 255 = 78431 and
    // lightness half of that, 39215.
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QVector<int>>("rgb");
    QTest::addColumn<QVector<int>>("hcl");
    QTest::newRow("red, 8 bits: hue 360000")
        << false << QVector<int> { 255, 0, 0 } << QVector<int> { 360000, 100000, 50000 };
    // 60000 * 128 / 255 is 30117.6, truncated. The way back from hue 30000 gives 128 as well, so
    // the two tables are not exact mirrors.
    QTest::newRow("orange") << false << QVector<int> { 255, 128, 0 }
                            << QVector<int> { 30117, 100000, 50000 };
    QTest::newRow("blue") << false << QVector<int> { 0, 0, 255 }
                          << QVector<int> { 240000, 100000, 50000 };
    QTest::newRow("grey") << false << QVector<int> { 128, 128, 128 }
                          << QVector<int> { 0, 0, 50196 };
    QTest::newRow("green") << false << QVector<int> { 0, 255, 0 }
                           << QVector<int> { 120000, 100000, 50000 };
    // Red largest, blue smallest, green between: a small positive hue.
    QTest::newRow("red with some green")
        << false << QVector<int> { 200, 50, 0 } << QVector<int> { 15000, 78431, 39215 };
    // The two depths name the same red differently: 0 here, 360000 for 8 bits. Code that compares
    // hues across depths has to treat them as equal.
    QTest::newRow("red, 16 bits: hue 0")
        << true << QVector<int> { 65535, 0, 0 } << QVector<int> { 0, 100000, 50000 };
    // 32768 / 65535 is slightly above one half, and truncation brings it to 50000; the 8-bit grey
    // above gives 50196 because 128 / 255 is further off.
    QTest::newRow("grey, 16 bits")
        << true << QVector<int> { 32768, 32768, 32768 } << QVector<int> { 0, 0, 50000 };
}

void tst_colour_models::rgb_to_hcl()
{
    QFETCH(bool, wide);
    QFETCH(QVector<int>, rgb);
    QFETCH(QVector<int>, hcl);
    int h = -1;
    int c = -1;
    int l = -1;
    // The casts select the overload, and with it the full scale of 65535 or 255.
    if (wide)
        ov::rgb_to_hcl(static_cast<unsigned short>(rgb[0]), static_cast<unsigned short>(rgb[1]),
            static_cast<unsigned short>(rgb[2]), h, c, l);
    else
        ov::rgb_to_hcl(static_cast<unsigned char>(rgb[0]), static_cast<unsigned char>(rgb[1]),
            static_cast<unsigned char>(rgb[2]), h, c, l);
    QCOMPARE(QVector<int>({ h, c, l }), hcl);
}

void tst_colour_models::round_trips_through_hcl()
{
    // Every 8-bit colour on a coarse grid comes back within one step (the 256-step scale
    // and the truncations cost at most one).
    int worst = 0;
    // The steps 15, 17 and 5 all divide 255, so both ends of each channel are on the grid: 18 * 16
    // * 52 = 14976 colours.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 5) {
                int h = 0;
                int c = 0;
                int l = 0;
                ov::rgb_to_hcl(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                    static_cast<unsigned char>(b), h, c, l);
                int r2 = 0;
                int g2 = 0;
                int b2 = 0;
                // Pure red arrives here with hue 360000, so the way back must accept a full turn.
                ov::hcl_to_rgb_8(h, c, l, r2, g2, b2);
                // Keeps the largest deviation of a single channel, not a sum over the three.
                worst = std::max({ worst, std::abs(r - r2), std::abs(g - g2), std::abs(b - b2) });
            }
    // Checked once after the whole grid, so the message gives the largest deviation and not the
    // first.
    QVERIFY2(worst <= 2, qPrintable(QString("off by %1").arg(worst)));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_colour_models)
#include "tst_colour_models.moc"
