// The texts of camera settings as each maker's driver writes them, and the values we answer.

#include "cameras/gphoto/camera_values.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

using gphoto::camera_values;
using vendor = camera_values::vendor;

// Lets addColumn and QFETCH carry the enum through Qt's meta-type system. It has to stand outside
// any namespace and before the first use.
Q_DECLARE_METATYPE(camera_values::vendor)

namespace {

// A driver's choice texts with their times in seconds (-1: no time), from
// driver_choices/<driver>_shutterspeed.txt.
QList<QPair<QString, double>> driver_choices(const char* driver)
{
    // With the variable unset the path starts at "/tests", the file is most likely not found and
    // the list comes back empty.
    QFile file(qEnvironmentVariable("TESSALINE_SOURCE_DIR")
        + QStringLiteral("/tests/app/cameras/gphoto/driver_choices/") + QLatin1String(driver)
        + QStringLiteral("_shutterspeed.txt"));
    // An empty list is the only sign of a file that could not be opened;
    // driver_choices_round_trip_data turns it into a failure by checking the size.
    QList<QPair<QString, double>> rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        // readLine keeps the line end, which would otherwise become part of the text or of the
        // number. Blanks are left alone, since they may belong to the driver's text.
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first tab divides text from time: "1/250", a tab and "0.004" give the pair ("1/250",
        // 0.004). A line without a tab, such as "bulb", has an empty second part and gets -1.
        const QString seconds = line.section(QLatin1Char('\t'), 1);
        rows.append({ line.section(QLatin1Char('\t'), 0, 0),
            seconds.isEmpty() ? -1.0 : seconds.toDouble() });
    }
    return rows;
}

} // namespace

