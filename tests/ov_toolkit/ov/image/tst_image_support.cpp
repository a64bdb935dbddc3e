/*
 * Checks the helpers around the image classes by what a caller can observe: text captured from
 * std::cout and std::cerr, message boxes gathered by a box_watcher, and returned values. The
 * scoped_timer tests end the timer in an inner block before they read the capture, because the
 * report is written when it goes out of scope. The shared_qimage tests cover sharing, clearing,
 * conversion, files and an image too large to create. The remaining tests deal with ov::exception,
 * the out-of-memory box, byte order and fixed-point numbers, and a profile absent from the
 * resources.
 */
#include "box_watcher.h"
#include "image_test_helpers.h"

#include "ov/image/exception.h"
#include "ov/image/icc_profile_helpers.h"
#include "ov/image/scoped_timer.h"
#include "ov/image/shared_qimage.h"
#include "ov/image/show_out_of_memory.h"

#include <QtTest/QtTest>

#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>

using image_test::capture;

namespace {

// A number as the standard stream writes a double.
const QString number = QStringLiteral("-?[0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?");

// Text that ends in a newline splits into one empty part too many, which is dropped so that the
// size is the number of lines. Empty text gives an empty list, while blank lines further up stay
// and count.
QStringList lines_of(const std::string& text)
{
    QStringList lines = QString::fromStdString(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The pattern has to match the whole line, so extra text at either end fails. QVERIFY2 returns
// from this function only: the test is marked as failed, but its remaining lines still run.
void expect_line(const QString& line, const QString& pattern)
{
    const QRegularExpression re("^" + pattern + "$");
    QVERIFY2(re.match(line).hasMatch(), qPrintable(line + " does not match " + pattern));
}

} // namespace

class tst_image_support : public QObject {
    Q_OBJECT

private slots:
    void timer_seconds_data();
    void timer_seconds();
    void timer_with_a_name_prints_one_line();
    void timer_with_bytes_prints_the_throughput();
    void timer_without_a_name();
    void timer_prints_its_checkpoints();
    void disabled_timer_prints_nothing();
    void exception_text_goes_to_standard_error();
    void shared_qimage_default_holds_an_empty_image();
    void shared_qimage_of_a_size_is_cleared_data();
    void shared_qimage_of_a_size_is_cleared();
    void shared_qimage_reports_an_image_it_cannot_have();
    void shared_qimage_conversions_leave_the_original();
    void shared_qimage_saves_and_reads();
    void out_of_memory_box_on_the_gui_thread();
    void endianness_data();
    void endianness();
    void fixed_point_to_double_data();
    void fixed_point_to_double();
    void double_to_fixed_point_data();
    void double_to_fixed_point();
    void adobe_rgb_profile_missing_from_the_resources();
};

void tst_image_support::timer_seconds_data()
{
    QTest::addColumn<qint64>("nanoseconds");
    QTest::addColumn<double>("seconds");
    // 1234567 ns are 1234.567 microseconds, and the fraction is dropped, not rounded: 1234
    // microseconds, or 0.001234 s. In the same way 999 ns become 0.
    QTest::newRow("whole microseconds only") << qint64(1234567) << 0.001234;
    QTest::newRow("below a microsecond") << qint64(999) << 0.0;
    QTest::newRow("two and a half seconds") << qint64(2500000000) << 2.5;
}

void tst_image_support::timer_seconds()
{
    QFETCH(qint64, nanoseconds);
    QFETCH(double, seconds);
    QCOMPARE(ov::scoped_timer::seconds(std::chrono::nanoseconds(nanoseconds)), seconds);
}

void tst_image_support::timer_with_a_name_prints_one_line()
{
    capture out(std::cout);
    {
        ov::scoped_timer timer("gamma");
    }
    const QStringList lines = lines_of(out.text());
    QCOMPARE(lines.size(), 1);
    expect_line(lines[0], number + " \t<- gamma");
}

void tst_image_support::timer_with_bytes_prints_the_throughput()
{
    capture out(std::cout);
    {
        // A span below one microsecond counts as 0 seconds, and a division by it would print inf,
        // which the number pattern does not accept. Hence the pause before the timer ends.
        ov::scoped_timer timer("scale", true, 1 << 30);
        // Not a synchronisation: only some time to divide the bytes by.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const QStringList lines = lines_of(out.text());
    QCOMPARE(lines.size(), 1);
    expect_line(lines[0], number + " \t<- scale \t" + number + " GB/s");
}

void tst_image_support::timer_without_a_name()
{
    capture out(std::cout);
    {
        ov::scoped_timer timer;
    }
    const QStringList lines = lines_of(out.text());
    QCOMPARE(lines.size(), 1);
    expect_line(lines[0], "timer time: " + number);
}

void tst_image_support::timer_prints_its_checkpoints()
{
    capture out(std::cout);
    {
        // The total comes first although it is known last, so the checkpoints are held back until
        // the timer ends. They follow in call order, numbered from 0, and the time after the last
        // one closes the report.
        ov::scoped_timer timer("blur_box");
        timer.checkpoint("horizontal pass");
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        // An empty name leaves just the number in the line, and the byte count adds a rate, for
        // which the sleep before it provides the time.
        timer.checkpoint("", 4096);
    }
    const QStringList lines = lines_of(out.text());
    QCOMPARE(lines.size(), 4);
    expect_line(lines[0], number + " \t<- blur_box");
    expect_line(lines[1], "  " + number + " \t<- 0 horizontal pass");
    expect_line(lines[2], "  " + number + " \t<- 1 \t" + number + " GB/s");
    expect_line(lines[3], "  " + number + " to end");
}

void tst_image_support::disabled_timer_prints_nothing()
{
    capture out(std::cout);
    {
        ov::scoped_timer timer("quiet", false, 100);
        timer.checkpoint("still recorded");
    }
    QCOMPARE(QString::fromStdString(out.text()), QString());
}

void tst_image_support::exception_text_goes_to_standard_error()
{
    // The constructor itself writes the text, so the capture has to be in place before the
    // exception is made; nothing is thrown here. The newline belongs to the output only and is not
    // part of what().
    capture err(std::cerr);
    const ov::exception e("ERROR: only 1 and 4 BPP supported");
    QCOMPARE(QString::fromStdString(err.text()), QString("ERROR: only 1 and 4 BPP supported\n"));
    QCOMPARE(QString(e.what()), QString("ERROR: only 1 and 4 BPP supported"));
    const std::exception& base = e;
    QCOMPARE(QString(base.what()), QString("ERROR: only 1 and 4 BPP supported"));
}

void tst_image_support::shared_qimage_default_holds_an_empty_image()
{
    ov::shared_qimage handle;
    QCOMPARE(handle.width(), 0);
    QCOMPARE(handle.height(), 0);
    QVERIFY(handle.image().isNull());
    ov::shared_qimage copy = handle;
    // Equal addresses show that a copy of the handle refers to the same QImage instead of
    // duplicating it.
    QCOMPARE(&copy.image(), &handle.image());
}

void tst_image_support::shared_qimage_of_a_size_is_cleared_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("8-bit grey, fewer bytes than words") << int(QImage::Format_Grayscale8);
}

void tst_image_support::shared_qimage_of_a_size_is_cleared()
{
    QFETCH(int, format);
    box_watcher boxes;
    ov::shared_qimage handle(QSize(13, 7), QImage::Format(format));
    QCOMPARE(handle.width(), 13);
    QCOMPARE(handle.height(), 7);
    const QImage& img = handle.image();
    if (format == QImage::Format_Grayscale8) {
        // 91 words would be 364 bytes; the image has 16 * 7 = 112 and all of them are cleared.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                QCOMPARE(int(img.constScanLine(y)[x]), 0);
    } else {
        // Raw words are read because QImage::pixel reports an RGB32 pixel as opaque whatever its
        // top byte holds, which would hide whether that byte was cleared.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                QCOMPARE(quint32(reinterpret_cast<const quint32*>(img.constScanLine(y))[x]), 0u);
    }
    // An empty size also gives a null image, but it is no failure and must not open a box.
    ov::shared_qimage none(QSize(0, 0), QImage::Format_ARGB32);
    QVERIFY(none.image().isNull());
    QCOMPARE(boxes.boxes.size(), 0);
}

void tst_image_support::shared_qimage_reports_an_image_it_cannot_have()
{
    box_watcher boxes;
    // One row would take 600000000 * 4 = 2400000000 bytes, more than an int can hold, so QImage
    // comes out null. The failure has to be reported exactly once, with the requested size at the
    // end of the text.
    ov::shared_qimage handle(QSize(600000000, 3), QImage::Format_ARGB32);
    QVERIFY(handle.image().isNull());
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Out Of Memory while creating an image."));
    QVERIFY(boxes.boxes[0].text.endsWith(" 600000000 3"));
}

void tst_image_support::shared_qimage_conversions_leave_the_original()
{
    ov::shared_qimage handle(QSize(4, 4), QImage::Format_ARGB32);
    handle->fill(QColor(255, 0, 0));
    ov::shared_qimage rgb = handle.convert_to_format(QImage::Format_RGB888);
    QCOMPARE(rgb->format(), QImage::Format_RGB888);
    QCOMPARE(handle->format(), QImage::Format_ARGB32);
    QVERIFY(&rgb.image() != &handle.image());

    // Opaque black is entry 0 and opaque red entry 1, so the red fill has to come out as index 1.
    const std::vector<std::uint32_t> table { 0xFF000000u, 0xFFFF0000u };
    ov::shared_qimage indexed = handle.convert_to_format(QImage::Format_Indexed8, table);
    QCOMPARE(indexed->format(), QImage::Format_Indexed8);
    QCOMPARE(indexed->colorCount(), 2);
    QCOMPARE(int(indexed->pixelIndex(0, 0)), 1);
}

void tst_image_support::shared_qimage_saves_and_reads()
{
    ov::shared_qimage handle(new QImage(5, 3, QImage::Format_ARGB32));
    // A QImage made from a size alone has undefined pixels, so it is filled before saving. PNG is
    // lossless, which allows the exact comparison of the last pixel further down.
    handle->fill(QColor(1, 2, 3));
    const QString path = QDir::temp().absoluteFilePath("handle.png");
    QVERIFY(handle.save(path, "PNG", 100));
    ov::shared_qimage back(path);
    QCOMPARE(back.width(), 5);
    QCOMPARE(back->pixel(4, 2), qRgb(1, 2, 3));
    // Saving does not create missing directories. The failure shows in the return value, whereas a
    // failed read shows as a null image.
    QVERIFY(!handle.save(QDir::temp().absoluteFilePath("no/such/dir/x.png"), "PNG", 100));
    ov::shared_qimage missing(QDir::temp().absoluteFilePath("absent.png"));
    QVERIFY(missing.image().isNull());
}

void tst_image_support::out_of_memory_box_on_the_gui_thread()
{
    box_watcher boxes;
    // Both numbers are appended to the text as given, even a negative one.
    ov::show_out_of_memory(7, -1);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.boxes[0].text,
        QString("There seems to be not enough usable memory.\nYou can work with smaller images "
                "or use a 64-bit version of this program to avoid this problem. 7 -1"));
}

void tst_image_support::endianness_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<quint32>("swapped");
    QTest::newRow("bytes") << 0x11223344u << 0x44332211u;
    QTest::newRow("top byte") << 0xFF000000u << 0x000000FFu;
    QTest::newRow("zero") << 0u << 0u;
}

