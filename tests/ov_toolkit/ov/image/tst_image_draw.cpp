#include "pixel_test_helpers.h"

#include "ov/image/image_unified.h"

#include <QtTest/QtTest>

#include <string>
#include <vector>

using namespace pixel_test;

namespace {

using grey_image = ov::image_unified<simple1>;

grey_image black(int w, int h)
{
    return image_of<simple1>(w, h, std::vector<unsigned char>(std::size_t(w * h), 0));
}

// The grey values row by row, as text, so that a failure shows the whole picture.
QString picture(const grey_image& img)
{
    QStringList rows;
    for (int y = 0; y < img.image.height(); ++y) {
        QStringList row;
        for (int x = 0; x < img.image.width(); ++x)
            row << QString::number(img.image.data_row(y)[x]);
        rows << row.join(' ');
    }
    return rows.join(" / ");
}

const ov::pixel<1> white { { 255 } };

} // namespace

class tst_image_draw : public QObject {
    Q_OBJECT

private slots:
    void one_pixel_lines_data();
    void one_pixel_lines();
    void the_square_polygon();
    void polygons_outside_or_too_small();
    void a_polygon_with_more_edges_than_rows();
    void polygons_at_the_ends_of_the_int_range();
    void the_soft_line_example();
    void soft_line_edges();
    void soft_lines_blend_every_byte();
    void a_closed_path_draws_its_closing_line();
    void freeimage_other_depths_are_refused();
};

void tst_image_draw::one_pixel_lines_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QVector<int>>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shallow") << 4 << 2 << QVector<int> { 0, 0, 3, 1 }
                             << QString("255 255 0 0 / 0 0 255 255");
    QTest::newRow("backwards and steep")
        << 2 << 4 << QVector<int> { 1, 3, 0, 0 } << QString("255 0 / 255 0 / 0 255 / 0 255");
    QTest::newRow("clipped at both ends")
        << 4 << 4 << QVector<int> { -5, 2, 5, 2 }
        << QString("0 0 0 0 / 0 0 0 0 / 255 255 255 255 / 0 0 0 0");
    QTest::newRow("one point") << 3 << 2 << QVector<int> { 1, 1, 1, 1 }
                               << QString("0 0 0 / 0 255 0");
    QTest::newRow("outside") << 3 << 2 << QVector<int> { -4, -1, 9, -3 }
                             << QString("0 0 0 / 0 0 0");
    // Clipped to the border in single precision, truncated: from (-2, -2) to (3, 3) starts at
    // (0, 0).
    QTest::newRow("diagonal from outside")
        << 3 << 3 << QVector<int> { -2, -2, 3, 3 } << QString("255 0 0 / 0 255 0 / 0 0 255");
    QTest::newRow("far outside ints")
        << 3 << 2 << QVector<int> { INT_MIN, 1, INT_MAX, 1 } << QString("0 0 0 / 255 255 255");
}

void tst_image_draw::one_pixel_lines()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QVector<int>, line);
    QFETCH(QString, expected);
    grey_image img = black(w, h);
    img.draw_line(line[0], line[1], line[2], line[3], white);
    QCOMPARE(picture(img), expected);
}

void tst_image_draw::the_square_polygon()
{
    // The top edge's row and the right edge's column stay empty, the bottom edge's row and
    // the left edge's column are painted.
    grey_image img = black(6, 6);
    const int painted = img.draw_polygon({ { 1, 1 }, { 4, 1 }, { 4, 4 }, { 1, 4 } }, white);
    QCOMPARE(painted, 9);
    QCOMPARE(picture(img),
        QString("0 0 0 0 0 0 / 0 0 0 0 0 0 / 0 255 255 255 0 0 / 0 255 255 255 0 0 / "
                "0 255 255 255 0 0 / 0 0 0 0 0 0"));
    // The same on the 32-bit classes, with every byte of the colour.
    auto argb = image_of<simple4>(6, 6, std::vector<unsigned char>(144, 0));
    QCOMPARE(argb.draw_polygon(
                 { { 1, 1 }, { 4, 1 }, { 4, 4 }, { 1, 4 } }, ov::pixel<4> { { 1, 2, 3, 4 } }),
        9);
    auto fi = image_of<freeimage>(6, 6, std::vector<unsigned char>(144, 0));
    QCOMPARE(
        fi.draw_polygon({ { 1, 1 }, { 4, 1 }, { 4, 4 }, { 1, 4 } }, ov::pixel_argb(0x04030201u)),
        9);
    QCOMPARE(bytes_of(fi), bytes_of(argb));
    QCOMPARE(int(argb.image.data_row(3)[4 * 2 + 3]), 4);
}

