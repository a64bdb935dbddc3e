// The Extra Functions and Debug Functions menus: opened from any window of the program, built per
// product profile, and each action reaching its target (the simulated crop-and-resize tool, the
// application log, the brandmoor driver, the camera manager), and the guided tour's Abort.

#include "support/main_window_test_access.h"
#include "support/window_fixture.h"

#include "app/cameras/gphoto/camera_test_support.h"
#include "app/config/config_test_support.h"
#include "app/pipeline/tools/tool_test_support.h"
#include "cameras/gphoto/gphoto.h"
#include "hardware/brandmoor/turntable_carousel.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/lineedit.h"
#include "pipeline/ui/guided_tour.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>

#include <iostream>
#include <sstream>

using access = main_window_test_access;
using namespace window_test;

namespace {

// Upper limit for the QTRY_ waits, which poll and go on as soon as their condition holds, so a
// generous value costs time only when a test fails. Read once, during static initialisation.
const int wait_ms = test_support::event_wait_ms();

// Searches the whole object tree below the window, so the shortcut may belong to any child. Key
// sequences are compared after parsing, not as text. Gives the first match, or null when the
// window has no such shortcut; the window keeps ownership.
QShortcut* shortcut_for(QWidget& window, const char* keys)
{
    for (auto* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QString::fromLatin1(keys)))
            return shortcut;
    }
    return nullptr;
}

// The menu's entries as "Section", "Sub-menu >" and "  action" lines, sub-menus expanded.
QStringList outline(const QMenu* menu, const QString& indent = QString())
{
    // Each level adds two blanks of indent, so a section inside a sub-menu comes out as "  [Modbus
    // delay]" and the result can be compared line by line, order included.
    QStringList lines;
    for (QAction* action : menu->actions()) {
        // A sub-menu is itself represented by an action, so this case has to be tested before the
        // action's own text is taken as a plain entry.
        if (action->menu()) {
            lines << indent + action->text() + " >";
            lines << outline(action->menu(), indent + "  ");
        } else if (action->isSeparator()) {
            // A section title is a separator that carries text; a bare separator would show up as
            // "[]".
            lines << indent + "[" + action->text() + "]";
        } else {
            lines << indent + action->text();
        }
    }
    return lines;
}

