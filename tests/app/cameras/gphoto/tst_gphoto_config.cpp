// Camera settings and live view against libgphoto2's virtual PTP camera, compared with what the
// gphoto2 command reads from the same camera.

#include "camera_test_support.h"

#include "cameras/gphoto/camera_values.h"

using namespace camera_test;

// Each test row gets a new manager and opens its own camera on it. Where the gphoto2 command
// supplies the expected text, it has finished before our camera is opened, so the two do not use
// the port at the same time.
class tst_gphoto_config : public QObject {
    Q_OBJECT

private:
    // Built in init and dropped in cleanup. The cameras are locals of the test functions, so these
    // handles are gone before the manager is.
    std::unique_ptr<gphoto::gphoto> manager;

    // Gives null when the camera cannot be opened; callers check that before they use it.
    gphoto::camera_ptr open_virtual()
    {
        auto cam = make_camera(*manager, virtual_model, virtual_port);
        if (!cam->open())
            return nullptr;
        return cam;
    }

    // "Current: ..." of `gphoto2 --get-config`, or the exit code's failure as an empty text.
    static QString command_current(const QString& widget, int* exit_code = nullptr)
    {
        // Starts as a failure, so a run that sets no code is not taken for a success.
        int code = -1;
        const QString out = QString::fromUtf8(
            run_gphoto2({ QStringLiteral("--camera"), virtual_model, QStringLiteral("--port"),
                            virtual_port, QStringLiteral("--get-config"), widget },
                &code));
        if (exit_code)
            *exit_code = code;
        for (const QString& line : out.split('\n')) {
            // 9 is the length of "Current: ", so "Current: f/5.6" gives "f/5.6". The first such
            // line is returned.
            if (line.startsWith(QStringLiteral("Current: ")))
                return line.mid(9);
        }
        return QString();
    }

private slots:
    // Run-time registration lets the type travel as an argument of queued signals; once per
    // process is enough.
    void initTestCase() { qRegisterMetaType<gphoto::camera_rotation>(); }
    // Qt Test calls this before every data row, not just once per test function, so no row
    // inherits the manager of another.
    void init()
    {
        make_pictures(picture_root(), { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), jpeg(3) } });
        manager = std::make_unique<gphoto::gphoto>();
    }
    void cleanup() { manager.reset(); }

    // The driver keeps its values per process: the command sets and reads back in one run, we
    // do the same through our camera, and both must end on the same text.
    void round_trip_agrees_with_the_command_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("value"); // as our writer forms it
        // Going through our writer tests the very text we form: 0.02 becomes "0.0200s".
        QTest::newRow("shutterspeed 1/50") << QStringLiteral("shutterspeed")
                                           << gphoto::camera_values::shutter_speed_text(
                                                  0.02f, gphoto::camera_values::vendor::other);
        QTest::newRow("shutterspeed 1/10") << QStringLiteral("shutterspeed")
                                           << gphoto::camera_values::shutter_speed_text(
                                                  0.1f, gphoto::camera_values::vendor::other);
        QTest::newRow("f-number 8")
            << QStringLiteral("f-number") << gphoto::camera_values::f_number_text(8.0f);
        QTest::newRow("iso 200") << QStringLiteral("iso") << QStringLiteral("200");
    }
    void round_trip_agrees_with_the_command()
    {
        QFETCH(QString, widget);
        QFETCH(QString, value);
        int code = -1;
        const QString out = QString::fromUtf8(
            run_gphoto2({ QStringLiteral("--camera"), virtual_model, QStringLiteral("--port"),
                            virtual_port, QStringLiteral("--set-config"), widget + '=' + value,
                            QStringLiteral("--get-config"), widget },
                &code));
        QString expected;
        // The loop runs to the end, so the last "Current: " line counts, unlike in
        // command_current.
        for (const QString& line : out.split('\n')) {
            if (line.startsWith(QStringLiteral("Current: ")))
                expected = line.mid(9);
        }

        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        // Set up before the write, so that a failed write can show its log lines below.
        log_capture log;
        const bool written = cam->config_set_string_value(widget, GP_WIDGET_RADIO, value);
        const std::optional<QString> read = cam->config_get_string_value(widget);
        // The command's exit code decides which outcome is right for us; a setting it cannot write
        // must fail here too, for writing and for reading.
        if (code != 0) {
            // A setting the camera lacks (the virtual camera has no ISO): both sides fail.
            QVERIFY(!written);
            QVERIFY(!read);
            if (widget == QLatin1String("iso")) {
                QCOMPARE(cam->get_iso(), -1);
                QVERIFY(cam->get_isos().isEmpty());
            }
            return;
        }
        QVERIFY2(written, qPrintable(log.dump()));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(read.value_or(QStringLiteral("<none>")), expected);
        // The number is put back into the writer's four-decimal form: 0.02 gives "0.0200", and
        // with the "s" it must equal the value sent.
        if (widget == QLatin1String("shutterspeed"))
            QCOMPARE(QString::number(cam->get_shutter_speed(), 'f', 4) + 's', value);
        if (widget == QLatin1String("iso"))
            QCOMPARE(QString::number(cam->get_iso()), expected);
    }

    void values_read_while_open_agree_with_the_command_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("shutterspeed") << QStringLiteral("shutterspeed");
        QTest::newRow("f-number") << QStringLiteral("f-number");
        QTest::newRow("batterylevel") << QStringLiteral("batterylevel");
    }
    void values_read_while_open_agree_with_the_command()
    {
        QFETCH(QString, widget);
        int code = -1;
        const QString expected = command_current(widget, &code);
        // These settings must exist on the virtual camera, so a failing command is an error here
        // and not a second valid outcome.
        QCOMPARE(code, 0);
        QVERIFY(!expected.isEmpty());
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        QCOMPARE(cam->config_get_string_value(widget).value_or(QStringLiteral("<none>")), expected);
    }

    void iso_agrees_with_the_command()
    {
        int code = -1;
        const QString reference = command_current(QStringLiteral("iso"), &code);
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        // Capturing starts after the camera is open, so messages from opening it do not disturb
        // the count below.
        log_capture log;
        if (code == 0) {
            QCOMPARE(cam->get_iso(), reference.toInt());
        } else {
            // The virtual camera has no ISO setting: the command fails and we answer -1 with the
            // warning, and no choices without one.
            QCOMPARE(cam->get_iso(), -1);
            // Exactly one warning is expected; a second attempt that logs again would fail the
            // test.
            QCOMPARE(log.matching(QtWarningMsg,
                            ".*config_get_int_value.*Failed to get config value 'iso'.*")
                         .size(),
                1);
            // Otherwise the warning just counted would match the wider pattern below.
            log.clear();
            // The choice readers stay silent (the library's own log line aside).
            QVERIFY(cam->get_isos().isEmpty());
            QVERIFY(log.matching(QtWarningMsg, ".*config_get.*").isEmpty());
        }
    }

    void writes_round_trip()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        const QList<float> f_numbers = cam->get_f_numbers();
        QVERIFY(f_numbers.size() > 3);
        QCOMPARE(f_numbers.first(), 2.8f);
        cam->set_f_number(5.6f);
        QCOMPARE(cam->get_f_number(), 5.6f);
        // The raw text shows what the camera stored. It answers in its own form, "f/5.6", and not
        // with the six decimals of f_number_text.
        QCOMPARE(cam->config_get_string_value(QStringLiteral("f-number")).value_or(QString()),
            QStringLiteral("f/5.6"));

        cam->set_shutter_speed(0.02f);
        QCOMPARE(cam->config_get_string_value(QStringLiteral("shutterspeed")).value_or(QString()),
            QStringLiteral("0.0200s"));
        QCOMPARE(cam->get_shutter_speed(), 0.02f);
    }

    // Each reader has its own answer for a setting it cannot read: a fixed text, false, -1, an
    // empty string or an empty optional. Callers see these values instead of an error.
    void unreadable_settings_give_their_fixed_answers()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        log_capture log;
        QCOMPARE(cam->get_focus_mode(), QStringLiteral("Unknown"));
        QVERIFY(!cam->is_manual_focus());
        QVERIFY(!cam->is_on_ac_power());
        QCOMPARE(cam->get_orientation(), -1);
        QCOMPARE(cam->get_whitebalance_mode(), QString());
        QVERIFY(!cam->config_get_bool_value(QStringLiteral("nosuchwidget")));
        QVERIFY(!cam->config_get_float_value(QStringLiteral("nosuchwidget")));
        // The start value 7 shows whether a failed call touches its output: lo must still hold it
        // afterwards.
        float lo = 7, hi = 7, step = 7;
        QVERIFY(!cam->config_get_range_data(QStringLiteral("nosuchwidget"), lo, hi, step));
        QCOMPARE(lo, 7.0f);
        QVERIFY(!cam->config_set_string_value(
            QStringLiteral("nosuchwidget"), GP_WIDGET_RADIO, QStringLiteral("x")));
        QVERIFY(!cam->config_set_int_value(QStringLiteral("nosuchwidget"), GP_WIDGET_TOGGLE, 1));
        // A failed write is logged as critical, once, with the name of the setting and the value.
        // The integer 1 appears as '1' in the second message.
        QCOMPARE(log.matching(QtCriticalMsg,
                        "config_set_string_value: Failed to set 'nosuchwidget' to 'x': .*'")
                     .size(),
            1);
        QCOMPARE(log.matching(QtCriticalMsg,
                        "config_set_int_value: Failed to set 'nosuchwidget' to '1': .*'")
                     .size(),
            1);
    }

    void battery_level_is_read()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        const QString level = cam->get_battery_level();
        // "?" is no battery level and must not come from a camera whose level can be read.
        QVERIFY(level != QStringLiteral("?"));
        QVERIFY2(level.endsWith('%'), qPrintable(level));
    }
};

// Provides a QCoreApplication without needing a display; the purely textual tests of names and
// values do without one.
QTEST_GUILESS_MAIN(tst_gphoto_config)
#include "tst_gphoto_config.moc"