void tst_image_draw::polygons_outside_or_too_small()
{
    grey_image img = black(5, 5);
    QCOMPARE(img.draw_polygon({ { 10, 10 }, { 20, 10 }, { 20, 20 } }, white), 0);
    QCOMPARE(img.draw_polygon({ { -9, -9 }, { -1, -9 }, { -1, -1 } }, white), 0);
    QCOMPARE(img.draw_polygon({ { 1, 1 } }, white), 0);
    QCOMPARE(img.draw_polygon({}, white), 0);
    QCOMPARE(img.draw_polygon({ { 0, 0 }, { 4, 4 } }, white), 0);
    QCOMPARE(picture(img), picture(black(5, 5)));
    // Partly outside: clipped, and the count is what was painted.
    const int painted = img.draw_polygon({ { -3, -3 }, { 3, -3 }, { 3, 3 }, { -3, 3 } }, white);
    // Rows 0 to 3 (the bottom edge's row counts), columns 0 to 2 (the right edge's does not).
    QCOMPARE(painted, 12);
    QCOMPARE(picture(img),
        QString("255 255 255 0 0 / 255 255 255 0 0 / 255 255 255 0 0 / "
                "255 255 255 0 0 / 0 0 0 0 0"));
}

// The first row a polygon reaches is the one after its top: at the largest int there is no
// such row. (The sanitised build of this test, tst_image_draw_ubsan, stops at any overflow.)
void tst_image_draw::polygons_at_the_ends_of_the_int_range()
{
    grey_image img = black(5, 5);
    QCOMPARE(img.draw_polygon({ { 0, INT_MAX }, { 4, INT_MAX }, { 2, INT_MAX } }, white), 0);
    QCOMPARE(img.draw_polygon({ { INT_MIN, INT_MAX }, { INT_MAX, INT_MAX } }, white), 0);
    img.draw_path({ { 0, INT_MAX }, { 4, INT_MAX } }, white, 2.0f, 0.5f, true);
    QCOMPARE(picture(img), picture(black(5, 5)));
    // From the top of the range down to the bottom: every row is inside.
    QCOMPARE(
        img.draw_polygon({ { 1, INT_MIN }, { 3, INT_MIN }, { 3, INT_MAX }, { 1, INT_MAX } }, white),
        10);
    QCOMPARE(picture(img),
        QString("0 255 255 0 0 / 0 255 255 0 0 / 0 255 255 0 0 / 0 255 255 0 0 / 0 255 255 0 0"));
}

void tst_image_draw::a_polygon_with_more_edges_than_rows()
{
    // A comb of 60 teeth on an image of 4 rows: row 2 crosses 120 edges, far more than there
    // are rows.
    grey_image img = black(200, 4);
    std::vector<ov::point_2d> comb;
    for (int t = 0; t < 60; ++t) {
        comb.push_back({ 3 * t, 4 });
        comb.push_back({ 3 * t + 1, 0 });
        comb.push_back({ 3 * t + 2, 4 });
    }
    comb.push_back({ 180, 6 });
    comb.push_back({ 0, 6 });
    const int painted = img.draw_polygon(comb, white);
    int set = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 200; ++x)
            set += img.image.data_row(y)[x] == 255;
    QCOMPARE(painted, set);
    // Row 2 shows the teeth: separate runs of paint.
    int runs = 0;
    for (int x = 0; x < 200; ++x)
        runs += img.image.data_row(2)[x] == 255 && (x == 0 || img.image.data_row(2)[x - 1] == 0);
    QVERIFY2(runs >= 50, qPrintable(QString("%1 runs in row 2").arg(runs)));
}

void tst_image_draw::the_soft_line_example()
{
    grey_image img = black(9, 6);
    img.draw_line(1, 2, 6, 2, white, 2.0f, 0.5f);
    QCOMPARE(picture(img),
        QString("0 0 0 0 0 0 0 0 0 / 21 127 127 127 127 127 127 21 0 / "
                "127 255 255 255 255 255 255 127 0 / 21 127 127 127 127 127 127 21 0 / "
                "0 0 0 0 0 0 0 0 0 / 0 0 0 0 0 0 0 0 0"));
    // Drawn again, each pixel blends once more.
    img.draw_line(1, 2, 6, 2, white, 2.0f, 0.5f);
    QCOMPARE(int(img.image.data_row(1)[1]), 191);
}

void tst_image_draw::soft_line_edges()
{
    // A soft line of length 0 sets its one pixel, blending nothing.
    grey_image dot = black(3, 3);
    dot.draw_line(1, 1, 1, 1, ov::pixel<1> { { 200 } }, 3.0f, 0.0f);
    QCOMPARE(picture(dot), QString("0 0 0 / 0 200 0 / 0 0 0"));
    // No width: nothing. Hardness 1: a hard edge at half the width.
    grey_image none = black(9, 6);
    none.draw_line(1, 2, 6, 2, white, 0.0f, 0.5f);
    QCOMPARE(picture(none), picture(black(9, 6)));
    grey_image hard = black(9, 6);
    hard.draw_line(1, 2, 6, 2, white, 2.0f, 1.0f);
    QCOMPARE(picture(hard),
        QString("0 0 0 0 0 0 0 0 0 / 0 255 255 255 255 255 255 0 0 / "
                "255 255 255 255 255 255 255 255 0 / 0 255 255 255 255 255 255 0 0 / "
                "0 0 0 0 0 0 0 0 0 / 0 0 0 0 0 0 0 0 0"));
    // Outside the image: nothing.
    grey_image outside = black(4, 4);
    outside.draw_line(-10, -10, -2, -5, white, 4.0f, 0.5f);
    QCOMPARE(picture(outside), picture(black(4, 4)));
}

