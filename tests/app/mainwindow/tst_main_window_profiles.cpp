// The main window built from each of the twelve product profiles, each in a fresh settings store
// and app-data folder: what the profile switches on is there, what it leaves out is not.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/mainwindow/support/main_window_test_access.h"
#include "app/pipeline/tools/tool_test_support.h"

#include "cameras/liveview/liveview_display.h"
#include "cameras/liveview/liveview_display_overlay_item.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "ov/upload/ui/upload_provider_ui.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/panel.h"
#include "ov/widgets/widget_overlay.h"
#include "pipeline/ui/guided_tour.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QShortcut>

namespace {

using access = main_window_test_access;

// Searches the window's children at any depth and returns the first match, or null. Both sides are
// compared as QKeySequence, so the spelling of the text does not matter.
QShortcut* shortcut_of(const QWidget& window, const char* keys)
{
    for (auto* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QString::fromLatin1(keys)))
            return shortcut;
    }
    return nullptr;
}

bool has_shortcut(const QWidget& window, const char* keys)
{
    return shortcut_of(window, keys) != nullptr;
}

// The live-view windows of the roles "360", "details" and "details2", as "360 details" etc.
QString liveview_roles(MainWindow& window)
{
    // The order is fixed here, so a test can compare one string. A window without live views gives
    // an empty string, which is what the table's empty column expects.
    QStringList roles;
    if (access::liveview_360(window))
        roles << "360";
    if (access::liveview_details(window))
        roles << "details";
    if (access::liveview_details2(window))
        roles << "details2";
    return roles.join(' ');
}

// The panels in the rows of the main layout, top to bottom, as "header status name ...".
QString panels_in_rows(MainWindow& window)
{
    // An empty cell becomes "-" and an unknown panel "?", so a wrong layout fails with a readable
    // list instead of a crash.
    QStringList names;
    // layout_row() is the last row in use, hence the inclusive bound.
    for (int row = 0; row <= window.layout_row(); ++row) {
        QLayoutItem* item = window.main_layout()->itemAtPosition(row, 0);
        // The item is null for an empty cell, and its widget is null when the cell holds a nested
        // layout or a spacer. Panels are then named by object name, where "panel_status" loses its
        // six-character prefix and becomes "status", by identity, or, for postprocess, by the
        // finalize button inside them.
        QWidget* panel = item ? item->widget() : nullptr;
        if (!panel)
            names << "-";
        else if (panel->objectName().startsWith("panel_"))
            names << panel->objectName().mid(6);
        else if (panel == access::front_preset_panel(window))
            names << "front_presets";
        else if (panel == access::panel_video(window))
            names << "video";
        else if (panel->isAncestorOf(access::button_finalize(window)))
            names << "postprocess";
        else
            names << "?";
    }
    return names.join(' ');
}

// The meta-object gives the class of the object itself, not of the interface pointer it is held
// by. Null gives an empty string, so "" in a table column means that the device does not exist.
QString class_of(const QObject* object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

} // namespace

// The tests share the temporary folder and the list of message boxes. init() renews both before
// each data row, so no row depends on an earlier one, and a test can be run alone.
class tst_main_window_profiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // The message boxes raised since init(), in order, each as "title: text".
    QStringList boxes;

