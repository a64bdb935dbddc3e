// The demonstration of scripts/run-app from end to end: scripts/demo-studio starts its peers on
// 127.0.0.1 (the simulated vorbelin controller with the camera double on its trigger output,
// libgphoto2's virtual camera, the 360-degree camera simulator, s3rver and the SNS stand-in),
// the window is built from the demonstration's profile and settings as tessaline_demo builds
// it, and a 360-degree shot goes from the shot button through the masking tool and the web-spin
// export, Finalize and projects.db into the bucket, shown in the upload window.
#include "app/mainwindow/support/main_window_test_access.h"
#include "app/pipeline/tools/tool_test_support.h"
#include "demo_studio.h"
#include "s3_test_support.h"

#include "config/application_config.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/vin_check_digit.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "pipeline/workspace/file_copier.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>
#include <QtWidgets/QTableView>

using access = main_window_test_access;

namespace {

// Generous: a loaded machine starts node, python and the tools slowly.
const int wait_ms = test_support::event_wait_ms();

// The example VIN of the README: its ninth character is its check digit.
const QString vin = QStringLiteral("1M8GDM9AXKP042788");

QStringList files_below(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

} // namespace

class tst_demo_studio : public QObject {
    Q_OBJECT

    demo::peers studio;
    QStringList boxes;
    QTemporaryDir tool_ports;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        tessaline_init_resources();
        QString missing;
        studio = demo::peers::from_environment(QProcessEnvironment::systemEnvironment(), &missing);
        QVERIFY2(
            missing.isEmpty(), qPrintable(missing + " is not set: run under scripts/demo-studio"));
        QSettings settings;
        demo::prepare_settings(settings, studio);
        // The tools tell their ports through files here rather than taking the fixed ports of
        // their endpoint names, which a demonstration running beside the tests may hold.
        QVERIFY(tool_ports.isValid());
        qputenv("COMPANION_SIM_OPTIONS",
            qgetenv("COMPANION_SIM_OPTIONS") + " --port 0 --port-file \""
                + tool_ports.filePath("{tool}.port").toUtf8() + "\"");
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + QLatin1Char('|') + box.text();
            return int(box.windowTitle() == QLatin1String("Finalize?") ? QMessageBox::Yes
                                                                       : QMessageBox::Ok);
        });
    }

    void the_profile_has_every_feature_and_uploads_to_s3()
    {
        QFile file(demo::profile_resource());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject profile = QJsonDocument::fromJson(file.readAll()).object();
        QFile car(QStringLiteral(":/config/ov_vorbelin_car.json"));
        QVERIFY(car.open(QIODevice::ReadOnly));
        QJsonObject expected = QJsonDocument::fromJson(car.readAll()).object();
        expected[QStringLiteral("upload_provider")] = QStringLiteral("amazon_s3");
        QCOMPARE(profile, expected);
    }

    // The settings dialog keeps the turntable's and the upload provider's records beside the
    // flat keys; the demonstration writes both alike, so that the dialog shows (and keeps) its
    // values.
    void the_records_agree_with_the_keys()
    {
        QSettings settings;
        const QVariantMap turntable = settings.value("turntable_settings").toMap();
        QCOMPARE(turntable.value("__type__").toString(), QStringLiteral("vorbelin"));
        QCOMPARE(turntable.value("positions_per_360_deg").toInt(), 8);
        QCOMPARE(settings.value("positions_per_360_deg").toInt(), 8);
        const QVariantMap upload = settings.value("upload/settings").toMap();
        QCOMPARE(upload.value("__type__").toString(), QStringLiteral("amazon_s3"));
        QCOMPARE(upload.value("upload/amazon_s3/bucket").toString(), studio.bucket);
        QCOMPARE(settings.value("upload/amazon_s3/bucket").toString(), studio.bucket);
        QCOMPARE(settings.value("upload/amazon_s3/endpoint").toString(), studio.s3_endpoint);
    }

    void a_360_shot_from_the_button_to_the_bucket()
    {
        MainWindow w(nullptr, demo::profile_resource());
        QVERIFY(w.constructed());
        const QString ports = tool_ports.path();
        w.copier().set_tool_port_lookup([ports](const QString& endpoint) {
            return tool_test::read_port(
                ports + QLatin1Char('/') + tool_test::tool_of(endpoint) + QStringLiteral(".port"));
        });
        w.copier().load_settings();
        demo::attach_virtual_camera(w.camera_manager());
        w.show();

        // The whole studio comes up by itself: the controller's turntable and lights found by
        // discovery, the 360-degree camera, the virtual camera in the details role.
        ov::upload_provider* provider = w.upload_provider();
        QVERIFY(provider);
        QTRY_VERIFY_WITH_TIMEOUT(w.hardware()->turntable->is_connected(), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(w.hardware()->light_controller->is_connected(), wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(
            access::led_ricoh_theta(w)->state(), int(led_indicator::ready), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(access::camera_details(w) != nullptr, wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!w.hardware()->turntable->has_commands_pending(), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!w.hardware()->light_controller->has_commands_pending(), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(access::button_360_shot(w)->isEnabled(), wait_ms);

        // The operator's names, typed in; the shot button.
        QCOMPARE(vin_check_digit(vin, vin_weights_position_9()), vin.at(8));
        access::combo_project(w)->setEditText(QStringLiteral("D-1042"));
        access::edit_product_id(w)->setText(vin);
        access::combo_label(w)->setEditText(QStringLiteral("Front"));
        QSignalSpy reached(&w.copier(), &file_copier::camera_file_count_reached);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);

        // Eight positions, lit and backlit: sixteen pictures; the masking tool frees the eight
        // pairs and the web spin starts by itself.
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, wait_ms);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_camera, false), 16);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_extracted, false), 8);
        QTRY_COMPARE_WITH_TIMEOUT(
            access::button_finalize(w)->text(), QStringLiteral("Finalize"), wait_ms);

        // Finalize, answered Yes; a tool that answers late on a loaded machine reads as busy,
        // and the operator presses again, for as long as the test may run.
        const QDeadlineTimer finalizing(wait_ms);
        while (access::current_shot_type(w) != shot_type::none && !finalizing.hasExpired()) {
            access::button_finalize(w)->click();
            QTest::qWait(200);
        }
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(files_below(w.copier().get_path(path_type::originals)).size(), 16);
        QVERIFY(w.database().shot_exists("D-1042_" + vin + "_Front"));

        // Three packages (originals, extracted, web spin) land under their prefixes; the upload
        // window lists them.
        QTRY_VERIFY_WITH_TIMEOUT(provider->get_packages().size() == 3, wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(
            [provider] {
                for (const auto& package : provider->get_packages()) {
                    if (package->get_state() != ov::upload_package_state::done)
                        return false;
                }
                return true;
            }(),
            wait_ms);
        access::button_upload(w)->click();
        QVERIFY(w.upload_window()->isVisible());
        auto* table = w.upload_window()->findChild<QTableView*>();
        QVERIFY(table);
        QCOMPARE(table->model()->rowCount(), 3);

        QString error;
        const QStringList keys
            = s3_test::list_bucket(studio.s3_endpoint, studio.bucket, &error).keys();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString prefix = "D-1042/" + vin + "/";
        QCOMPARE(
            keys.filter(QRegularExpression("^" + prefix + "originals/[^/]+\\.jpg$")).size(), 16);
        QCOMPARE(keys.filter(QRegularExpression("^" + prefix + "extracted/")).size(), 8);
        QVERIFY2(!keys.filter(QRegularExpression("^" + prefix + "spin/.*index\\.html$")).isEmpty(),
            qPrintable(keys.join(", ")));
        // Besides Finalize's question (and its refusal while a tool reads as busy) only the
        // warning that the virtual camera, which has no focus setting at all, is not in manual
        // focus, as a camera of that kind gets it.
        QVERIFY2(boxes
                     .filter(QRegularExpression(
                         "^(?!Finalize\\?|Can't finalize shot|Camera without manual focus)"))
                     .isEmpty(),
            qPrintable(boxes.join("; ")));
        QCOMPARE(boxes.filter(QRegularExpression("^Camera without manual focus")).size(), 1);
        w.copier().shutdown();
    }

    // A second start of the demonstration while this one runs says so and changes nothing:
    // neither scripts/demo-studio in the same folder nor scripts/run-app, whose studio folder
    // is this one, starts peers, rewrites files or empties the logs.
    void a_second_start_leaves_the_running_studio_alone()
    {
        const QString folder = studio.folder;
        const QString source = qEnvironmentVariable("TESSALINE_SOURCE_DIR");
        const QString build = qEnvironmentVariable("TESSALINE_BINARY_DIR");
        QVERIFY(!source.isEmpty() && !build.isEmpty());
        struct snapshot {
            QMap<QString, QByteArray> logs;
            QByteArray camera_port;
            QDateTime camera_port_written;
        };
        const auto take = [&folder] {
            snapshot taken;
            for (const QFileInfo& log : QDir(folder + "/logs").entryInfoList(QDir::Files)) {
                QFile file(log.filePath());
                if (file.open(QIODevice::ReadOnly))
                    taken.logs.insert(log.fileName(), file.readAll());
            }
            QFile port(folder + "/camera_double.port");
            if (port.open(QIODevice::ReadOnly))
                taken.camera_port = port.readAll();
            taken.camera_port_written = QFileInfo(port).lastModified();
            return taken;
        };
        const snapshot before = take();
        QVERIFY(!before.logs.isEmpty());
        QVERIFY(!before.camera_port.isEmpty());

        QProcess second_studio;
        second_studio.start(source + "/scripts/demo-studio", { build, folder, "--", "/bin/true" });
        QVERIFY(second_studio.waitForFinished(wait_ms));
        QCOMPARE(second_studio.exitStatus(), QProcess::NormalExit);
        QVERIFY(second_studio.exitCode() != 0);
        QVERIFY2(second_studio.readAllStandardError().contains("already running"),
            "demo-studio does not say why it stopped");

        // run-app looks for the studio in <its build folder>/demo-studio.
        QTemporaryDir app_build;
        QVERIFY(QFile::link(folder, app_build.filePath("demo-studio")));
        QProcess run_app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TESSALINE_APP_BUILD_DIR", app_build.path());
        run_app.setProcessEnvironment(environment);
        run_app.start(source + "/scripts/run-app", QStringList());
        QVERIFY(run_app.waitForFinished(wait_ms));
        QCOMPARE(run_app.exitCode(), 1);
        const QByteArray said = run_app.readAllStandardError();
        QVERIFY2(said.contains("the demonstration is already running"), said.constData());
        QCOMPARE(QDir(app_build.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList { "demo-studio" });

        // The peers' logs grew at most; nothing was emptied or begun anew.
        const snapshot after = take();
        for (auto it = before.logs.cbegin(); it != before.logs.cend(); ++it) {
            const QByteArray now = after.logs.value(it.key());
            QVERIFY2(now.startsWith(it.value()), qPrintable(it.key() + " was rewritten"));
        }
        QCOMPARE(after.camera_port, before.camera_port);
        QCOMPARE(after.camera_port_written, before.camera_port_written);
    }
};

QTEST_MAIN(tst_demo_studio)
#include "tst_demo_studio.moc"
