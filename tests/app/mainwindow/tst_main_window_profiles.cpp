// The main window built from each of the twelve product profiles, each in a fresh settings store
// and app-data folder: what the profile switches on is there, what it leaves out is not.

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/application_config.h"
#include "hardware/hardware_interface.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/widget_overlay.h"
#include "tessaline_resources.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QShortcut>

namespace {

bool has_shortcut(const QWidget& window, const char* keys)
{
    for (auto* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QString::fromLatin1(keys)))
            return true;
    }
    return false;
}

QString class_of(const QObject* object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

} // namespace

class tst_main_window_profiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    QStringList boxes;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        // The media service is asked nothing here; should it be, the answer stays on this machine.
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + ": " + box.text();
            return int(QMessageBox::Ok);
        });
    }

    // Every row starts from scratch: its own settings store, app-data folder and profile record.
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        // The machine-wide app-data folder of some profiles lies in this row's folder.
        const QString system = home->path() + "/system";
        set_appdata_candidates_source([system] { return QStringList { system }; });
        QSettings().clear();
        vorbelin_test::keep_discovery_on_loopback();
        // The window warns at every settings load while no workspace is configured.
        {
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, QDir::homePath() + "/workspace");
        }
        *application_config::instance() = application_config();
        boxes.clear();
    }

    void profile_table_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("turntable");
        QTest::addColumn<QString>("lights");
        QTest::addColumn<QString>("upload_folder");
        QTest::addColumn<bool>("theta");
        QTest::addColumn<bool>("details_only");
        QTest::addColumn<bool>("tarsken");
        QTest::addColumn<bool>("car");

        // Halvik's turntable is no driver of ours: the program runs without it. A profile
        // without turntable and without turntable shots is details-only.
        // clang-format off
        QTest::newRow("1 brandmoor")   << 1  << "turntable_carousel" << ""       << "" << true  << false << false << true;
        QTest::newRow("2 commercial")  << 2  << ""   << ""                       << "" << false << true  << false << false;
        QTest::newRow("3 halvik")      << 3  << "" << "" << "" << false << false << false << false;
        QTest::newRow("4 ryx")         << 4  << "turntable_pano" << "light_controller_ryx" << "" << false << false << false << false;
        QTest::newRow("5 tarsken")     << 5  << "turntable_vorbelin" << "light_controller_vorbelin"
                                       << "tarsken-media-service-api" << true << false << true << true;
        QTest::newRow("6 vorbelin standard") << 6 << "turntable_vorbelin" << "" << "" << false << false << false << false;
        QTest::newRow("7 vorbelin car") << 7 << "turntable_vorbelin" << ""      << "" << false << false << false << true;
        QTest::newRow("8 cvt")         << 8  << "turntable_vorbelin" << "light_controller_vorbelin" << "" << true << false << false << true;
        QTest::newRow("9 cvt manual")  << 9  << ""   << ""                       << "" << false << true  << false << true;
        QTest::newRow("10 ov vorbelin standard") << 10 << "turntable_vorbelin" << "light_controller_vorbelin" << "" << false << false << false << false;
        QTest::newRow("11 ov photobox enttec") << 11 << "" << "light_controller_enttec" << "" << false << true << false << false;
        QTest::newRow("12 ov vorbelin car") << 12 << "turntable_vorbelin" << "light_controller_vorbelin" << "" << true << false << false << true;
        // clang-format on
    }

    void profile_table()
    {
        QFETCH(int, number);
        QFETCH(QString, turntable);
        QFETCH(QString, lights);
        QFETCH(QString, upload_folder);
        QFETCH(bool, theta);
        QFETCH(bool, details_only);
        QFETCH(bool, tarsken);
        QFETCH(bool, car);

        MainWindow window(nullptr, MainWindow::product_profile_resource(number));
        QVERIFY2(window.constructed(), qPrintable(boxes.join('\n')));
        QVERIFY(boxes.isEmpty());
        const auto config = application_config::instance();
        QCOMPARE(config->details_only, details_only);

        QVERIFY(window.hardware());
        QCOMPARE(class_of(window.hardware()->turntable.get()), turntable);
        QCOMPARE(class_of(window.hardware()->light_controller.get()), lights);

        // The upload provider, its window (which never keeps the program running) and its
        // folder exist together or not at all.
        if (upload_folder.isEmpty()) {
            QVERIFY(!window.upload_provider());
            QVERIFY(!window.upload_window());
            QVERIFY(window.upload_dir().isEmpty());
        } else {
            QVERIFY(window.upload_provider());
            QVERIFY(window.upload_provider()->is_enabled());
            QVERIFY(window.upload_window());
            QVERIFY(!window.upload_window()->testAttribute(Qt::WA_QuitOnClose));
            QCOMPARE(QFileInfo(window.upload_dir()).fileName(), upload_folder);
            QCOMPARE(QFileInfo(window.upload_dir()).absolutePath(),
                QFileInfo(get_appdata_location(false)).absoluteFilePath());
            QVERIFY(QFileInfo(window.upload_dir()).isDir());
            QCOMPARE(window.upload_provider()->get_state_folder(), window.upload_dir());
        }

        QCOMPARE(has_shortcut(window, "Ctrl+Shift+T"), theta);
        for (const char* keys : { "Escape", "Ctrl+Shift+G", "Ctrl+Shift+1", "Ctrl+Shift+2",
                 "Ctrl+Shift+S", "Ctrl+Shift+U" })
            QVERIFY2(has_shortcut(window, keys), keys);

        const bool renamed = window.copier().get_path_name(path_type::details) == "Photos";
        QCOMPARE(renamed, details_only);
        if (details_only) {
            QCOMPARE(window.copier().get_path_name(path_type::extracted_details),
                QString("Extracted from Background"));
            QCOMPARE(window.copier().get_path_name(path_type::temp_details), QString("TempPhotos"));
            QCOMPARE(window.copier().get_path_name(path_type::temp_extracted_details),
                QString("TempExtractedPhotos"));
        } else {
            QCOMPARE(window.copier().get_path_name(path_type::details), QString("Details"));
        }

        QCOMPARE(window.tarsken_branding(), tarsken);
        QCOMPARE(
            MainWindow::labels_for_specialization(config->product_specialization).project_label,
            QString(car ? "Dealer ID" : "Project"));
        QVERIFY(window.next_layer_prompt());
        QVERIFY(window.next_layer_prompt()->isHidden());
        const QString layer_message
            = QString("Please prepare the object for the next layer of photos")
            + (car ? " (e.g. open/close the doors)" : "");
        QCOMPARE(window.next_layer_prompt()->message_text(), layer_message);
        QCOMPARE(window.next_layer_prompt()->heading_text(), QString("Prepare for next layer"));
        QCOMPARE(window.next_layer_prompt()->button1_text(), QString("Continue"));
        QCOMPARE(window.next_layer_prompt()->button2_text(), QString("Abort"));

        QVERIFY(window.main_layout());
        QCOMPARE(window.centralWidget()->layout(), window.main_layout());
        QVERIFY(window.width() >= 750);
        QVERIFY(window.cam_sequence_timer().isActive());
        QCOMPARE(window.cam_sequence_timer().interval(), 1000);
        QVERIFY(window.timer_wait_devices_ready());
        QVERIFY(!window.timer_wait_devices_ready()->isActive());
        QCOMPARE(window.video_stop_timer().isSingleShot(), config->enable_video_support);
    }

    // The provider name is compared exactly: "amazon_s3" keeps its queue in "amazon-s3" of the
    // app-data folder, any other spelling runs the program without uploads.
    void upload_provider_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("amazon_s3") << "amazon_s3"
                                   << "amazon-s3";
        QTest::newRow("other case") << "Amazon_S3"
                                    << "";
        QTest::newRow("media service") << "tarsken_media_service"
                                       << "tarsken-media-service-api";
    }

    void upload_provider_names()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFile source(MainWindow::product_profile_resource(6));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(source.readAll()).object();
        root["upload_provider"] = name;
        const QString resource = home->path() + "/profile.json";
        QFile file(resource);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson());
        file.close();

        MainWindow window(nullptr, resource);
        QVERIFY(window.constructed());
        if (folder.isEmpty()) {
            QVERIFY(!window.upload_provider());
            QVERIFY(!window.upload_window());
            QVERIFY(window.upload_dir().isEmpty());
        } else {
            QVERIFY(window.upload_provider());
            QCOMPARE(QFileInfo(window.upload_dir()).fileName(), folder);
            QVERIFY(QFileInfo(window.upload_dir()).isDir());
        }
    }

    // The table maps every number to a profile that the program carries, and nothing else.
    void profile_numbers()
    {
        QVERIFY(MainWindow::product_profile_resource(0).isEmpty());
        QVERIFY(MainWindow::product_profile_resource(13).isEmpty());
        QVERIFY(MainWindow::product_profile_resource(-1).isEmpty());
        QSet<QString> resources;
        for (int number = 1; number <= 12; ++number) {
            const QString resource = MainWindow::product_profile_resource(number);
            QVERIFY2(QFile::exists(resource), qPrintable(resource));
            resources << resource;
        }
        QCOMPARE(resources.size(), 12);
        QCOMPARE(
            MainWindow::product_profile_resource(6), QString(":/config/vorbelin_standard.json"));
    }

    // A profile that cannot be read or parsed: the operator is told, the window stays empty and
    // the event loop ends at its first turn.
    void broken_profile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing") << QByteArray() << "could not be loaded. Exiting now.";
        QTest::newRow("not json") << QByteArray("{ \"features\": ") << "could not be loaded: \"";
    }

    void broken_profile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        QString resource = home->path() + "/profile.json";
        if (content.isEmpty()) {
            resource = MainWindow::product_profile_resource(0);
        } else {
            QFile file(resource);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MainWindow window(nullptr, resource);
        QVERIFY(!window.constructed());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("Failed to load application configuration: "),
            qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(box), qPrintable(boxes.first()));
        QVERIFY(!window.hardware());
        QVERIFY(!window.upload_provider());
        QVERIFY(!window.main_layout());
        QVERIFY(!has_shortcut(window, "Ctrl+Shift+1"));
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

QTEST_MAIN(tst_main_window_profiles)
#include "tst_main_window_profiles.moc"
