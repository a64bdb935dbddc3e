/*
 * Checks how a product profile in JSON becomes the application_config record, how a profile that
 * cannot be loaded is reported, and which application-data folder results. Most tests call the
 * parser, loader or folder lookup directly and compare fields, message boxes or log lines. Cases
 * that end the process or need an event loop run this same program as a child, which prints
 * markers such as BOX[...] and SURVIVED[...] for the parent to search. The tests share the
 * process-wide record, the candidate source, the message-box responder and one environment
 * variable, all of which cleanup() resets after each test.
 */
#include "config/application_config.h"
#include "config/profile_loader.h"
#include "config_test_support.h"
#include "support/json_keys_twice.h"
#include "ov/application/message_handler.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <cstdlib>

using config_test::fresh_config;
using config_test::message_log;
using config_test::run_child;

namespace {

// Child modes: paths that end the process or need a real event loop of their own.
int run_child_mode(const QByteArray& mode)
{
    // Parses a profile text that may end the process. The text arrives in an environment variable,
    // and the parent learns the outcome from the printed markers and the exit status.
    if (mode == "fatal_profile") {
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        ov::install_qt_message_handler(true, false);
        // The fatal box is Qt's own; close it as an operator would.
        auto* poll = new QTimer(qApp);
        // The fatal box blocks inside its own event loop, so only something already scheduled can
        // close it. The timer must therefore run before the parse; until the box is up there is no
        // active modal widget and the callback returns.
        QObject::connect(poll, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Printed before the click, because closing the box lets the process end.
            std::fprintf(stdout, "BOX[%s|%s]\n", box->windowTitle().toUtf8().constData(),
                box->text().toUtf8().constData());
            // An aborted process does not write out its stdio buffers, so without the flush the
            // parent would not see this line.
            std::fflush(stdout);
            box->button(QMessageBox::Ok)->click();
        });
        poll->start(10);
        application_config config;
        const auto error = parse_application_config(
            config, QString::fromUtf8(qgetenv("TESSALINE_TEST_PROFILE")));
        // Reached only if the parser returned. The id goes through unsigned char so that it prints
        // as 0 to 255 whether or not plain char is signed.
        std::fprintf(stdout, "SURVIVED[%s|%d]\n", error ? "error" : "none",
            int(static_cast<unsigned char>(config.preset_type_id)));
        return 0;
    }
    if (mode == "load_profile") {
        // The responder answers the box with Ok in place of a user, after printing what the box
        // would have said.
        ov::message_box::set_test_responder([](ov::message_box& box) {
            std::fprintf(stdout, "BOX[%s|%s]\n", box.windowTitle().toUtf8().constData(),
                box.text().toUtf8().constData());
            std::fflush(stdout);
            return int(QMessageBox::Ok);
        });
        QWidget window;
        const bool loaded = load_application_profile(
            &window, QString::fromUtf8(qgetenv("TESSALINE_TEST_RESOURCE")));
        std::fprintf(stdout, "LOADED[%d]\n", loaded ? 1 : 0);
        // Flushed now because the guard timer below leaves through _Exit, which drops buffered
        // output.
        std::fflush(stdout);
        // Shown even after a failed load: the loader returns to its caller, and the program only
        // ends once the event loop runs.
        window.show();
        // Only a guard against a hanging child: the loop is expected to end at its first turn.
        QTimer::singleShot(60000, [] { std::_Exit(3); });
        const int result = QApplication::exec();
        std::fprintf(stdout, "LOOP_ENDED[%d]\n", result);
        return result;
    }
    // An unknown mode gets a code of its own, distinct from the 0 of a normal end and the 3 of the
    // guard timer.
    return 2;
}

// What a test responder noted about a box. count tells a box that never appeared from one with
// empty texts, and reveals a second one.
struct box_seen {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    int count = 0;
};

} // namespace