void tst_image_support::endianness()
{
    QFETCH(quint32, value);
    QFETCH(quint32, swapped);
    // Swapping twice restores the value, so each row is checked in both directions.
    QCOMPARE(quint32(ov::cmsAdjustEndianess32(value)), swapped);
    QCOMPARE(quint32(ov::cmsAdjustEndianess32(swapped)), value);
}

void tst_image_support::fixed_point_to_double_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<double>("value");
    QTest::newRow("one") << 0x00010000 << 1.0;
    QTest::newRow("a half") << 0x00008000 << 0.5;
    QTest::newRow("minus a half") << -0x8000 << -0.5;
    // The value is the integer divided by 65536: -0x14000 is -81920, and -81920 / 65536 = -1.25.
    QTest::newRow("minus one and a quarter") << -0x14000 << -1.25;
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first and
    // divides later would overflow on this row.
    QTest::newRow("most negative") << INT_MIN << -32768.0;
    QTest::newRow("D50 X") << 0xF6D6 << 63190.0 / 65536.0;
}

void tst_image_support::fixed_point_to_double()
{
    QFETCH(int, fixed);
    QFETCH(double, value);
    QCOMPARE(ov::cms15Fixed16toDouble(fixed), value);
}

void tst_image_support::double_to_fixed_point_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("fixed");
    QTest::newRow("D50 X") << 0.9642 << 63190;
    QTest::newRow("one") << 1.0 << 65536;
    // 0.8249 * 65536 = 54060.65, which goes up to 54061; cutting the fraction off would give
    // 54060.
    QTest::newRow("D50 Z") << 0.8249 << 54061;
    QTest::newRow("minus a half") << -0.5 << -32768;
    QTest::newRow("half a unit rounds up") << 0.5 / 65536.0 << 1;
}

void tst_image_support::double_to_fixed_point()
{
    QFETCH(double, value);
    QFETCH(int, fixed);
    QCOMPARE(int(ov::cmsDoubleTo15Fixed16(value)), fixed);
}

void tst_image_support::adobe_rgb_profile_missing_from_the_resources()
{
    // The toolkit's data bundle holds no Adobe RGB profile yet.
    if (QFile::exists(":/data/icc/AdobeRGB1998.icc"))
        QSKIP("the profile is among the resources");
    capture out(std::cout);
    // A missing profile is reported by a null result and a line on standard output, not by an
    // exception.
    QVERIFY(ov::load_adobe_rgb_profile() == nullptr);
    QCOMPARE(
        QString::fromStdString(out.text()), QString("Couldn't load embedded AdobeRGB profile!\n"));
}

// Unlike a core application, the one QTEST_MAIN creates can show message boxes when Qt Widgets is
// part of the build.
QTEST_MAIN(tst_image_support)
#include "tst_image_support.moc"