// The menu a shortcut opens: the main window's top-level menu that is shown after activation.
QMenu* open_with(QWidget& window, const char* keys)
{
    QShortcut* shortcut = shortcut_for(window, keys);
    if (!shortcut)
        return nullptr;
    // Emitting the signal stands in for the key press, so the window needs neither to be shown nor
    // to have the focus. The loop below looks just once, so the menu must be visible by the time
    // the emit returns.
    emit shortcut->activated();
    // Direct children only, which keeps menus nested deeper in the object tree out of the search.
    // The first visible one wins, so no other menu of this window may be open before the call.
    for (QMenu* menu : window.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Depth-first search for an exact text. An entry that opens a sub-menu is searched but never
// compared, so "Turntable" itself is not found while its rotations are. Gives null when nothing
// matches; callers that trigger the result at once must pass a text the menu is known to hold.
QAction* find_action(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            // An empty result from one sub-menu must not end the search: the Modbus entries sit in
            // "Brandmoor", which comes after "Turntable".
            if (QAction* inner = find_action(action->menu(), text))
                return inner;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// Drives a real MainWindow through its two shortcut menus. Before each test and each data row,
// init() resets the store, starts a new record of message boxes and writes a default profile; a
// test that needs other features writes the profile again before it builds its window. open_with()
// then opens a menu, find_action() picks an entry, and the effect is read from the window, the
// log, the camera manager or the simulated tool. Objects the menus normally find in the name panel
// are planted through the access class.
class tst_main_window_menus : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set once for all tests; the files that touch() creates below it stay until the temporary
    // directory goes.
    QString workspace;
    // Path of the profile written last; a window takes it at construction, so later changes do not
    // reach a window already built.
    QString profile;
    // Records the message boxes of the current test, each as "title|text" in its own list, also
    // named shown. Replaced in init(), so no row sees the boxes of another.
    std::unique_ptr<boxes> shown;

    // Writes to the same file each time, so the latest call replaces the profile from init(). Call
    // it before the window is constructed.
    void use_profile(const QJsonObject& features = {}, const QJsonObject& top = {},
        const QString& turntable = QStringLiteral("vorbelin"))
    {
        profile = write_profile(dir.filePath("profile.json"), features, top, turntable);
        // QVERIFY returns only from this helper: the failure is recorded, but the calling test
        // carries on.
        QVERIFY(!profile.isEmpty());
    }

    // Makes the missing parent folders and a file of one byte. The content is no real picture or
    // video; the tests that use it look only at folder names. False when the file can't be opened
    // or written.
    static bool touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // QSettings objects built without arguments derive their storage place from these two
        // names, so they are set before the first one is used.
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        workspace = dir.filePath("workspace");
        QVERIFY(QDir().mkpath(workspace));
    }

    // Qt Test runs this before each test function and before each row of a data-driven one.
    void init()
    {
        fresh_store(workspace);
        shown = std::make_unique<boxes>();
        use_profile();
    }

    // Runs after failed tests too, where a QVERIFY may have left the test function early.
    void cleanup()
    {
        shown.reset();
        // Popups stack: closing the top one brings up the one beneath, so the query is repeated
        // until none is left.
        for (QWidget* popup = QApplication::activePopupWidget(); popup;
             popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Both open in every window of the program, e.g. with a live-view window in front.
    void shortcuts_serve_every_window()
    {
        MainWindow window(nullptr, profile);
        for (const char* keys : { "Ctrl+Shift+X", "Ctrl+Shift+C" }) {
            QShortcut* shortcut = shortcut_for(window, keys);
            QVERIFY2(shortcut, keys);
            // With the default context, a shortcut fires only while its own window is active; the
            // application context is what lets it work from another window.
            QCOMPARE(shortcut->context(), Qt::ApplicationShortcut);
        }
        window.show();
        QWidget other;
        other.show();
        other.activateWindow();
        // Activation is up to the window system and arrives later, so the key press has to wait
        // for it. Otherwise the main window could still be the active one and the test would prove
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(
            QApplication::activeWindow(), &other, test_support::event_wait_ms());
        // A key event sent to the other window, not an emitted signal as in open_with(), since the
        // routing of the shortcut is the point here.
        QTest::keyClick(&other, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), test_support::event_wait_ms());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The menu still belongs to the main window, although another window was active when it
        // opened.
        QCOMPARE(menu->parentWidget(), &window);
        // value(0) gives an empty string for an empty menu, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(outline(menu).value(0), QString("[Extra Functions]"));
    }

    void extra_menu()
    {
        MainWindow window(nullptr, profile);
        QMenu* menu = open_with(window, "Ctrl+Shift+X");
        QVERIFY(menu);
        // Comparing the whole outline pins the order as well, and fails on any additional entry.
        QCOMPARE(outline(menu),
            QStringList({ "[Extra Functions]", "Send current shot to VQL",
                "Send all shots of selected project to VQL", "Open application log" }));

        find_action(menu, "Open application log")->trigger();
        QVERIFY(window.application_log().window()->isVisible());
        // Already open: brought to the front, not opened twice.
        find_action(menu, "Open application log")->trigger();
        // An action that toggled the log would have hidden it on this second trigger.
        QVERIFY(window.application_log().window()->isVisible());
    }

    // Each row gives the feature switches, the turntable driver and the full outline expected from
    // them.
    void debug_menu_data()
    {
        QTest::addColumn<QJsonObject>("features");
        QTest::addColumn<QString>("turntable");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("360-degree shots without cameras")
            << QJsonObject {} << "vorbelin"
            << QStringList { "[Debug Functions]", "Turntable >", "  Rotate by 1.5 turns (450 deg)",
                   "  Rotate by -1.5 turns (-450 deg)" };
        // With a 360-degree camera role present, the other two are called "details" cameras, and
        // the switch for presence updates appears among the 360-degree entries.
        QTest::newRow("cameras for every role")
            << QJsonObject { { "enable_gphoto_support", true }, { "enable_detail_shot", true },
                   { "enable_detail_cam2", true }, { "enable_video_support", true } }
            << "vorbelin"
            << QStringList { "[Debug Functions]", "Turntable >", "  Rotate by 1.5 turns (450 deg)",
                   "  Rotate by -1.5 turns (-450 deg)", "Camera >", "  Get 360° camera information",
                   "  Toggle 360° camera live-view", "  Toggle camera presence updates",
                   "  Get 1st details camera information", "  Toggle 1st details camera live-view",
                   "  Get 2nd details camera information", "  Toggle 2nd details camera live-view",
                   "  Toggle video camera recording" };
        // Without 360-degree shots and with an empty driver name there is no turntable menu. The
        // same two detail roles are now plain "1st camera" and "2nd camera", and the presence
        // switch is gone.
        QTest::newRow("details only")
            << QJsonObject { { "enable_360deg_shot", false }, { "enable_gphoto_support", true },
                   { "enable_detail_shot", true }, { "enable_detail_cam2", true } }
            << ""
            << QStringList { "[Debug Functions]", "Camera >", "  Get 1st camera information",
                   "  Toggle 1st camera live-view", "  Get 2nd camera information",
                   "  Toggle 2nd camera live-view" };
        // This driver adds a sub-menu of its own after the turntable's, with a titled section for
        // the delays inside it.
        QTest::newRow("brandmoor carousel")
            << QJsonObject {} << "brandmoor"
            << QStringList { "[Debug Functions]", "Turntable >", "  Rotate by 1.5 turns (450 deg)",
                   "  Rotate by -1.5 turns (-450 deg)", "Brandmoor >",
                   "  Toggle Modbus coil debugging", "  [Modbus delay]", "  Modbus delay: 0 ms",
                   "  Modbus delay: 50 ms", "  Modbus delay: 100 ms", "  Modbus delay: 150 ms",
                   "  Modbus delay: 200 ms" };
        // The driver name is compared exactly: another spelling builds no driver and no menu.
        QTest::newRow("driver name in another case")
            << QJsonObject {} << "Brandmoor"
            << QStringList { "[Debug Functions]", "Turntable >", "  Rotate by 1.5 turns (450 deg)",
                   "  Rotate by -1.5 turns (-450 deg)" };
    }

    void debug_menu()
    {
        QFETCH(QJsonObject, features);
        QFETCH(QString, turntable);
        QFETCH(QStringList, lines);
        // Replaces the default profile that init() wrote, before the window reads it.
        use_profile(features, {}, turntable);
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        QMenu* menu = open_with(window, "Ctrl+Shift+C");
        QVERIFY(menu);
        QCOMPARE(outline(menu), lines);
        // Actions on roles without a camera, or without a turntable, do nothing.
        for (const QString& line : lines) {
            // The prefixes include the two blanks of a sub-menu level. They leave out the
            // rotations, the Modbus entries and "Toggle camera presence updates", so no camera
            // scan is started here; trimmed() then restores the action's own text.
            if (line.startsWith("  Get") || line.startsWith("  Toggle 1st")
                || line.startsWith("  Toggle 2nd") || line.startsWith("  Toggle 360")
                || line.startsWith("  Toggle video"))
                find_action(menu, line.trimmed())->trigger();
        }
        // None of the triggered actions may put up a message box.
        QVERIFY(shown->shown.isEmpty());
    }

    void camera_presence_updates_toggle()
    {
        use_profile({ { "enable_gphoto_support", true } });
        MainWindow window(nullptr, profile);
        gphoto::gphoto& cameras = access::gphoto(window);
        // No camera stand-in answers; the scan finds nothing.
        cameras.set_detector([] { return QList<gphoto::cam_id>(); });
        QMenu* menu = open_with(window, "Ctrl+Shift+C");
        QAction* toggle = find_action(menu, "Toggle camera presence updates");
        // Checks the lookup before use: this entry exists only with the feature switched on above.
        QVERIFY(toggle);
        QVERIFY(!cameras.camera_autodetect_active());
        toggle->trigger();
        QVERIFY(cameras.camera_autodetect_active());
        toggle->trigger();
        QVERIFY(!cameras.camera_autodetect_active());
        // The active flag changes at once, but a scan already under way may still be running.
        // Waiting for its end keeps the window and its camera manager from being destroyed in the
        // middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(!cameras.scan_running(), wait_ms);
    }

    // The camera actions on libgphoto2's virtual camera, configured for the 360-degree role: the
    // presence updates find it and the role takes it; its configuration goes to standard output;
    // its live view is switched on and off.
    void camera_actions_on_the_virtual_camera()
    {
        camera_test::make_pictures(camera_test::picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), camera_test::jpeg(9) } });
        use_profile({ { "enable_gphoto_support", true } });
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        gphoto::gphoto& cameras = access::gphoto(window);
        // The same model and port identify the camera for the probe, for the detector and in the
        // lookup by get_camera(), so all three mean one device.
        const gphoto::cam_id virtual_camera { camera_test::virtual_model,
            camera_test::virtual_port };
        QString serial;
        {
            // What the store names: the virtual camera's own identity; neither tethered nor
            // downloading, so that only the role is under test.
            auto probe = camera_test::make_camera(
                cameras, camera_test::virtual_model, camera_test::virtual_port);
            // The serial number has to be read from the opened device; it can't be written down in
            // advance, and an empty one could not identify the camera below.
            QVERIFY(probe->open());
            serial = probe->get_serial();
            QVERIFY(!serial.isEmpty());
            QSettings settings;
            // Manufacturer, model and serial together name the camera for the role. They must be
            // stored before the presence updates are switched on, since the first scan may already
            // report the device.
            settings_keys::camera_360.manufacturer.set_value(
                settings, probe->get_manufacturer_name());
            settings_keys::camera_360.model.set_value(settings, probe->get_camera_model());
            settings_keys::camera_360.serial.set_value(settings, serial);
            settings_keys::camera_360.mode.set_value(settings, 0);
            // Closed before the detector reports the camera, so the probe no longer holds the
            // device when the role takes it.
            probe->close();
        }
        // Captures the identity by value, so the detector does not depend on the life of the local
        // variable.
        cameras.set_detector([virtual_camera] { return QList<gphoto::cam_id> { virtual_camera }; });
        QMenu* menu = open_with(window, "Ctrl+Shift+C");
        QVERIFY(menu);
        QVERIFY(!cameras.camera_autodetect_active());
        find_action(menu, "Toggle camera presence updates")->trigger();
        QVERIFY(cameras.camera_autodetect_active());
        // The role's camera stays null until a scan has found the device.
        QTRY_VERIFY_WITH_TIMEOUT(access::camera_360(window), wait_ms);
        const gphoto::camera_ptr cam = access::camera_360(window);
        // The role must hold the manager's own camera object, not a second one for the same
        // device.
        QCOMPARE(cam, cameras.get_camera(virtual_camera));

        std::ostringstream out;
        // Diverts standard output into a local buffer, because the action prints its report there.
        std::streambuf* const own = std::cout.rdbuf(out.rdbuf());
        find_action(menu, "Get 360° camera information")->trigger();
        // Has to come before the next check: a failing check returns at once, and std::cout would
        // be left pointing to the buffer of a destroyed stream.
        std::cout.rdbuf(own);
        QVERIFY2(
            QString::fromStdString(out.str()).contains(serial), out.str().substr(0, 2000).c_str());

        QVERIFY(!cam->liveview_is_active());
        find_action(menu, "Toggle 360° camera live-view")->trigger();
        // Live view starts and stops with a delay, so both directions are polled instead of
        // checked right after the trigger.
        QTRY_VERIFY_WITH_TIMEOUT(cam->liveview_is_active(), wait_ms);
        find_action(menu, "Toggle 360° camera live-view")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!cam->liveview_is_active(), wait_ms);

        find_action(menu, "Toggle camera presence updates")->trigger();
        QVERIFY(!cameras.camera_autodetect_active());
        QTRY_VERIFY_WITH_TIMEOUT(!cameras.scan_running(), wait_ms);
    }

    // The Modbus delays form one exclusive group; the driver gets each choice.
    void modbus_delay_and_coil_debugging()
    {
        use_profile({}, {}, "brandmoor");
        MainWindow window(nullptr, profile);
        // The cast gives null for any other driver, so it also proves that the profile's driver
        // name built the right class.
        auto* carousel = qobject_cast<turntable_carousel*>(window.hardware()->turntable.get());
        QVERIFY(carousel);
        QMenu* menu = open_with(window, "Ctrl+Shift+C");
        QAction* zero = find_action(menu, "Modbus delay: 0 ms");
        QAction* more = find_action(menu, "Modbus delay: 150 ms");
        QVERIFY(zero && more);
        QVERIFY(zero->isChecked());
        QVERIFY(zero->actionGroup() && zero->actionGroup()->isExclusive());
        // One shared group is what makes the choices exclude each other; two groups would allow
        // two checked delays.
        QCOMPARE(zero->actionGroup(), more->actionGroup());

        // Collects messages from here on, so nothing logged while the window was built gets into
        // the comparisons.
        config_test::message_log log;
        // Goes to 150 ms and back, since 0 ms is checked from the start and choosing it first
        // would be no change.
        more->trigger();
        zero->trigger();
        int checked = 0;
        for (QAction* action : zero->actionGroup()->actions())
            checked += action->isChecked() ? 1 : 0;
        QCOMPARE(checked, 1);
        QVERIFY(zero->isChecked());
        // Exactly two messages in this order: one for each choice, and none repeated.
        QCOMPARE(log.starting_with("Debug: Setting Modbus delay"),
            QStringList({ "Debug: Setting Modbus delay to 150 ms",
                "Debug: Setting Modbus delay to 0 ms" }));

        QVERIFY(!carousel->is_debugging_coil_state());
        find_action(menu, "Toggle Modbus coil debugging")->trigger();
        QVERIFY(carousel->is_debugging_coil_state());
        find_action(menu, "Toggle Modbus coil debugging")->trigger();
        QVERIFY(!carousel->is_debugging_coil_state());
        QCOMPARE(log.starting_with("Debug: Setting Modbus coil debugging"),
            QStringList({ "Debug: Setting Modbus coil debugging to 1",
                "Debug: Setting Modbus coil debugging to 0" }));
    }

    void vasquill_not_running()
    {
        MainWindow window(nullptr, profile);
        // Port 0 stands for a tool that isn't running.
        window.copier().set_tool_port_lookup([](const QString&) { return quint16(0); });
        QMenu* menu = open_with(window, "Ctrl+Shift+X");
        // The accessor gives a reference to the window's own pointer, so this assignment plants a
        // new field in the window. The central widget is its parent and deletes it.
        auto* product = access::edit_product_id(window) = new ov::lineedit(window.centralWidget());
        product->setText("X1");
        for (const char* action :
            { "Send current shot to VQL", "Send all shots of selected project to VQL" }) {
            // Emptied for each action, so the comparison proves that each one puts up exactly one
            // box.
            shown->shown.clear();
            find_action(menu, action)->trigger();
            QCOMPARE(shown->shown,
                QStringList { "Can't communicate with Vasquill|Communication with Vasquill "
                              "failed.\nPlease check if it's running and try again." });
        }
        // Nothing was handed to the pipeline.
        QCOMPARE(window.copier().get_product_id(), QString());
    }

    void send_to_vasquill_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("branding");
        QTest::addColumn<bool>("extras"); // detail shots and video
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("sent"); // folders relative to the project folder
        // Sent for every current shot that has a product id, in this order; the rows below append
        // to it.
        const QStringList ordinary { "X1/Originals", "X1/Extracted from Background" };
        QTest::newRow("current shot") << "Send current shot to VQL"
                                      << "vorbelin" << false << "X1" << QStringList() << ordinary;
        // This branding adds three folders of its own after the ordinary two. The + binds tighter
        // than <<, so the joined list is one column.
        QTest::newRow("current shot, ryx") << "Send current shot to VQL"
                                           << "ryx" << false << "X1" << QStringList()
                                           << ordinary
                + QStringList { "X1/Original Einzel", "X1/Original 360", "X1/Freisteller Einzel" };
        // Only the current shot needs a product id: here the box appears and no folder is sent.
        QTest::newRow("current shot without product id")
            << "Send current shot to VQL"
            << "vorbelin" << false << QString()
            << QStringList { "Please fill in all required fields|\"Project\" and \"Product ID\" "
                             "mustn't be empty.\nAlso make sure you have a workspace directory "
                             "set." }
            << QStringList();
        // The whole-project action finds X1 on disk, so an empty field is no error. The expected
        // folders stand in alphabetical order because the test sorts them for this action.
        QTest::newRow("whole project without product id")
            << "Send all shots of selected project to VQL"
            << "vorbelin" << false << QString() << QStringList()
            << QStringList { "X1/Extracted from Background", "X1/Originals" };
        // The additional folders depend on the detail and video features; without those they are
        // not sent, although the files exist in all rows.
        QTest::newRow("current shot with details and video")
            << "Send current shot to VQL"
            << "vorbelin" << true << "X1" << QStringList()
            << ordinary + QStringList { "X1/Details", "X1/Extracted Details", "X1/Videos" };
    }

    void send_to_vasquill()
    {
        QFETCH(QString, action);
        QFETCH(QString, branding);
        QFETCH(bool, extras);
        QFETCH(QString, product);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, sent);
        // Only some of the ryx folders exist; the others are skipped with a warning.
        const QString project = workspace + "/Acme/";
        // The same tree is made for all rows, so it also holds folders that a given row must not
        // send, such as X1/Details without the detail feature.
        for (const char* file : { "X1/Originals/Acme-X1_front_01.jpg",
                 "X1/Extracted from Background/Acme-X1_front_01.png",
                 "X1/Original Einzel/Acme-X1_front_01.jpg", "X1/Original 360/Acme-X1_front_02.jpg",
                 "X1/Freisteller Einzel/Acme-X1_front_01.png", "X1/Details/Acme-X1_front_01.jpg",
                 "X1/Extracted Details/Acme-X1_front_01.png", "X1/Videos/Acme-X1_front_01.mp4" })
            QVERIFY(touch(project + file));

        {
            // What the whole-project walk is allowed to send.
            QSettings settings;
            settings_keys::send_originals_to_vql.set_value(settings, true);
            settings_keys::send_extracted_originals_to_vql.set_value(settings, true);
        }
        tool_test::own_sim vasquill;
        QVERIFY(vasquill.start("vasquill"));
        use_profile({ { "enable_detail_shot", extras }, { "enable_video_support", extras } },
            { { "branding_id", branding } });
        MainWindow window(nullptr, profile);
        // Leads the pipeline to the port of the simulated tool, which therefore has to be started
        // first.
        window.copier().set_tool_port_lookup(vasquill.lookup());
        // Together with the workspace, this name gives the folder "Acme" in which the files were
        // made above.
        window.copier().set_project_name("Acme");
        window.copier().set_label_name("front");
        auto* product_edit = access::edit_product_id(window)
            = new ov::lineedit(window.centralWidget());
        product_edit->setText(product);
        // The name panel's save buttons are pressed for the operator.
        auto* save_project = access::button_save_project(window)
            = new ov::button_dark(window.centralWidget());
        auto* save_label = access::button_save_label(window)
            = new ov::button_dark(window.centralWidget());
        // The spies must be in place before the action is triggered, since the clicks happen
        // inside it.
        QSignalSpy project_saved(save_project, &QAbstractButton::clicked);
        QSignalSpy label_saved(save_label, &QAbstractButton::clicked);

        QMenu* menu = open_with(window, "Ctrl+Shift+X");
        find_action(menu, action)->trigger();
        QCOMPARE(shown->shown, boxes);
        // One click in all rows, even in the one that ends with a box: the names are saved before
        // the required fields are judged.
        QCOMPARE(project_saved.size(), 1);
        // The argument of clicked is the checked state, which is false for a button that isn't
        // checkable.
        QCOMPARE(project_saved.first().first().toBool(), false);
        QCOMPARE(label_saved.size(), 1);
        QCOMPARE(window.copier().get_product_id(), product);

        QStringList folders;
        // The lambda is called on the spot and the macro evaluates it anew at each poll. It
        // rebuilds the list from the complete record, since the requests come in one by one.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                folders.clear();
                for (const tool_test::request& next : tool_test::requests(vasquill.record)) {
                    // Cuts off the project folder, so "<workspace>/Acme/X1/Originals" becomes
                    // "X1/Originals".
                    const QString source
                        = next.arguments.value("source_path").toString().mid(project.size());
                    if (!folders.contains(source))
                        folders << source;
                }
                // "At least" instead of "equal": an unexpected additional folder ends the wait
                // too, and the comparison after it then shows the difference.
                return folders.size() >= sent.size();
            }(),
            wait_ms);
        // The order of the whole-project walk is not part of the test; that of the current shot
        // is, so it stays as received.
        if (action.startsWith("Send all"))
            folders.sort();
        QCOMPARE(folders, sent);
    }

    // Both rows expect the same end state; only the flag at the start differs.
    void abort_guided_tour_data()
    {
        QTest::addColumn<bool>("detail_mode");
        QTest::newRow("no detail shot") << false;
        QTest::newRow("during a detail shot") << true;
    }

    // With the detail method "Don't process" the tool is never asked: the tour is always reset.
    void abort_guided_tour()
    {
        QFETCH(bool, detail_mode);
        MainWindow window(nullptr, profile);
        QVERIFY(access::tour(window));
        // Set directly through a reference to the window's flag, so no shot has to be taken.
        access::detail_mode_active(window) = detail_mode;
        access::abort_guided_tour(window);
        QVERIFY(shown->shown.isEmpty());
        // The flag must be cleared in both rows, and the check before this one makes sure that the
        // operator was asked nothing.
        QCOMPARE(access::detail_mode_active(window), false);
    }
};

// Supplies main() with the QApplication that the widgets need. The .moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_main_window_menus)
#include "tst_main_window_menus.moc"