// QtTest calls a slot once for each row that the slot of the same name with _data adds.
// initTestCase runs once before all tests, and cleanup runs after each test and each row.
class tst_application_config : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        tessaline_init_resources();
        // QStandardPaths builds its application-data folder from these two names, so they must be
        // set before any test asks for it.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    }

    void cleanup()
    {
        // Runs after failed tests too, so one failure does not change the start of the next test.
        fresh_config();
        // The sources set by tests are often lambdas that capture local variables by reference.
        // Those variables are gone once the test returns, so the lambda must go as well.
        set_appdata_candidates_source({});
        qunsetenv("OV_DEV_FORCE_APPDATA_LOCATION");
        // Test responders capture locals by reference too, so they are dropped for the same
        // reason.
        ov::message_box::set_test_responder({});
    }

    void defaults()
    {
        const application_config config;
        QCOMPARE(config.enable_manual_shot, true);
        QCOMPARE(config.enable_360deg_shot, false);
        QCOMPARE(config.appdata_location, QStringLiteral("user"));
        QCOMPARE(config.product_specialization, QStringLiteral("general"));
        QCOMPARE(config.number_of_regular_postprocessing_presets, 6);
        QCOMPARE(config.number_of_detail_postprocessing_presets, 6);
        QCOMPARE(config.number_of_front_gui_presets, 5);
        // Compared as int so that a failure prints a number and not an unprintable character.
        QCOMPARE(int(config.preset_type_id), 0);
        QVERIFY(config.branding_id.isEmpty());
        QVERIFY(config.turntable_driver.isEmpty());
        QCOMPARE(config.details_only, false);
    }

    void instance_is_shared()
    {
        auto first = application_config::instance();
        auto second = application_config::instance();
        QVERIFY(first);
        // Comparing the raw pointers proves there is one object and not two equal ones; the write
        // below then has to show through the second pointer.
        QCOMPARE(first.get(), second.get());
        first->branding_id = QStringLiteral("shared");
        QCOMPARE(second->branding_id, QStringLiteral("shared"));
    }

    // The twelve built-in profiles, values as the product table gives them. Flags in table order
    // (single double 360 manual detail interior ricoh gphoto cam2 dupe dmfk video disable_bg
    // front), "-" where the profile leaves the default; counts -1 where it leaves the default.
    void built_in_profiles_data()
    {
        QTest::addColumn<QString>("branding");
        QTest::addColumn<int>("type_id");
        QTest::addColumn<QString>("specialization");
        QTest::addColumn<QString>("turntable");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<QString>("appdata");
        QTest::addColumn<int>("regular");
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("front");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("details_only");

        // Streams the values in the order and with the types of the columns above. QtTest matches
        // them by position, so a new column needs a matching change here.
        auto row = [](const char* name, const char* branding, int type, const char* spec,
                       const char* tt, const char* lc, const char* up, const char* ad, int r, int d,
                       int f, const char* flags, bool details_only) {
            QTest::newRow(name) << QString(branding) << type << QString(spec) << QString(tt)
                                << QString(lc) << QString(up) << QString(ad) << r << d << f
                                << QString(flags) << details_only;
        };
        row("brandmoor", "corvanta", 89, "car", "brandmoor", "", "", "user", 6, 6, 5,
            "1010111101 1-01", false);
        // -1 for the counts and "-" for the specialization mean the defaults 6, 6, 5 and
        // "general". Without a turntable and with single, double and 360 off, the profile counts
        // as details only.
        row("commercial", "commercial", 80, "-", "", "", "", "user", -1, -1, -1, "0001-----1----",
            true);
        row("halvik", "halvik", 67, "-", "halvik", "halvik", "", "user", -1, -1, -1,
            "1110-----1----", false);
        row("cvt", "corvanta", 89, "car", "vorbelin", "vorbelin", "", "user", 6, 6, 5,
            "1010111101 1-01", false);
        // The front count is left at its default here although the other two counts are given.
        row("cvt_manual", "corvanta", 89, "car", "", "", "", "user", 6, 6, -1, "0001000--1----",
            true);
        // The one row with a regular count other than 6; its detail count is left at the default.
        row("ryx", "ryx", 68, "general", "pano", "ryx", "", "user", 8, -1, 5, "1110000101 1-01",
            false);
        // Still details only although a light controller is set: the light driver plays no part in
        // that decision, while a turntable or a single, double or 360 shot would.
        row("ov_photobox_enttec", "ov_photobox", 89, "general", "", "enttec_open_dmx_usb", "",
            "user", 6, 6, 5, "0000100111 1-01", true);
        row("ov_vorbelin_car", "", 89, "car", "vorbelin", "vorbelin", "", "user", 6, 6, 5,
            "1010111101 1-01", false);
        row("ov_vorbelin_standard", "ov_photobox", 89, "general", "vorbelin", "vorbelin", "",
            "user", 6, 6, 5, "1010100111 1-01", false);
        // The one row with an upload provider and with a folder kind other than "user".
        row("tarsken", "tarsken", 88, "car", "vorbelin", "vorbelin", "tarsken_media_service",
            "public_user", 6, 6, 0, "0010111101 0-00", false);
        // This row and the next are the ones that turn background removal off. They also expect a
        // front count of 0, which must be stored as 0 and not be taken for a missing value.
        row("vorbelin_car", "vorbelin", 89, "car", "vorbelin", "", "", "user", 6, 6, 0,
            "0010000001 0-10", false);
        row("vorbelin_standard", "vorbelin", 89, "general", "vorbelin", "", "", "user", 6, 6, 0,
            "0010000001 0-10", false);
    }

    void built_in_profiles()
    {
        QFETCH(QString, branding);
        QFETCH(int, type_id);
        QFETCH(QString, specialization);
        QFETCH(QString, turntable);
        QFETCH(QString, light);
        QFETCH(QString, upload);
        QFETCH(QString, appdata);
        QFETCH(int, regular);
        QFETCH(int, detail);
        QFETCH(int, front);
        QFETCH(QString, flags);
        QFETCH(bool, details_only);

        QFile file(QStringLiteral(":/config/%1.json").arg(QTest::currentDataTag()));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        application_config config;
        const auto error = parse_application_config(config, QString::fromUtf8(file.readAll()));
        // The conditional keeps *error from being read when there is no error.
        QVERIFY2(!error, error ? qPrintable(*error) : "");

        QCOMPARE(config.branding_id, branding);
        QCOMPARE(int(static_cast<unsigned char>(config.preset_type_id)), type_id);
        QCOMPARE(config.product_specialization,
            specialization == "-" ? QStringLiteral("general") : specialization);
        QCOMPARE(config.turntable_driver, turntable);
        QCOMPARE(config.light_controller_driver, light);
        QCOMPARE(config.upload_provider, upload);
        QCOMPARE(config.appdata_location, appdata);
        // A negative count in the table stands for the record's default, so halvik is expected to
        // end with 6, 6 and 5.
        QCOMPARE(config.number_of_regular_postprocessing_presets, regular < 0 ? 6 : regular);
        QCOMPARE(config.number_of_detail_postprocessing_presets, detail < 0 ? 6 : detail);
        QCOMPARE(config.number_of_front_gui_presets, front < 0 ? 5 : front);

        flags.remove(QLatin1Char(' '));
        // Each position stands for one switch, so a string that is too short or too long has to
        // fail here, before it is indexed below.
        QCOMPARE(flags.size(), 14);
        // The order must match the flag order described above the table, since the two are
        // compared by index.
        const bool values[] = { config.enable_single_shot, config.enable_double_shot,
            config.enable_360deg_shot, config.enable_manual_shot, config.enable_detail_shot,
            config.enable_interior_mode, config.enable_ricoh_theta_support,
            config.enable_gphoto_support, config.enable_detail_cam2, config.enable_shot_dupe_check,
            config.enable_dm_fk_auto_mode, config.enable_video_support,
            config.disable_background_removal_support, config.enable_front_gui_presets };
        for (int i = 0; i < 14; ++i) {
            // Absent switches keep their defaults: only the manual shot is on by default.
            const bool expected
                = flags[i] == QLatin1Char('-') ? i == 3 : flags[i] == QLatin1Char('1');
            QVERIFY2(values[i] == expected, qPrintable(QStringLiteral("flag %1").arg(i)));
        }
        QCOMPARE(config.details_only, details_only);

        // No profile sets video support, and the file carries exactly the keys of its row.
        const QJsonObject root = QJsonDocument::fromJson((file.seek(0), file.readAll())).object();
        // A "-" in the table and an explicit false give the same field value, so the JSON itself
        // is searched for the key.
        QVERIFY(!root.value("features").toObject().contains("enable_video_support"));
        // Only these two files carry the single combined count. Their rows still expect the
        // default of 6 for both the regular and the detail count.
        QCOMPARE(root.contains("number_of_postprocessing_presets"),
            QByteArray(QTest::currentDataTag()) == "commercial"
                || QByteArray(QTest::currentDataTag()) == "halvik");
    }

    void build_profile_is_vorbelin_standard()
    {
        // The environment names the profile of this build, and the resource path compiled into the
        // program has to agree with it.
        const QString profile = QString::fromUtf8(qgetenv("TESSALINE_PROFILE"));
        QCOMPARE(application_profile_resource(), QStringLiteral(":/config/%1.json").arg(profile));
        // The path check above holds for any build; the values below belong to this one profile,
        // so other builds skip them.
        if (profile != QLatin1String("vorbelin_standard"))
            QSKIP("built with another product profile");
        QWidget window;
        box_seen seen;
        // With a responder in place, an unexpected box is counted instead of waiting for a click
        // that never comes.
        ov::message_box::set_test_responder([&](ov::message_box&) {
            ++seen.count;
            return int(QMessageBox::Ok);
        });
        QVERIFY(load_application_profile(&window));
        QCOMPARE(seen.count, 0);
        const auto config = application_config::instance();
        QCOMPARE(config->enable_360deg_shot, true);
        QCOMPARE(config->enable_single_shot, false);
        QCOMPARE(config->turntable_driver, QStringLiteral("vorbelin"));
        QVERIFY(config->light_controller_driver.isEmpty());
        QVERIFY(config->upload_provider.isEmpty());
        QCOMPARE(config->preset_type_id, 'Y');
        QCOMPARE(config->details_only, false);
    }

    // Only values of the right JSON type count; anything else leaves the field as it was.
    void strict_typing_data()
    {
        // Each row gives a JSON text, the short name of the field to look at and the value that
        // field must have afterwards.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("text true is no flag") << R"({"features": {"enable_single_shot": "true"}})"
                                              << "single" << QVariant(false);
        QTest::newRow("number 1 is no flag") << R"({"features": {"enable_single_shot": 1}})"
                                             << "single" << QVariant(false);
        QTest::newRow("boolean sets a flag") << R"({"features": {"enable_single_shot": true}})"
                                             << "single" << QVariant(true);
        QTest::newRow("boolean clears a default")
            << R"({"features": {"enable_manual_shot": false}})"
            << "manual" << QVariant(false);
        // A JSON null does not count as false, so the default of true stays.
        QTest::newRow("null keeps a default") << R"({"features": {"enable_manual_shot": null}})"
                                              << "manual" << QVariant(true);
        QTest::newRow("features not an object")
            << R"({"features": [{"enable_manual_shot": false}]})"
            << "manual" << QVariant(true);
        // Shot switches are read only inside "features".
        QTest::newRow("flag at top level is not read") << R"({"enable_single_shot": true})"
                                                       << "single" << QVariant(false);
        QTest::newRow("whole count") << R"({"number_of_front_gui_presets": 3})"
                                     << "front" << QVariant(3);
        // JSON has one number type, so 3.0 is as whole as 3.
        QTest::newRow("whole count written as 3.0") << R"({"number_of_front_gui_presets": 3.0})"
                                                    << "front" << QVariant(3);
        // Only wholeness and the int range decide; a negative count is taken as it is.
        QTest::newRow("negative whole count") << R"({"number_of_front_gui_presets": -2})"
                                              << "front" << QVariant(-2);
        // The value is not rounded to 2 or 3: the default of 5 stays.
        QTest::newRow("fractional count") << R"({"number_of_front_gui_presets": 2.5})"
                                          << "front" << QVariant(5);
        QTest::newRow("count as text") << R"({"number_of_front_gui_presets": "3"})"
                                       << "front" << QVariant(5);
        // 3000000000 exceeds the largest 32-bit int, 2147483647, so the default stays instead of a
        // wrapped value.
        QTest::newRow("count beyond int") << R"({"number_of_front_gui_presets": 3000000000})"
                                          << "front" << QVariant(5);
        QTest::newRow("turntable as number") << R"({"drivers": {"turntable": 5}})"
                                             << "turntable" << QVariant(QString());
        QTest::newRow("drivers as text") << R"({"drivers": "vorbelin"})"
                                         << "turntable" << QVariant(QString());
        QTest::newRow("turntable") << R"({"drivers": {"turntable": "pano"}})"
                                   << "turntable" << QVariant(QString("pano"));
        QTest::newRow("branding as number") << R"({"branding_id": 7})"
                                            << "branding" << QVariant(QString());
        QTest::newRow("appdata as bool") << R"({"features": {"appdata_location": true}})"
                                         << "appdata" << QVariant("user");
        QTest::newRow("appdata at top level is not read") << R"({"appdata_location": "system"})"
                                                          << "appdata" << QVariant("user");
        // The id is kept as a single char, so only its low byte remains: 345 - 256 = 89, the
        // letter 'Y'.
        QTest::newRow("type id 345 is 89") << R"({"preset_type_id": 345})"
                                           << "type" << QVariant(89);
        // Negative ids wrap the same way: -167 + 256 = 89.
        QTest::newRow("type id -167 is 89") << R"({"preset_type_id": -167})"
                                            << "type" << QVariant(89);
        QTest::newRow("type id 89.0") << R"({"preset_type_id": 89.0})"
                                      << "type" << QVariant(89);
    }

    void strict_typing()
    {
        QFETCH(QString, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);

        QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
        // Reading a profile without a usable type id ends the process, so rows about other fields
        // get one added. Rows that bring their own id keep it.
        if (!root.contains("preset_type_id"))
            root.insert("preset_type_id", 89);
        application_config config;
        // Works on the parsed object directly, so these rows test the field rules without the text
        // parser or its error messages.
        read_application_config(config, root);

        QVariant actual;
        if (field == "single")
            actual = config.enable_single_shot;
        else if (field == "manual")
            actual = config.enable_manual_shot;
        else if (field == "front")
            actual = config.number_of_front_gui_presets;
        else if (field == "turntable")
            actual = config.turntable_driver;
        else if (field == "branding")
            actual = config.branding_id;
        else if (field == "appdata")
            actual = config.appdata_location;
        else if (field == "type")
            actual = int(static_cast<unsigned char>(config.preset_type_id));
        // Comparing as text lets one check serve booleans, counts and names: true becomes "true"
        // and 3 becomes "3".
        QCOMPARE(actual.toString(), expected.toString());
    }

    void unknown_keys_are_ignored()
    {
        application_config config;
        read_application_config(config,
            QJsonDocument::fromJson(R"({"preset_type_id": 80, "mystery": {"a": 1},
                "features": {"enable_teleport": true}})")
                .object());
        const application_config defaults;
        // Compared with a fresh record and not with literals, so the test still holds if a default
        // changes.
        QCOMPARE(config.enable_single_shot, defaults.enable_single_shot);
        QCOMPARE(config.enable_manual_shot, defaults.enable_manual_shot);
        // 80 is the character code of 'P'.
        QCOMPARE(config.preset_type_id, 'P');
    }

    void details_only_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("details_only");
        // The manual shot is on by default, so this row also shows that manual shots do not
        // prevent details only.
        QTest::newRow("nothing") << R"({})" << true;
        QTest::newRow("manual and detail only")
            << R"({"features": {"enable_manual_shot": true, "enable_detail_shot": true}})" << true;
        // A turntable alone is enough to make it false, even with no shot kind switched on.
        QTest::newRow("turntable without shot kinds")
            << R"({"drivers": {"turntable": "pano"}})" << false;
        QTest::newRow("single shot") << R"({"features": {"enable_single_shot": true}})" << false;
        QTest::newRow("double shot") << R"({"features": {"enable_double_shot": true}})" << false;
        QTest::newRow("360 shot") << R"({"features": {"enable_360deg_shot": true}})" << false;
        // An empty driver name counts as no turntable.
        QTest::newRow("empty turntable name")
            << R"({"drivers": {"turntable": ""}, "features": {"enable_single_shot": false}})"
            << true;
    }

    void details_only()
    {
        QFETCH(QString, json);
        QFETCH(bool, details_only);
        QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
        root.insert("preset_type_id", 89);
        application_config config;
        read_application_config(config, root);
        QCOMPARE(config.details_only, details_only);
    }

    void parse_error_leaves_record_untouched()
    {
        application_config config;
        config.branding_id = QStringLiteral("before");
        config.enable_single_shot = true;
        // The closing brace is at index 6, so the reported position 7 is just past the end of the
        // text.
        const auto error = parse_application_config(config, QStringLiteral("{\"a\": }"));
        QVERIFY(error);
        QCOMPARE(*error,
            QStringLiteral("Failed to load application configuration: 'object is missing after a "
                           "comma' at 7"));
        // The text is checked as a whole before any field is written, so a failed parse cannot
        // leave a half-filled record.
        QCOMPARE(config.branding_id, QStringLiteral("before"));
        QCOMPARE(config.enable_single_shot, true);

        // The second "features" starts at index 44, the opening quote of the repeated key, and
        // this is the position reported. The first list would switch the single shot off; that it
        // stays on shows that nothing was read from it.
        const auto repeated = parse_application_config(config,
            QStringLiteral("{\"features\": {\"enable_single_shot\": false}, \"features\": {}}"));
        QVERIFY(repeated);
        QCOMPARE(*repeated,
            QStringLiteral("Failed to load application configuration: 'the key \"features\" "
                           "appears twice in one object' at 44"));
        QCOMPARE(config.enable_single_shot, true);
    }

    // Keys Qt takes for one though their texts differ are refused like any key named twice
    // (Qt would keep the first list for ever); keys that only look alike are read.
    void keys_qt_takes_for_one_data() { json_keys_twice::add_member_rows(); }
    // Splices each row's members into a valid profile. A row expects either a normal read, with
    // "ryx" stored, or a refusal that leaves the branding of the new record empty.
    void keys_qt_takes_for_one()
    {
        QFETCH(QByteArray, members);
        QFETCH(bool, read);
        application_config config;
        const QByteArray text = json_keys_twice::with_members(
            R"({"preset_type_id": 89, "branding_id": "ryx"})", members);
        // Every byte, the NUL included: the reader takes whatever text it is given.
        const auto error
            = parse_application_config(config, QString::fromUtf8(text.constData(), text.size()));
        QCOMPARE(!error, read);
        QCOMPARE(config.branding_id, read ? QStringLiteral("ryx") : QString());
        if (!read)
            QVERIFY2(error->contains("appears twice in one object"), qPrintable(*error));
    }

    // Texts that end the program: the fatal message names the branding id, the fatal box
    // shows it, and the process does not go on.
    void fatal_profiles_data()
    {
        // The branding column is what the fatal message must quote; it stays empty where the text
        // has no branding id.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("branding");
        QTest::newRow("empty object") << "{}"
                                      << "";
        // Valid JSON but not an object, so there is no type id to find and it ends like the empty
        // object.
        QTest::newRow("array") << "[1, 2]"
                               << "";
        QTest::newRow("fractional type id") << R"({"preset_type_id": 89.5, "branding_id": "ryx"})"
                                            << "ryx";
        // A number in quotes is not converted, in line with the strict typing of the other fields.
        QTest::newRow("type id as text") << R"({"preset_type_id": "89", "branding_id": "tarsken"})"
                                         << "tarsken";
        QTest::newRow("type id null") << R"({"preset_type_id": null})"
                                      << "";
        // 33 is a whole number within range and is still treated as not defined.
        QTest::newRow("type id 33") << R"({"preset_type_id": 33, "branding_id": "x"})"
                                    << "x";
        // 289 - 256 = 33: the refusal looks at the stored low byte and not at the number as
        // written.
        QTest::newRow("type id with low byte 33") << R"({"preset_type_id": 289})"
                                                  << "";
        // 4294967385 is 2^32 + 89. Cutting it to 32 bits would give a valid 89, so the range has
        // to be checked before any conversion.
        QTest::newRow("type id beyond int") << R"({"preset_type_id": 4294967385})"
                                            << "";
    }

    void fatal_profiles()
    {
        QFETCH(QString, json);
        QFETCH(QString, branding);
        // The parse runs in a child because a fatal message ends the process it occurs in, which
        // would otherwise be the test run itself.
        const auto child
            = run_child(QStringLiteral("fatal_profile"), { { "TESSALINE_TEST_PROFILE", json } });
        QVERIFY(child.finished);
        const QString message
            = QStringLiteral("preset_type_id is not defined! branding_id: '%1'").arg(branding);
        // The newline is part of the search, so the message must end right after the closing
        // quote.
        QVERIFY2(child.err.contains(QStringLiteral("Fatal: ") + message + QLatin1Char('\n')),
            qPrintable(child.err));
        QVERIFY2(child.out.contains(
                     QStringLiteral("BOX[Fatal error|Tessaline encountered a fatal error and must "
                                    "be terminated:\n%1]")
                         .arg(message)),
            qPrintable(child.out));
        // The child prints this marker only if the parser returned, so its absence shows that the
        // process stopped inside the call.
        QVERIFY2(!child.out.contains("SURVIVED"), qPrintable(child.out));
        // A fatal Qt message aborts the process, which QProcess reports as a crash and not as an
        // ordinary exit code.
        QCOMPARE(child.status, QProcess::CrashExit);
    }

    void fatal_path_control()
    {
        // The same child with a usable profile goes on, so the fatal cases above are real.
        const auto child = run_child(QStringLiteral("fatal_profile"),
            { { "TESSALINE_TEST_PROFILE", R"({"preset_type_id": 345})" } });
        QVERIFY(child.finished);
        // 345 ends up as 89, so this also shows the low-byte rule across a complete parse.
        QVERIFY2(child.out.contains("SURVIVED[none|89]"), qPrintable(child.out + child.err));
        QVERIFY(!child.out.contains("BOX["));
        QCOMPARE(child.status, QProcess::NormalExit);
    }

    void unreadable_profile_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << ":/config/no_such_profile.json"
                                 << "Application configuration \":/config/no_such_profile.json\" "
                                    "could not be loaded. Exiting now.";
        // The parser's message is placed in quotes inside the loader's own sentence, so both texts
        // and the position must match exactly.
        QTest::newRow("not json")
            << ":/test_profiles/broken.json"
            << "Application configuration \":/test_profiles/broken.json\" could not be loaded: "
               "\"Failed to load application configuration: 'object is missing after a comma' at "
               "49\". Exiting now.";
    }

    void unreadable_profile()
    {
        QFETCH(QString, resource);
        QFETCH(QString, text);
        application_config& config = fresh_config();
        // A marker value: if it is still there at the end, the failed load did not write to the
        // shared record.
        config.branding_id = QStringLiteral("untouched");

        box_seen seen;
        // Copies what the box holds during the call, since the box belongs to the loader and may
        // be gone when the checks run.
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            ++seen.count;
            seen.title = box.windowTitle();
            seen.text = box.text();
            seen.buttons = box.standardButtons();
            return int(QMessageBox::Ok);
        });
        auto* window = new QWidget;
        QVERIFY(!load_application_profile(window, resource));
        // The window is the quit timer's context: deleting it keeps that quit away from the
        // event loops of the following tests.
        delete window;

        // One failure must produce exactly one box.
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral("Failed to load application configuration"));
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(config.branding_id, QStringLiteral("untouched"));
    }

    void profile_text_ends_at_zero_byte()
    {
        // The record starts without a branding id, so the "nul" found at the end can only come
        // from the file loaded here.
        fresh_config();
        QWidget window;
        int boxes = 0;
        ov::message_box::set_test_responder([&](ov::message_box&) {
            ++boxes;
            return int(QMessageBox::Ok);
        });
        QVERIFY(load_application_profile(
            &window, QStringLiteral(":/test_profiles/nul_terminated.json")));
        QCOMPARE(boxes, 0);
        QCOMPARE(application_config::instance()->branding_id, QStringLiteral("nul"));
    }

    // In a program of its own: the window still comes up and the event loop ends at its first
    // turn.
    void unreadable_profile_quits_the_loop_data()
    {
        // Only the part after the resource path is listed; the test puts it together with the box
        // title and the path to form the full marker.
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << ":/config/no_such_profile.json"
                                 << "could not be loaded. Exiting now.";
        QTest::newRow("not json")
            << ":/test_profiles/broken.json"
            << "could not be loaded: \"Failed to load application "
               "configuration: 'object is missing after a comma' at 49\". Exiting now.";
    }

    void unreadable_profile_quits_the_loop()
    {
        QFETCH(QString, resource);
        QFETCH(QString, text);
        // A child is used because the loader's quit has to end a real application loop, which
        // would disturb the loop use of the other tests.
        const auto child = run_child(
            QStringLiteral("load_profile"), { { "TESSALINE_TEST_RESOURCE", resource } });
        QVERIFY(child.finished);
        QCOMPARE(child.status, QProcess::NormalExit);
        // The guard timer in the child would end it with 3, so 0 means that the loop stopped by
        // itself.
        QCOMPARE(child.exit_code, 0);
        QVERIFY2(child.out.contains(QStringLiteral(
                     "BOX[Failed to load application configuration|Application configuration "
                     "\"%1\" %2]")
                                        .arg(resource, text)),
            qPrintable(child.out + child.err));
        // The loader reported failure and returned; the next marker shows that the loop was
        // entered after that and ended with 0.
        QVERIFY(child.out.contains("LOADED[0]"));
        QVERIFY(child.out.contains("LOOP_ENDED[0]"));
    }

    // Where the app-data folder is, from the variable, the profile and the candidates.
    void appdata_location_data()
    {
        QTest::addColumn<QVariant>("forced"); // invalid: variable absent
        QTest::addColumn<QString>("profile_kind");
        QTest::addColumn<bool>("system_expected");

        QTest::newRow("profile user") << QVariant() << "user" << false;
        QTest::newRow("profile system") << QVariant() << "system" << true;
        // Resolves to the system folder here; tarsken_logs_its_way() checks the log lines that
        // explain this fallback.
        QTest::newRow("profile public_user") << QVariant() << "public_user" << true;
        QTest::newRow("profile unknown kind") << QVariant() << "elsewhere" << false;
        // The kind in a profile is matched with its case, so "System" is unknown and gives the
        // user folder. The environment variable in the next two rows ignores case.
        QTest::newRow("profile System is not system") << QVariant() << "System" << false;
        QTest::newRow("forced System") << QVariant("System") << "user" << true;
        QTest::newRow("forced PUBLIC_USER") << QVariant("PUBLIC_USER") << "user" << true;
        QTest::newRow("forced user beats profile") << QVariant("user") << "system" << false;
        // A variable that is set but empty still overrides the profile, and the result is the user
        // folder.
        QTest::newRow("forced empty beats profile") << QVariant("") << "system" << false;
        // An unknown forced value does not hand the choice back to the profile: "public_user"
        // would have given the system folder.
        QTest::newRow("forced nonsense beats profile")
            << QVariant("moon") << "public_user" << false;
    }

    void appdata_location()
    {
        QFETCH(QVariant, forced);
        QFETCH(QString, profile_kind);
        QFETCH(bool, system_expected);

        // The row name is part of the path, so each row gets a system folder of its own.
        const QString base
            = QDir::tempPath() + QStringLiteral("/appdata_") + QTest::currentDataTag();
        const QString system_folder = base + QStringLiteral("/ProgramData/Orvantis/Tessaline");
        // The system folder stands between a home folder, which must be passed over, and a /usr
        // folder that would also qualify. The first match has to win, which keeps the folder
        // created by the call inside the temporary directory.
        set_appdata_candidates_source([&] {
            return QStringList { base + QStringLiteral("/home/.local/share/Orvantis/Tessaline"),
                system_folder, QStringLiteral("/usr/share/Orvantis/Tessaline") };
        });
        // An invalid QVariant leaves the variable unset, which is a different case from setting it
        // to an empty text.
        if (forced.isValid())
            qputenv("OV_DEV_FORCE_APPDATA_LOCATION", forced.toString().toUtf8());
        fresh_config().appdata_location = profile_kind;

        const QString user_folder
            = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Makes sure that the user folder lies under the data home given to the test run before
        // the call below creates it.
        QVERIFY(user_folder.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
        const QString expected = system_expected ? system_folder : user_folder;
        QCOMPARE(get_appdata_location(false), expected);
        // The lookup also creates the folder it returns, so callers can write there at once.
        QVERIFY(QDir(expected).exists());
    }

    void appdata_candidates_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("expected");
        // Two candidates lie under /usr and the earlier one wins, so the order of the list
        // matters.
        QTest::newRow("first /usr")
            << QStringList { "/home/a/.local/share/O/T", "/usr/local/share/O/T", "/usr/share/O/T" }
            << "/usr/local/share/O/T";
        // The first path contains /Library too but does not begin with it, so a user's own library
        // folder is not taken for the system one.
        QTest::newRow("/Library") << QStringList { "/Users/a/Library/O/T",
            "/Library/Application Support/O/T" }
                                  << "/Library/Application Support/O/T";
        // Unlike the other two patterns, this one may stand anywhere in the path, here after a
        // drive letter.
        QTest::newRow("ProgramData anywhere")
            << QStringList { "/opt/x", "C:/ProgramData/O/T" } << "C:/ProgramData/O/T";
        QTest::newRow("case counts") << QStringList { "/USR/share/O/T", "/library/O/T" } << "";
        QTest::newRow("none") << QStringList { "/opt/a", "/home/b" } << "";
        QTest::newRow("no candidates") << QStringList {} << "";
    }

    void appdata_candidates()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, expected);
        set_appdata_candidates_source([&] { return candidates; });
        // This overload takes the kind as an argument instead of reading the record. With no
        // matching candidate it returns an empty text; falling back to the user folder is left to
        // the overload that takes only the flag, tested next.
        QCOMPARE(get_appdata_location(appdata_location_t::system, false), expected);
        QCOMPARE(get_appdata_location(appdata_location_t::public_user, false), expected);
        QCOMPARE(get_appdata_location(appdata_location_t::user, false),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    void system_kind_without_candidate_uses_user_folder()
    {
        set_appdata_candidates_source([] { return QStringList { "/opt/none" }; });
        fresh_config().appdata_location = QStringLiteral("system");
        QCOMPARE(get_appdata_location(false),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    void tarsken_logs_its_way()
    {
        const QString folder = QDir::tempPath() + QStringLiteral("/ProgramData/Orvantis/Tessaline");
        const QString other = QDir::tempPath() + QStringLiteral("/home/share");
        // The first candidate is rejected and the second accepted, so the log must show two
        // checks. The third would match as well but must not appear, because the search stops at
        // the first hit.
        set_appdata_candidates_source([&] {
            return QStringList { other, folder, "/usr/share/x" };
        });
        fresh_config().appdata_location = QStringLiteral("public_user");

        // Created after the setup, so it holds only what the call below writes.
        message_log log;
        QCOMPARE(get_appdata_location(true), folder);
        // Compares the complete list, so a missing, extra or reordered line fails.
        QCOMPARE(log.lines,
            QStringList({
                "Debug: public_user AppDataLocation is only avaliable on Window. Falling back to "
                "system location",
                "Debug: Checking system AppDataLocation candidate: '" + other + "'",
                "Debug: Checking system AppDataLocation candidate: '" + folder + "'",
                "Debug: Found system AppDataLocation: '" + folder + "'",
                "Info: Using AppDataLocation: '" + folder + "'",
            }));

        log.lines.clear();
        // The same lookup with the flag off gives the same folder without a single log line.
        QCOMPARE(get_appdata_location(false), folder);
        QVERIFY(log.lines.isEmpty());
    }

    void uncreatable_folder_is_returned_with_a_warning()
    {
        // A file where a parent folder should be: mkpath fails even for root.
        const QString blocker = QDir::tempPath() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString folder = blocker + QStringLiteral("/ProgramData/Tessaline");
        // The path contains ProgramData, so it is accepted as the system folder, and the failure
        // comes only when it has to be created.
        set_appdata_candidates_source([&] { return QStringList { folder }; });
        // Forces the system kind without touching the record; cleanup() removes the variable
        // again.
        qputenv("OV_DEV_FORCE_APPDATA_LOCATION", "system");

        message_log log;
        // The folder is returned although it does not exist, and the warning appears even with the
        // logging flag off, so the warning is the only sign of the failure.
        QCOMPARE(get_appdata_location(false), folder);
        QCOMPARE(log.lines,
            QStringList {
                "Warning: Failed to create AppDataLocation '" + folder + "'. Permission error?" });
    }
};

int main(int argc, char** argv)
{
    // Created before the branch because both the child modes and the tests use widgets.
    QApplication app(argc, argv);
    // Looked up before any test starts: a child that ignored the variable would run the whole
    // suite and start children of its own.
    const QByteArray mode = qgetenv("TESSALINE_TEST_CHILD");
    if (!mode.isEmpty()) {
        tessaline_init_resources();
        return run_child_mode(mode);
    }
    tst_application_config test;
    // The return value is the number of failed tests, so the process exits with 0 only when none
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application_config.moc"