// Covers both directions: texts from the camera are read into numbers, and numbers are turned into
// texts to write. The tables use -1 for "no value" where the reader returns an empty optional, so
// the test functions translate between the two.
class tst_gphoto_camera_values : public QObject {
    Q_OBJECT

private slots:
    void vendor_from_manufacturer_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<vendor>("expected");
        QTest::newRow("Canon Inc.") << QStringLiteral("Canon Inc.") << vendor::canon;
        QTest::newRow("upper case") << QStringLiteral("CANON") << vendor::canon;
        QTest::newRow("Sony Corporation") << QStringLiteral("Sony Corporation") << vendor::sony;
        // Makers without a form of their own share vendor::other, and so does an empty
        // manufacturer.
        QTest::newRow("Nikon") << QStringLiteral("Nikon Corporation") << vendor::other;
        QTest::newRow("empty") << QString() << vendor::other;
    }
    void vendor_from_manufacturer()
    {
        QFETCH(QString, manufacturer);
        QFETCH(vendor, expected);
        QCOMPARE(camera_values::vendor_of(manufacturer), expected);
    }

    // Every form of exposure time the drivers write; -1 is no time.
    void shutter_speed_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("whole") << "30" << 30.0;
        QTest::newRow("decimal") << "0.3" << 0.3;
        QTest::newRow("fraction") << "1/250" << 0.004;
        QTest::newRow("sony 1.3 s") << "13/10" << 1.3;
        QTest::newRow("sony 0.4 s") << "4/10" << 0.4;
        // The denominator may have decimals: 1 / 2.5 is 0.4.
        QTest::newRow("decimal denominator") << "1/2.5" << 0.4;
        // A blank joins a whole number and a fraction, here 1 + 1/3 = 1.333. In "x 200" below the
        // blank does not help, because x is no number.
        QTest::newRow("whole and fraction") << "1 1/3" << 4.0 / 3;
        QTest::newRow("seconds") << "0.0040s" << 0.004;
        QTest::newRow("whole seconds") << "30s" << 30.0;
        QTest::newRow("fraction with unit") << "1/4000s" << 0.00025;
        QTest::newRow("blanks around") << " 1/4 " << 0.25;
        QTest::newRow("bulb") << "bulb" << -1.0;
        QTest::newRow("Bulb") << "Bulb" << -1.0;
        QTest::newRow("Time") << "Time" << -1.0;
        QTest::newRow("auto") << "auto" << -1.0;
        QTest::newRow("flash sync") << "x 200" << -1.0;
        // One trailing "s" is taken as the unit; a second one makes the text unreadable.
        QTest::newRow("two units") << "2ss" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("division by zero") << "1/0" << -1.0;
        QTest::newRow("no denominator") << "1/" << -1.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("negative denominator") << "1/-4" << -1.0;
        // Qt's number parsing accepts "inf" and "nan", so a successful conversion alone does not
        // make a time.
        QTest::newRow("infinite") << "inf" << -1.0;
        QTest::newRow("not a number") << "nan" << -1.0;
        // 1e39 fits a double but exceeds the largest float, about 3.4e38, and must be refused
        // instead of becoming infinite.
        QTest::newRow("beyond a float") << "1e39" << -1.0;
        QTest::newRow("two slashes") << "1/2/3" << -1.0;
    }
    void shutter_speed_texts()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const std::optional<float> read = camera_values::shutter_speed_seconds(text);
        if (seconds < 0) {
            // When a time was read although none was expected, the message shows which one.
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
            return;
        }
        QVERIFY(read);
        // QCOMPARE needs both sides of one type, hence the cast. For floats it allows a small
        // relative difference, which times such as 4/3 need.
        QCOMPARE(*read, float(seconds));
    }

    // The shutter-speed choices of the Canon EOS, Sony and Nikon drivers (driver_choices/*.txt,
    // taken from libgphoto2's source): each reads as its time, and that time leads back to the
    // same text, so a time saved from the camera is written back as the camera gave it.
    void driver_choices_round_trip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // -1: no time
        QTest::addColumn<QStringList>("choices");
        for (const char* driver : { "canon_eos", "sony", "nikon" }) {
            const QList<QPair<QString, double>> table = driver_choices(driver);
            // Without this check a missing table would add no rows for its driver, and the round
            // trip would go untested unnoticed.
            QVERIFY2(table.size() > 8, driver);
            QStringList choices;
            // The list is completed before any row is added, because each row is looked up among
            // all choices of its driver.
            for (const auto& row : table)
                choices << row.first;
            for (int i = 0; i < table.size(); ++i) {
                // The index keeps row names apart even when a driver lists the same text twice.
                QTest::addRow("%s %d %s", driver, i, qPrintable(table[i].first))
                    << table[i].first << table[i].second << choices;
            }
        }
    }
    void driver_choices_round_trip()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QFETCH(QStringList, choices);
        const std::optional<float> read = camera_values::shutter_speed_seconds(text);
        if (seconds < 0) {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        QCOMPARE(*read, float(seconds));
        // The lookup gives one text per time, so two texts of a driver that read as the same float
        // could not both pass.
        QCOMPARE(camera_values::shutter_speed_choice(*read, choices), text);
    }

    void shutter_speed_choice_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<float>("seconds");
        QTest::addColumn<QString>("choice"); // empty: none names the time
        QTest::newRow("canon 1 s") << "canon_eos" << 1.0f << "1";
        QTest::newRow("canon 0.2 s") << "canon_eos" << 0.2f << "1/5";
        QTest::newRow("canon 1/60 as a float") << "canon_eos" << float(1.0 / 60) << "1/60";
        // A time between two choices gets no answer; the nearest stop is not taken in its place.
        QTest::newRow("canon between stops") << "canon_eos" << 0.45f << "";
        QTest::newRow("sony 1.3 s") << "sony" << 1.3f << "13/10";
        // The tolerance has to stay below this gap: 1/3 s is 0.333, about 11 percent more than
        // 0.3.
        QTest::newRow("sony 0.3 s is not 1/3") << "sony" << 0.3f << "";
        QTest::newRow("nikon 0.02 s") << "nikon" << 0.02f << "0.0200s";
        // With four decimals 1/800 s can only appear as 0.0012 or 0.0013, each 4 percent away from
        // 0.00125, and that is already too far to match.
        QTest::newRow("nikon 1/800 rounded away") << "nikon" << 0.00125f << "";
        QTest::newRow("unreadable") << "canon_eos" << -1.0f << "";
    }
    void shutter_speed_choice()
    {
        QFETCH(QString, driver);
        QFETCH(float, seconds);
        QFETCH(QString, choice);
        QStringList choices;
        // Only the texts are handed over, so the lookup has to work out their times itself.
        for (const auto& row : driver_choices(qPrintable(driver)))
            choices << row.first;
        QCOMPARE(camera_values::shutter_speed_choice(seconds, choices), choice);
    }

    // For Canon and Sony the rows below one second expect a fraction, 0.004 giving 1/250, and
    // those from one second on expect six decimals. The other makers get four decimals and an "s"
    // throughout.
    void shutter_speed_written_data()
    {
        QTest::addColumn<vendor>("maker");
        QTest::addColumn<float>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("canon 0.004") << vendor::canon << 0.004f << "1/250";
        QTest::newRow("canon 0.2") << vendor::canon << 0.2f << "1/5";
        // 1/60 has no exact float, so the denominator must be rounded to 60; cutting it off could
        // give 59.
        QTest::newRow("canon 1/60") << vendor::canon << float(1.0 / 60) << "1/60";
        QTest::newRow("canon 1") << vendor::canon << 1.0f << "1.000000";
        QTest::newRow("canon 2") << vendor::canon << 2.0f << "2.000000";
        QTest::newRow("sony 0.2") << vendor::sony << 0.2f << "1/5";
        QTest::newRow("sony 2") << vendor::sony << 2.0f << "2.000000";
        QTest::newRow("other 0.004") << vendor::other << 0.004f << "0.0040s";
        QTest::newRow("other 0.2") << vendor::other << 0.2f << "0.2000s";
        QTest::newRow("other 2") << vendor::other << 2.0f << "2.0000s";
    }
    void shutter_speed_written()
    {
        QFETCH(vendor, maker);
        QFETCH(float, seconds);
        QFETCH(QString, text);
        QCOMPARE(camera_values::shutter_speed_text(seconds, maker), text);
    }

    void apertures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("f_number"); // -1: no number
        QTest::newRow("f/2.8") << "f/2.8" << 2.8f;
        QTest::newRow("f/11") << "f/11" << 11.0f;
        QTest::newRow("no prefix") << "5.6" << 5.6f;
        // The prefix is matched by case, so only a lower-case "f/" is removed.
        QTest::newRow("upper-case prefix") << "F/5.6" << -1.0f;
        QTest::newRow("Auto") << "Auto" << -1.0f;
        QTest::newRow("unreadable") << "-1.0" << -1.0f;
    }
    void apertures()
    {
        QFETCH(QString, text);
        QFETCH(float, f_number);
        // Turns a missing number into the -1 of the table.
        QCOMPARE(camera_values::f_number_from_text(text).value_or(-1.0f), f_number);
    }

    void aperture_written()
    {
        // This is the form we send, with six decimals. A camera may answer in a shorter one, as
        // the virtual camera does with "f/5.6".
        QCOMPARE(camera_values::f_number_text(5.6f), QStringLiteral("f/5.600000"));
        QCOMPARE(camera_values::f_number_text(11.0f), QStringLiteral("f/11.000000"));
    }

    // The apostrophe decides whether there is an orientation at all: without it the answer is -1.
    // With it the degrees are counted in quarter turns, 270 / 90 = 3, and anything that is no
    // number counts as 0 degrees.
    void orientations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("quarter_turns");
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("90 without apostrophe") << "90" << -1;
        QTest::newRow("0'") << "0'" << 0;
        QTest::newRow("90'") << "90'" << 1;
        QTest::newRow("180'") << "180'" << 2;
        QTest::newRow("270'") << "270'" << 3;
        QTest::newRow("not a number") << "up'" << 0;
        QTest::newRow("apostrophe only") << "'" << 0;
    }
    void orientations()
    {
        QFETCH(QString, text);
        QFETCH(int, quarter_turns);
        QCOMPARE(camera_values::orientation_from_text(text), quarter_turns);
    }
};

QTEST_APPLESS_MAIN(tst_gphoto_camera_values)
#include "tst_gphoto_camera_values.moc"
