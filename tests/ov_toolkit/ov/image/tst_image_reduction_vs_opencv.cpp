// Our area reduction against OpenCV's (cv::resize with INTER_AREA) on the same pictures: both
// average the source area under each target pixel, so they may differ by rounding only.

#include "image_test_helpers.h"
#include "pixel_test_helpers.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QtTest/QtTest>

#include <cstdlib>
#include <random>

using namespace pixel_test;

namespace {

// A picture with smooth areas, edges and noise, so that averages land between levels.
std::vector<unsigned char> photo_like(int w, int h, int bpp, std::uint32_t seed)
{
    // The standard fixes the output of mt19937 for a given seed, so every platform builds the same
    // picture. A standard distribution object would not promise that, while the plain modulo below
    // does.
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(std::size_t(w) * h * bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c) {
                // The ramp reaches 255 at the last column, and max() keeps a picture one pixel
                // wide from dividing by zero. The modulo wraps the sum: with w = 640, x = 639, y =
                // 1 and c = 0 it is 258 and becomes 2, a sharp edge inside the smooth area.
                const int smooth = (x * 255 / std::max(w - 1, 1) + y * 3 + c * 40) % 256;
                const int edge = (x / 7 + y / 5) % 2 ? 60 : 0;
                const int noise = int(generator() % 21) - 10;
                bytes[std::size_t((y * w + x) * bpp + c)]
                    = static_cast<unsigned char>(std::clamp(smooth + edge + noise, 0, 255));
            }
    return bytes;
}

} // namespace

class tst_image_reduction_vs_opencv : public QObject {
    Q_OBJECT

private slots:
    void within_one_level_data();
    void within_one_level();
};

void tst_image_reduction_vs_opencv::within_one_level_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("to_w");
    QTest::addColumn<int>("to_h");
    for (const int bpp : { 1, 4 }) {
        const QByteArray name(bpp == 1 ? "grey " : "argb ");
        QTest::newRow(name + "halved") << bpp << 640 << 480 << 320 << 240;
        QTest::newRow(name + "a third") << bpp << 300 << 210 << 100 << 70;
        QTest::newRow(name + "odd ratio") << bpp << 997 << 613 << 311 << 200;
        QTest::newRow(name + "slightly smaller") << bpp << 257 << 129 << 250 << 128;
        QTest::newRow(name + "one axis only") << bpp << 400 << 300 << 133 << 300;
        QTest::newRow(name + "to a single pixel") << bpp << 35 << 17 << 1 << 1;
    }
}

void tst_image_reduction_vs_opencv::within_one_level()
{
    QFETCH(int, bpp);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, to_w);
    QFETCH(int, to_h);
    set_workers(3);
    const std::vector<unsigned char> bytes = photo_like(w, h, bpp, std::uint32_t(w + h));
    std::vector<unsigned char> ours;
    if (bpp == 1)
        ours = bytes_of(image_of<simple1>(w, h, bytes).scaled_bilinear(to_w, to_h));
    else
        ours = bytes_of(image_of<simple4>(w, h, bytes).scaled_bilinear(to_w, to_h));
    // cv::Mat takes rows before columns and wraps the bytes without copying them, so they must
    // outlive it. Its constructor wants a writable pointer, but cv::resize merely reads the
    // source.
    const cv::Mat source(
        h, w, bpp == 1 ? CV_8UC1 : CV_8UC4, const_cast<unsigned char*>(bytes.data()));
    cv::Mat theirs;
    // Zero scale factors make OpenCV derive them from the target size, which is given width first.
    cv::resize(source, theirs, cv::Size(to_w, to_h), 0, 0, cv::INTER_AREA);
    // The loop below indexes both buffers with one counter, so their sizes must agree first. A
    // flat index into theirs is valid because resize allocates it as one continuous block.
    QCOMPARE(std::size_t(theirs.total() * theirs.elemSize()), ours.size());
    int worst = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const int d = std::abs(int(ours[i]) - int(theirs.data[i]));
        worst = std::max(worst, d);
        differing += d != 0;
    }
    QVERIFY2(worst <= 1,
        qPrintable(QString("differs by up to %1 in %2 of %3 bytes")
                       .arg(worst)
                       .arg(differing)
                       .arg(ours.size())));
}

QTEST_GUILESS_MAIN(tst_image_reduction_vs_opencv)
#include "tst_image_reduction_vs_opencv.moc"