private slots:
    void initTestCase()
    {
        // The names select the settings store that init() clears, so they must be set before the
        // first QSettings is made.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        // The media service is asked nothing here; should it be, the answer stays on this machine.
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        // Each box is recorded and answered with Ok, so a test can check what the operator would
        // have read. The lambda keeps a pointer to this test object, which outlives the windows
        // built in its tests.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + ": " + box.text();
            return int(QMessageBox::Ok);
        });
    }

    // Every row starts from scratch: its own settings store, app-data folder and profile record.
    void init()
    {
        // The new folder is created before the assignment deletes the previous one, so two rows
        // never share a path.
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        // The machine-wide app-data folder of some profiles lies in this row's folder.
        const QString system = home->path() + "/system";
        // The path is captured by value because the function is called long after init() has
        // returned.
        set_appdata_candidates_source([system] { return QStringList { system }; });
        // The clear has to come before the workspace is written below, or it would wipe that value
        // again.
        QSettings().clear();
        vorbelin_test::keep_discovery_on_loopback();
        // The window warns at every settings load while no workspace is configured.
        {
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, QDir::homePath() + "/workspace");
        }
        *application_config::instance() = application_config();
        // The tests expect either no box at all or exactly one, so boxes left by an earlier row
        // would make them fail.
        boxes.clear();
    }

    // Each row gives the number of a profile and what its window must contain. The device columns
    // hold class names, and the last two columns hold the strings that liveview_roles() and
    // panels_in_rows() build.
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
        QTest::addColumn<QString>("liveviews");
        QTest::addColumn<QString>("panels");

        // The two layouts differ only in the front preset panel, which sits between status and
        // name.
        const QString plain = "header status name action postprocess";
        const QString front = "header status front_presets name action postprocess";

        // Halvik's turntable is no driver of ours: the program runs without it. A profile
        // without turntable and without turntable shots is details-only.
        // clang-format off
        QTest::newRow("1 brandmoor")   << 1  << "turntable_carousel" << ""       << "" << true  << false << false << true << "360 details" << front;
        QTest::newRow("2 commercial")  << 2  << ""   << ""                       << "" << false << true  << false << false << "" << plain;
        // No turntable object, yet not details-only: this sets the row apart from 2, 9 and 11,
        // where the turntable is missing and the flag is set.
        QTest::newRow("3 halvik")      << 3  << "" << "" << "" << false << false << false << false << "" << plain;
        QTest::newRow("4 ryx")         << 4  << "turntable_pano" << "light_controller_ryx" << "" << false << false << false << false << "360" << front;
        // The one row with an upload folder and with the branding flag, so it alone takes the
        // branch that checks the upload provider, its window and its folder.
        QTest::newRow("5 tarsken")     << 5  << "turntable_vorbelin" << "light_controller_vorbelin"
                                       << "tarsken-media-service-api" << true << false << true << true << "360 details" << plain;
        QTest::newRow("6 vorbelin standard") << 6 << "turntable_vorbelin" << "" << "" << false << false << false << false << "" << plain;
        QTest::newRow("7 vorbelin car") << 7 << "turntable_vorbelin" << ""      << "" << false << false << false << true << "" << plain;
        QTest::newRow("8 cvt")         << 8  << "turntable_vorbelin" << "light_controller_vorbelin" << "" << true << false << false << true << "360 details" << front;
        QTest::newRow("9 cvt manual")  << 9  << ""   << ""                       << "" << false << true  << false << true << "" << plain;
        // The one row with three live views. It therefore covers the second details role together
        // with the 360 role.
        QTest::newRow("10 ov vorbelin standard") << 10 << "turntable_vorbelin" << "light_controller_vorbelin" << "" << false << false << false << false << "360 details details2" << front;
        // Details-only, but with lights and two live views. The flag says nothing about the other
        // equipment.
        QTest::newRow("11 ov photobox enttec") << 11 << "" << "light_controller_enttec" << "" << false << true << false << false << "details details2" << front;
        QTest::newRow("12 ov vorbelin car") << 12 << "turntable_vorbelin" << "light_controller_vorbelin" << "" << true << false << false << true << "360 details" << front;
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
        QFETCH(QString, liveviews);
        QFETCH(QString, panels);

        // Each role's window keeps its turn under the role's own key.
        {
            // The three turns differ on purpose: a window that read its neighbour's key would
            // report 2 instead of 3, for example. They are written before the window is built, so
            // they are in the store when the live views are created.
            QSettings store;
            settings_keys::camera_360.liveview_window_rotation.set_value(store, 1);
            settings_keys::camera_details.liveview_window_rotation.set_value(store, 2);
            settings_keys::camera_details2.liveview_window_rotation.set_value(store, 3);
        }

        MainWindow window(nullptr, MainWindow::product_profile_resource(number));
        QVERIFY2(window.constructed(), qPrintable(boxes.join('\n')));
        // A successful construction is not enough. A warning box on the way would also fail the
        // row.
        QVERIFY(boxes.isEmpty());
        // Fetched after the window is built, because init() has reset the shared configuration and
        // the profile's values are in it only now.
        const auto config = application_config::instance();
        QCOMPARE(config->details_only, details_only);

        QVERIFY(window.hardware());
        // An empty expected name requires a null pointer here, since class_of() returns an empty
        // string for null.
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
            // Qt quits when the last visible window with this attribute closes. With it set, an
            // open upload window would hold the program after the main window has gone.
            QVERIFY(!window.upload_window()->testAttribute(Qt::WA_QuitOnClose));
            QCOMPARE(QFileInfo(window.upload_dir()).fileName(), upload_folder);
            // The folder lies directly in the app-data folder: for "X/tarsken-media-service-api",
            // absolutePath() gives "X", which is compared with the location itself.
            QCOMPARE(QFileInfo(window.upload_dir()).absolutePath(),
                QFileInfo(get_appdata_location(false)).absoluteFilePath());
            QVERIFY(QFileInfo(window.upload_dir()).isDir());
            // The provider must keep its state in the very folder that the window reports, not in
            // one of its own.
            QCOMPARE(window.upload_provider()->get_state_folder(), window.upload_dir());
        }

        QCOMPARE(has_shortcut(window, "Ctrl+Shift+T"), theta);
        // Escape, G and B act from every window of the program, the others from the main window.
        for (const char* keys : { "Escape", "Ctrl+Shift+G", "Ctrl+Shift+B" }) {
            QVERIFY2(has_shortcut(window, keys), keys);
            // An application shortcut also fires while another window of the program is active,
            // such as a live view, which has no parent and so does not belong to the main window.
            QCOMPARE(shortcut_of(window, keys)->context(), Qt::ApplicationShortcut);
        }
        for (const char* keys : { "Ctrl+Shift+D", "Ctrl+Shift+1", "Ctrl+Shift+2", "Ctrl+Shift+S",
                 "Ctrl+Shift+P", "Ctrl+Shift+U", "Ctrl+Shift+N", "Ctrl+Shift+T" }) {
            // The text is compared through QByteArray, since == on two char pointers would compare
            // addresses. The shortcut is skipped where the profile lacks it; its absence has been
            // checked above.
            if (QByteArray(keys) == "Ctrl+Shift+T" && !theta)
                continue;
            QVERIFY2(has_shortcut(window, keys), keys);
            QCOMPARE(shortcut_of(window, keys)->context(), Qt::WindowShortcut);
        }

        // Live-view windows for the roles the profile has; none keeps the program running, none
        // is shown before its camera streams.
        QCOMPARE(liveview_roles(window), liveviews);
        // Checked apart, because liveview_roles() does not report the video role.
        QVERIFY(!access::liveview_video(window));
        // The numbers repeat the turns stored at the start of the test, role by role.
        QList<QPair<gphoto::liveview_display*, int>> windows;
        windows << qMakePair(access::liveview_360(window), 1)
                << qMakePair(access::liveview_details(window), 2)
                << qMakePair(access::liveview_details2(window), 3);
        for (const auto& [liveview, rotation] : windows) {
            // A null pointer is a role that the profile lacks. Which roles must exist has already
            // been settled by the comparison with the table.
            if (!liveview)
                continue;
            QVERIFY(!liveview->testAttribute(Qt::WA_QuitOnClose));
            // Without a parent the live view is a window of its own. It also means that Qt's
            // parent-child deletion does not clean it up with the main window.
            QVERIFY(!liveview->parent());
            QVERIFY(!liveview->isVisible());
            QCOMPARE(liveview->get_rotation(), rotation);
        }
        if (config->enable_gphoto_support) {
            // Overlays travel through the settings store under the alias name too.
            const int alias = QMetaType::type("liveview_display_overlay_item");
            QVERIFY(alias != QMetaType::UnknownType);
            // Equal ids show that the short name is an alias of the qualified type and not a
            // second type, so a value saved under one name can be read under the other.
            QCOMPARE(alias, qMetaTypeId<gphoto::liveview_display_overlay_item>());
            const auto cross = gphoto::liveview_display_overlay_item::make_crosshair(10, 20);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // save() and load() return false when the type has no stream operators registered, so
            // this round trip checks the registration as well as the data.
            QVERIFY(QMetaType::save(out, alias, &cross));
            QDataStream in(bytes);
            gphoto::liveview_display_overlay_item back;
            QVERIFY(QMetaType::load(in, alias, &back));
            QCOMPARE(back.overlay_type, cross.overlay_type);
            QCOMPARE(back.y, cross.y);
        }

        // The camera roles are empty and no scan has started: the cameras come after the window.
        QVERIFY(!access::camera_360(window));
        QVERIFY(!access::camera_details(window));
        QVERIFY(!access::camera_details2(window));
        QVERIFY(!access::camera_video(window));
        // Neither a detection nor a scan may be under way when the constructor returns. The event
        // loop has not turned since then.
        QVERIFY(!access::gphoto(window).camera_autodetect_active());
        QVERIFY(!access::gphoto(window).scan_running());

        // The guided tour is there, hidden, with the default packet's hotspots (none here).
        QVERIFY(access::tour(window));
        QCOMPARE(access::tour(window)->parent(), &window);
        // isHidden() tells the widget's own state. isVisible() would be false here in any case,
        // because the parent window has not been shown.
        QVERIFY(access::tour(window)->isHidden());

        // The details folder is called "Photos" exactly in the details-only profiles. The other
        // folder names are checked only there, since the renaming covers them together.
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
        // The label follows from the specialization in the configuration, so this also checks that
        // the profile's value has arrived there.
        QCOMPARE(
            MainWindow::labels_for_specialization(config->product_specialization).project_label,
            QString(car ? "Dealer ID" : "Project"));
        QVERIFY(window.next_layer_prompt());
        // As with the tour, the prompt's own hidden state is asked, because its window is not on
        // screen yet.
        QVERIFY(window.next_layer_prompt()->isHidden());
        // The hint about the doors is appended for the car profiles; the others get the bare
        // sentence.
        const QString layer_message
            = QString("Please prepare the object for the next layer of photos")
            + (car ? " (e.g. open/close the doors)" : "");
        QCOMPARE(window.next_layer_prompt()->message_text(), layer_message);
        QCOMPARE(window.next_layer_prompt()->heading_text(), QString("Prepare for next layer"));
        QCOMPARE(window.next_layer_prompt()->button1_text(), QString("Continue"));
        QCOMPARE(window.next_layer_prompt()->button2_text(), QString("Abort"));

        QVERIFY(window.main_layout());
        QCOMPARE(window.centralWidget()->layout(), window.main_layout());
        QCOMPARE(panels_in_rows(window), panels);
        QVERIFY(!access::panel_video(window));
        // The panels' rows keep their height; the row after the last one takes the rest.
        const int rows = window.main_layout()->rowCount();
        // With stretch 1 here and 0 in the rows above, extra height goes to this empty last row.
        QCOMPARE(window.main_layout()->rowStretch(rows - 1), 1);
        // The stretching row must lie below the last panel. The plain layout names five panels, so
        // layout_row() is 4 and the grid needs at least six rows.
        QVERIFY(window.layout_row() < rows - 1);
        for (int row = 0; row <= window.layout_row(); ++row)
            QCOMPARE(window.main_layout()->rowStretch(row), 0);
        QVERIFY(window.width() >= 750);
        // The sequence timer runs from construction on, once a second, while the timer that waits
        // for devices exists but stays idle.
        QVERIFY(window.cam_sequence_timer().isActive());
        QCOMPARE(window.cam_sequence_timer().interval(), 1000);
        QVERIFY(window.timer_wait_devices_ready());
        QVERIFY(!window.timer_wait_devices_ready()->isActive());
        // The timer's mode depends on the configuration: it is single-shot exactly when video
        // support is enabled.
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
        // An empty folder stands for "no uploads": no provider, no window, no directory.
        QTest::newRow("other case") << "Amazon_S3"
                                    << "";
        QTest::newRow("media service") << "tarsken_media_service"
                                       << "tarsken-media-service-api";
    }

    void upload_provider_names()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        // Profile 6 has no upload provider of its own, as the table above shows, so a provider
        // found below can only come from the name inserted here.
        QFile source(MainWindow::product_profile_resource(6));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(source.readAll()).object();
        root["upload_provider"] = name;
        const QString resource = home->path() + "/profile.json";
        QFile file(resource);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson());
        // Closing writes the buffered text to disk. The window opens the file by its path next and
        // could otherwise read an incomplete profile.
        file.close();

        MainWindow window(nullptr, resource);
        // An unknown provider name is no start-up error: the window must be built in that case
        // too.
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
        // Just below the range, just above it and negative: each gives an empty path instead of a
        // neighbouring profile.
        QVERIFY(MainWindow::product_profile_resource(0).isEmpty());
        QVERIFY(MainWindow::product_profile_resource(13).isEmpty());
        QVERIFY(MainWindow::product_profile_resource(-1).isEmpty());
        // The set drops duplicates, so a size of 12 at the end proves that no two numbers lead to
        // the same resource.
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
        // Empty content means that no file is written at all; the test then uses the empty path of
        // an unknown number.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing") << QByteArray() << "could not be loaded. Exiting now.";
        // The object is cut off after a key, so the file can be read but not parsed. The expected
        // texts part after "loaded", which tells the two failures from each other.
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
            // The scope matters: the destructor closes the file, and with it the content is on
            // disk before the window reads it.
            QFile file(resource);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MainWindow window(nullptr, resource);
        QVERIFY(!window.constructed());
        // Exactly one box: the failed load must not be followed by further messages from parts
        // that were never set up.
        QCOMPARE(boxes.size(), 1);
        // The recorded string is the title, a colon and the text, so the start checks the title
        // and the fragment below checks the reason.
        QVERIFY2(boxes.first().startsWith("Failed to load application configuration: "),
            qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(box), qPrintable(boxes.first()));
        // After the failure none of the usual parts may exist, so code that runs on such a window
        // has to expect null here.
        QVERIFY(!window.hardware());
        QVERIFY(!window.upload_provider());
        QVERIFY(!window.main_layout());
        QVERIFY(!has_shortcut(window, "Ctrl+Shift+1"));
        // A quit() called before exec() has no effect, so the end must already be waiting as an
        // event when the loop starts. Without it this call would never return.
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // After construction the devices and the 360-degree camera reach the shooting control, each
    // notice once.
    void devices_reach_the_shooting_control()
    {
        // Profile 12 has a turntable, lights and the 360-degree camera, which are the three
        // sources of the notices sent below.
        MainWindow window(nullptr, MainWindow::product_profile_resource(12));
        QVERIFY(window.constructed());
        turntable_interface* table = window.hardware()->turntable.get();
        light_controller_interface* lights = window.hardware()->light_controller.get();
        QVERIFY(table && lights);

        QVERIFY(!access::button_turntable_stop(window)->isEnabled());
        // The signals are emitted by hand in place of real devices, so what is tested is the
        // connection from the device object to the buttons.
        emit table->connected();
        QVERIFY(access::button_turntable_stop(window)->isEnabled());
        for (ov::button_dark* button : access::buttons_turntable_move(window))
            QVERIFY(button->isEnabled());

        // Disabled by hand first, so that finding it enabled afterwards can only be due to the
        // signal.
        access::button_light(window)->setEnabled(false);
        emit lights->connected();
        QVERIFY(access::button_light(window)->isEnabled());
        // The same in reverse: the details button is enabled first, so that the lights' error has
        // something to switch off.
        access::button_details(window)->setEnabled(true);
        emit lights->error();
        QVERIFY(!access::button_light(window)->isEnabled());
        QVERIFY(!access::button_details(window)->isEnabled());

        // The camera's picture is saved for the interior shot, once.
        static QStringList* messages = nullptr;
        // A lambda without captures is needed as a message handler, so it reaches this local list
        // through the static pointer.
        QStringList seen;
        messages = &seen;
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                  // The handler does nothing while the pointer is null, which keeps it from
                  // touching a list that no longer exists.
                  if (messages)
                      messages->append(text);
              });
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The handler is taken out right after this line, so the picture must be saved and logged
        // during the emit itself.
        emit window.ricoh_theta().picture_ready("/DCIM/100RICOH/R0010001.JPG", picture);
        // The old handler is put back before the checks, so their output takes its normal way, and
        // before the pointer to the local list is dropped.
        qInstallMessageHandler(previous);
        messages = nullptr;
        const QStringList saved = seen.filter("Saved Ricoh Theta image as ");
        QCOMPARE(seen.filter("Failed to save image as").size(), 0);
        // Two messages here would mean that the signal is connected twice and the picture is saved
        // twice.
        QCOMPARE(saved.size(), 1);
        // The part after the prefix is the path. The camera's name "R0010001.JPG" must come out
        // with a lower-case extension, as "R0010001.jpg".
        const QString file = saved.first().section("Saved Ricoh Theta image as ", 1);
        QCOMPARE(QFileInfo(file).fileName(), QString("R0010001.jpg"));
        QVERIFY(QFileInfo(file).isFile());
    }

    // Start-up waits for no device and no tool: the turntable and the lights are looked for where
    // nobody answers, the 360-degree camera takes the connection and never answers, the
    // background-removal tool runs but never opens its endpoint; the window is shown all the same
    // and its event loop turns.
    void shown_before_devices_answer_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("6 vorbelin standard") << 6;
        QTest::newRow("8 cvt") << 8;
        QTest::newRow("12 ov vorbelin car") << 12;
    }

    void shown_before_devices_answer()
    {
        QFETCH(int, number);
        QTcpServer camera;
        // Port 0 lets the system choose a free port. The settings below receive the chosen one
        // through serverPort().
        QVERIFY(camera.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket*> asked; // kept open and never answered
        // One signal can stand for several waiting connections, so the loop takes them until none
        // is left. The sockets stay children of the server and are deleted with it.
        connect(&camera, &QTcpServer::newConnection, &camera, [&camera, &asked] {
            while (QTcpSocket* socket = camera.nextPendingConnection())
                asked << socket;
        });
        tool_test::bundled_tools tools;
        tools.set_options("--no-listen");
        tool_test::bundled_tools::configure();
        {
            // Written before the window is built, so that start-up already finds the local camera
            // address.
            QSettings settings;
            settings_keys::ricoh_theta_ip.set_value(
                settings, QString("127.0.0.1:%1").arg(camera.serverPort()));
            settings_keys::ricoh_theta_username.set_value(settings, "THETAYL00000000");
            settings_keys::ricoh_theta_password.set_value(settings, "00000000");
            settings_keys::postprocessing_method.set_value(settings, 2);
        }

        // Declared after the server and the tools, the window is destroyed before them and never
        // outlives the things it talks to.
        MainWindow window(nullptr, MainWindow::product_profile_resource(number));
        QVERIFY(window.constructed());
        // The lookup is replaced before the event loop first turns, so work that start-up has
        // queued finds the test's tools.
        window.copier().set_tool_port_lookup(tools.lookup());
        const auto config = application_config::instance();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
        bool turned = false;
        // A zero timer fires as soon as the loop gets round to it. If a start-up step blocked the
        // loop, the flag would stay false until the timeout.
        QTimer::singleShot(0, &window, [&turned] { turned = true; });
        QTRY_VERIFY_WITH_TIMEOUT(turned, test_support::event_wait_ms());

        QVERIFY(window.hardware()->turntable);
        QVERIFY(!window.hardware()->turntable->is_connected());
        // Not each of these profiles has lights: the row for profile 6 skips the check.
        if (light_controller_interface* lights = window.hardware()->light_controller.get())
            QVERIFY(!lights->is_connected());
        QVERIFY(!access::camera_360(window));
        if (!config->disable_background_removal_support) {
            // The process must be running while its port file is still missing: this is the state
            // in which a start-up that waited for the tool would hang.
            QTRY_COMPARE_WITH_TIMEOUT(window.copier().tool_dolmarin().child().state(),
                QProcess::Running, tool_test::wait_ms);
            QVERIFY(!QFileInfo::exists(tools.dir.filePath("dolmarin.port")));
        }
        if (config->enable_ricoh_theta_support) {
            // The connection has arrived, which proves that the camera was really asked. It still
            // does not count as connected, because nothing was answered.
            QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), tool_test::wait_ms);
            QVERIFY(!window.ricoh_theta().is_connected());
        }
        // The same check again, now with the tool running and the camera's request open, since
        // these could block the loop later than the first turn.
        turned = false;
        QTimer::singleShot(0, &window, [&turned] { turned = true; });
        QTRY_VERIFY_WITH_TIMEOUT(turned, test_support::event_wait_ms());
        QVERIFY(window.isVisible());
        // Devices that stay silent are no reason for a message box during start-up.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
    }
};

QTEST_MAIN(tst_main_window_profiles)
#include "tst_main_window_profiles.moc"
