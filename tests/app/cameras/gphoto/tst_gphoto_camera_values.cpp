// The texts of camera settings as each maker's driver writes them, and the values we answer.

#include "cameras/gphoto/camera_values.h"

#include <QtTest/QtTest>

using gphoto::camera_values;
using vendor = camera_values::vendor;

Q_DECLARE_METATYPE(camera_values::vendor)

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
        QTest::newRow("Nikon") << QStringLiteral("Nikon Corporation") << vendor::other;
        QTest::newRow("empty") << QString() << vendor::other;
    }
    void vendor_from_manufacturer()
    {
        QFETCH(QString, manufacturer);
        QFETCH(vendor, expected);
        QCOMPARE(camera_values::vendor_of(manufacturer), expected);
    }

    // One table: what a choice, a current value and a written value become for each maker.
    // A choice or value of -2 is dropped / unreadable (-1.0 for a value).
    void shutter_speed_texts_data()
    {
        QTest::addColumn<vendor>("maker");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("as_choice");
        QTest::addColumn<float>("as_value");
        const float dropped = -2.0f;
        QTest::newRow("canon 30") << vendor::canon << "30" << 30.0f << 30.0f;
        QTest::newRow("canon 0.3") << vendor::canon << "0.3" << 0.3f << 0.3f;
        QTest::newRow("canon 1/250") << vendor::canon << "1/250" << 0.004f << 0.004f;
        QTest::newRow("canon bulb") << vendor::canon << "bulb" << dropped << -1.0f;
        QTest::newRow("sony 1/250") << vendor::sony << "1/250" << dropped << 0.004f;
        QTest::newRow("sony 0.0040s") << vendor::sony << "0.0040s" << 0.004f << -1.0f;
        QTest::newRow("other 0.0040s") << vendor::other << "0.0040s" << 0.004f << 0.004f;
        QTest::newRow("other 30.0000s") << vendor::other << "30.0000s" << 30.0f << 30.0f;
        QTest::newRow("other 1/250") << vendor::other << "1/250" << dropped << -1.0f;
        QTest::newRow("other two s") << vendor::other << "2ss" << dropped << -1.0f;
        QTest::newRow("other empty") << vendor::other << "" << dropped << -1.0f;
    }
    void shutter_speed_texts()
    {
        QFETCH(vendor, maker);
        QFETCH(QString, text);
        QFETCH(float, as_choice);
        QFETCH(float, as_value);
        const std::optional<float> choice = camera_values::shutter_speed_from_choice(text, maker);
        if (as_choice == -2.0f) {
            QVERIFY2(!choice, qPrintable(QString::number(choice.value_or(0))));
        } else {
            QVERIFY(choice);
            QCOMPARE(*choice, as_choice);
        }
        QCOMPARE(camera_values::shutter_speed_from_value(text, maker), as_value);
    }

    void shutter_speed_written_data()
    {
        QTest::addColumn<vendor>("maker");
        QTest::addColumn<float>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("canon 0.004") << vendor::canon << 0.004f << "1/250";
        QTest::newRow("canon 0.2") << vendor::canon << 0.2f << "1/5";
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
        QTest::newRow("upper-case prefix") << "F/5.6" << -1.0f;
        QTest::newRow("Auto") << "Auto" << -1.0f;
        QTest::newRow("unreadable") << "-1.0" << -1.0f;
    }
    void apertures()
    {
        QFETCH(QString, text);
        QFETCH(float, f_number);
        QCOMPARE(camera_values::f_number_from_text(text).value_or(-1.0f), f_number);
    }

    void aperture_written()
    {
        QCOMPARE(camera_values::f_number_text(5.6f), QStringLiteral("f/5.600000"));
        QCOMPARE(camera_values::f_number_text(11.0f), QStringLiteral("f/11.000000"));
    }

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