void tst_image_draw::soft_lines_blend_every_byte()
{
    // Q = 512 at (0, 2): each byte halfway between old and colour, alpha included.
    auto argb = image_of<simple4>(9, 6, std::vector<unsigned char>(9 * 6 * 4, 0));
    argb.draw_line(1, 2, 6, 2, ov::pixel<4> { { 10, 100, 200, 255 } }, 2.0f, 0.5f);
    const unsigned char* half = argb.image.data_row(2);
    QCOMPARE(
        QVector<int>({ half[0], half[1], half[2], half[3] }), QVector<int>({ 5, 50, 100, 127 }));
    // Three bytes, each with the matching byte of the colour.
    auto rgb = image_of<simple3>(9, 6, std::vector<unsigned char>(9 * 6 * 3, 100));
    rgb.draw_line(1, 2, 6, 2, ov::pixel<3> { { 0, 200, 100 } }, 2.0f, 0.5f);
    const unsigned char* p = rgb.image.data_row(2);
    QCOMPARE(QVector<int>({ p[0], p[1], p[2] }), QVector<int>({ 50, 150, 100 }));
    QCOMPARE(QVector<int>({ p[3], p[4], p[5] }), QVector<int>({ 0, 200, 100 }));
    // The 32-bit classes take 0xAARRGGBB: bytes blue, green, red, alpha.
    auto fi = image_of<freeimage>(9, 6, std::vector<unsigned char>(9 * 6 * 4, 0));
    fi.draw_line(1, 2, 6, 2, ov::pixel_argb(0xFFC8640Au), 2.0f, 0.5f);
    QCOMPARE(bytes_of(fi), bytes_of(argb));
    auto cb = image_of<crossbreed>(9, 6, std::vector<unsigned char>(9 * 6 * 4, 0));
    cb.draw_line(1, 2, 6, 2, ov::pixel_argb(0xFFC8640Au), 2.0f, 0.5f);
    QCOMPARE(bytes_of(cb), bytes_of(argb));
}

void tst_image_draw::a_closed_path_draws_its_closing_line()
{
    const std::vector<ov::point_2d> triangle { { 2, 2 }, { 17, 2 }, { 2, 17 } };
    grey_image open = black(20, 20);
    open.draw_path(triangle, white, 1.0f, 0.5f, false);
    grey_image closed = black(20, 20);
    closed.draw_path(triangle, white, 1.0f, 0.5f, true);
    // On the closing line from (2, 17) to (2, 2), away from the corners.
    QCOMPARE(int(open.image.data_row(10)[2]), 0);
    QCOMPARE(int(closed.image.data_row(10)[2]), 255);
    // On the other two lines, both.
    QCOMPARE(int(open.image.data_row(2)[10]), 255);
    QCOMPARE(int(closed.image.data_row(9)[10]), 255);
    // A path of one point draws nothing.
    grey_image single = black(5, 5);
    single.draw_path({ { 2, 2 } }, white, 2.0f, 0.5f, true);
    QCOMPARE(picture(single), picture(black(5, 5)));
}

void tst_image_draw::freeimage_other_depths_are_refused()
{
    ov::image_unified<freeimage> grey;
    grey.image = freeimage(5, 5, ov::pixel_w(9));
    const auto refused = [](const std::function<void()>& draw) {
        try {
            draw();
        } catch (const std::string& text) {
            return text.find("\"bpp_==4\"") != std::string::npos;
        }
        return false;
    };
    QVERIFY(refused([&] { grey.draw_line(0, 0, 4, 4, ov::pixel_argb(0xFFFFFFFFu)); }));
    QVERIFY(refused([&] { grey.draw_line(0, 0, 4, 4, ov::pixel_argb(0xFFFFFFFFu), 2.0f, 0.5f); }));
    QVERIFY(refused([&] {
        grey.draw_path({ { 0, 0 }, { 4, 4 } }, ov::pixel_argb(0u), 2.0f, 0.5f, true);
    }));
    QVERIFY(refused([&] {
        grey.draw_polygon({ { 0, 0 }, { 4, 0 }, { 4, 4 } }, ov::pixel_argb(0u));
    }));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(int(grey.image.data_row(y)[x]), 9);
}

QTEST_GUILESS_MAIN(tst_image_draw)
#include "tst_image_draw.moc"
