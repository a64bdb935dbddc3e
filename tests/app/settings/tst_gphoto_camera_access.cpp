// The settings dialog's camera access over the real camera manager and libgphoto2's virtual
// camera: silent scans awaited up to their bound, the cameras' identities, the overlay editor of
// the live-view windows behind the camera selector, and the camera roles of the dialog.

#include "fake_cameras.h"
#include "fake_lights.h"

#include "settings/camera_selector.h"
#include "settings/dialog_settings.h"
#include "settings/gphoto_camera_access.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/liveview/liveview_display_overlay_item.h"
#include "cameras/liveview/liveview_overlay_configurator.h"
#include "config/application_config.h"
#include "hardware/hardware_interface.h"
#include "ov/application/desktop_appearance.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/input_dialog.h"
#include "ov/widgets/message_box.h"

#include "support/event_wait.h"
#include "tessaline_resources.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using gphoto::liveview_display_overlay_item;
using settings_test::fake_cameras;

namespace {

const QString virtual_model = QStringLiteral("USB PTP Class Camera");

// The bound of a silent scan where what the scan lists is checked: as long as the test may run,
// however long a busy machine takes to list and open the virtual camera. The program's own bound
// of 10 s is a time for an operator's USB bus; the_wait_ends_at_its_bound checks that it holds.
const int listing_scan_bound_ms = test_support::event_wait_ms();

gphoto::cam_id virtual_camera(const QString& port = QStringLiteral("usb:001,001"))
{
    return { virtual_model, port };
}

// What autodetection reports, read when a pass begins; a closed gate holds the pass after it has
// read the list, until the test opens it.
class gated_detector {
public:
    gphoto::gphoto::detector detector()
    {
        return [this] {
            std::unique_lock<std::mutex> lock(mutex);
            const QList<gphoto::cam_id> seen = list;
            ++calls;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            return seen;
        };
    }
    void set(const QList<gphoto::cam_id>& cameras)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list = cameras;
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    int call_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    bool wait_for_calls(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(test_support::event_wait_ms()),
            [this, n] { return calls >= n; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    QList<gphoto::cam_id> list;
    bool open = true;
    int calls = 0;
};

// The real camera manager's cameras followed by cameras of the test's own.
class mixed_cameras : public camera_access {
public:
    mixed_cameras(camera_access& real_, QList<camera_identity> extra_)
        : real(real_)
        , extra(std::move(extra_))
    {
    }
    bool autodetect_active() const override { return real.autodetect_active(); }
    void scan_silently() override { real.scan_silently(); }
    QList<camera_identity> cameras() const override { return real.cameras() + extra; }
    std::unique_ptr<overlay_list_editor> create_overlay_editor(QWidget* parent) override
    {
        return real.create_overlay_editor(parent);
    }

private:
    camera_access& real;
    QList<camera_identity> extra;
};

application_config& camera_profile()
{
    application_config& config = *application_config::instance();
    config = application_config();
    config.preset_type_id = 'Y';
    config.branding_id = QStringLiteral("ov_photobox");
    config.enable_single_shot = config.enable_360deg_shot = true;
    config.enable_detail_shot = config.enable_detail_cam2 = true;
    config.enable_gphoto_support = config.enable_video_support = true;
    config.appdata_location = settings_keys::profile::appdata_user;
    return config;
}

void click_select(camera_selector* selector)
{
    for (QPushButton* button : selector->findChildren<QPushButton*>()) {
        if (button->toolTip() == QLatin1String("Select camera."))
            button->click();
    }
}

// Runs `act` on the modal dialog of type T once it is open.
template <typename T> void when_modal(std::function<void(T*)> act)
{
    QTimer::singleShot(0, [act] {
        if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
            act(dialog);
        else
            when_modal<T>(act);
    });
}

} // namespace

class tst_gphoto_camera_access : public QObject {
    Q_OBJECT

    std::unique_ptr<gphoto::gphoto> manager;
    gated_detector detected;
    QStringList boxes; // "title|text"
    QStringList offered;
    QString answer; // the item the operator picks; empty cancels

    gphoto::camera_ptr open_camera(const gphoto::cam_id& id) const
    {
        return manager->get_camera(id);
    }

private slots:
    void initTestCase()
    {
        tessaline_init_resources();
        liveview_display_overlay_item::register_meta_type();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + QLatin1Char('|') + box.text();
            return int(QMessageBox::Ok);
        });
        ov::input_dialog::set_test_responder([this](QInputDialog& dialog) {
            offered = dialog.comboBoxItems();
            if (answer.isEmpty())
                return int(QDialog::Rejected);
            dialog.setTextValue(answer);
            return int(QDialog::Accepted);
        });
        // The virtual camera reads its pictures from ./vcamera and needs one in DCIM/<folder>.
        const QString folder
            = QDir::current().absoluteFilePath(QStringLiteral("vcamera/DCIM/100GPVC"));
        QVERIFY(QDir().mkpath(folder));
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(folder + QStringLiteral("/GPVC0001.JPG"), "JPG"));
    }

    void init()
    {
        QSettings().clear();
        boxes.clear();
        offered.clear();
        answer.clear();
        detected.release();
        detected.set({});
        manager = std::make_unique<gphoto::gphoto>();
        manager->set_detector(detected.detector());
    }

    void cleanup()
    {
        // A pass held at the gate would keep the manager from ending.
        detected.release();
        manager.reset();
    }

    void a_silent_scan_lists_the_open_cameras()
    {
        gphoto_camera_access access(manager.get(), listing_scan_bound_ms);
        QSignalSpy added(manager.get(), &gphoto::gphoto::camera_added);
        QSignalSpy removed(manager.get(), &gphoto::gphoto::camera_removed);
        QVERIFY(!access.autodetect_active());
        QVERIFY(access.cameras().isEmpty());

        detected.set({ virtual_camera() });
        access.scan_silently();
        QVERIFY(!access.last_scan_timed_out());
        const QList<camera_identity> listed = access.cameras();
        QCOMPARE(listed.size(), 1);
        const gphoto::camera_ptr cam = open_camera(virtual_camera());
        QVERIFY(cam);
        // The virtual camera's device information names its maker "GP" and its model "VC".
        QCOMPARE(listed[0].manufacturer, QStringLiteral("GP"));
        QCOMPARE(listed[0].model, QStringLiteral("VC"));
        QCOMPARE(listed[0].manufacturer, cam->get_manufacturer_name());
        QCOMPARE(listed[0].model, cam->get_camera_model());
        QCOMPARE(listed[0].serial, cam->get_serial());
        QCOMPARE(listed[0].description, cam->format_description(true));
        QVERIFY(listed[0].description.startsWith(QStringLiteral("GP VC")));

        // A camera gone at the next scan is no longer offered; silent scans announce nothing.
        detected.set({});
        access.scan_silently();
        QVERIFY(access.cameras().isEmpty());
        QCOMPARE(added.count(), 0);
        QCOMPARE(removed.count(), 0);
    }

    // A pass that was already running when the operator asked saw the bus before the request;
    // the answer waits for the pass after it.
    void a_request_during_a_scan_waits_for_the_next_pass()
    {
        gphoto_camera_access access(manager.get(), listing_scan_bound_ms);
        detected.close();
        const int calls_before = detected.call_count();
        manager->scan_for_cameras(gphoto::gphoto::silent);
        QVERIFY(detected.wait_for_calls(calls_before + 1)); // that pass has read an empty bus
        QVERIFY(manager->scan_running());
        detected.set({ virtual_camera() });
        QTimer::singleShot(0, [this] { detected.release(); });
        access.scan_silently();
        QVERIFY(!access.last_scan_timed_out());
        QCOMPARE(access.cameras().size(), 1);
        QVERIFY(!manager->scan_running());
    }

    // A scan that hangs holds the dialog no longer than the bound; its result arrives later.
    void the_wait_ends_at_its_bound()
    {
        gphoto_camera_access access(manager.get(), 200);
        detected.set({ virtual_camera() });
        detected.close();
        access.scan_silently();
        QVERIFY(access.last_scan_timed_out());
        QVERIFY(access.cameras().isEmpty());
        QVERIFY(manager->scan_running());

        QSignalSpy finished(manager.get(), &gphoto::gphoto::scan_finished);
        detected.release();
        QVERIFY(finished.wait(test_support::event_wait_ms()));
        QCOMPARE(access.cameras().size(), 1);
    }

    void autodetect_follows_the_manager()
    {
        gphoto_camera_access access(manager.get());
        QSignalSpy finished(manager.get(), &gphoto::gphoto::scan_finished);
        manager->start_camera_autodetect();
        QVERIFY(access.autodetect_active());
        QVERIFY(finished.wait(test_support::event_wait_ms()));
        manager->stop_camera_autodetect();
        QVERIFY(!access.autodetect_active());

        gphoto_camera_access without_manager(nullptr);
        QVERIFY(!without_manager.autodetect_active());
        without_manager.scan_silently();
        QVERIFY(without_manager.cameras().isEmpty());
    }

    // The selector's overlay button opens the live-view overlay editor; the role's list changes
    // only when the operator keeps the edits.
    void overlay_editor_keeps_or_discards_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::addColumn<int>("stored_rows");
        QTest::newRow("Ok") << "ok" << 2;
        QTest::newRow("window closed") << "close" << 2;
        QTest::newRow("Cancel") << "cancel" << 1;
        QTest::newRow("Escape") << "escape" << 1;
    }
    void overlay_editor_keeps_or_discards()
    {
        QFETCH(QString, finish);
        QFETCH(int, stored_rows);
        const settings_keys::camera_keys& keys = settings_keys::camera_360;
        QSettings settings;
        keys.liveview_window_overlays.set_value(settings,
            QVariantList { QVariant::fromValue(
                liveview_display_overlay_item::make_horizontal_line(33, Qt::red)) });
        gphoto_camera_access access(manager.get());
        camera_selector selector(
            QStringLiteral("Camera 360"), keys, 256, &settings, &access, nullptr);
        QPushButton* configure = nullptr;
        for (QPushButton* button : selector.findChildren<QPushButton*>()) {
            if (button->toolTip().isEmpty())
                configure = button;
        }
        QVERIFY(configure);

        int rows_shown = -1;
        when_modal<gphoto::liveview_overlay_configurator>(
            [&](gphoto::liveview_overlay_configurator* editor) {
                rows_shown = editor->save().toList().size();
                editor->add_button->click();
                if (finish == QLatin1String("ok"))
                    editor->ok_button->click();
                else if (finish == QLatin1String("close"))
                    editor->close();
                else if (finish == QLatin1String("cancel"))
                    editor->cancel_button->click();
                else
                    QTest::keyClick(editor, Qt::Key_Escape);
            });
        configure->click();
        QCOMPARE(rows_shown, 1);
        const QVariantList stored = keys.liveview_window_overlays.value(settings).toList();
        QCOMPARE(stored.size(), stored_rows);
        QVERIFY(stored[0].canConvert<liveview_display_overlay_item>());
        const liveview_display_overlay_item first
            = stored[0].value<liveview_display_overlay_item>();
        QCOMPARE(first.overlay_type, liveview_display_overlay_item::line);
        QCOMPARE(first.x, 33.0f);
        QCOMPARE(first.color, QColor(Qt::red));
        // The editor is gone with the click.
        QVERIFY(selector.findChildren<gphoto::liveview_overlay_configurator*>().isEmpty());
    }

    // The dialog on the camera manager itself. libgphoto2 gives a second virtual camera on a
    // second port, but with the same maker, model and serial: to the camera roles the two are
    // one camera, listed twice. The dialog's scans are awaited as long as a busy machine takes
    // to list and open both cameras.
    void dialog_on_the_manager_sees_two_virtual_cameras_as_one()
    {
        camera_profile();
        const gphoto::cam_id first = virtual_camera(QStringLiteral("usb:001,001"));
        const gphoto::cam_id second = virtual_camera(QStringLiteral("usb:001,002"));
        detected.set({ first, second });
        hardware_interface hardware { QString(), QString() };
        gphoto_camera_access access(manager.get(), listing_scan_bound_ms);
        dialog_settings dialog(&hardware, nullptr, &access, nullptr);
        auto* selector_360
            = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_360"));
        auto* details
            = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_details"));
        auto* video = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_video"));
        QVERIFY(selector_360 && details && video);

        click_select(selector_360);
        QVERIFY(!access.last_scan_timed_out());
        QCOMPARE(manager->get_cameras().size(), 2);
        const gphoto::camera_ptr cam_a = open_camera(first);
        const gphoto::camera_ptr cam_b = open_camera(second);
        QVERIFY(cam_a && cam_b);
        QCOMPARE(cam_a->format_description(true), cam_b->format_description(true));
        const QString text = cam_a->format_description(true);
        QCOMPARE(offered, QStringList({ text, text }));
        QVERIFY(!QSettings().contains(QStringLiteral("camera/360/manufacturer")));

        answer = text;
        click_select(selector_360);
        QCOMPARE(QSettings().value("camera/360/manufacturer").toString(), QStringLiteral("GP"));
        QCOMPARE(QSettings().value("camera/360/model").toString(), QStringLiteral("VC"));
        QCOMPARE(QSettings().value("camera/360/serial").toString(), cam_a->get_serial());

        offered.clear();
        click_select(details);
        QVERIFY(offered.isEmpty());
        QCOMPARE(boxes,
            QStringList({ QStringLiteral("No camreas found|No cameras were found on your system. "
                                         "Please make sure they are connected, turned on and "
                                         "drivers installed.") }));
        QVERIFY(!QSettings().contains(QStringLiteral("camera/details/manufacturer")));
        answer.clear();
        click_select(video);
        QCOMPARE(offered, QStringList({ text, text }));
    }

    // Without a camera manager (a literal null picks neither form) every role finds none.
    void dialog_without_cameras_finds_none_data()
    {
        QTest::addColumn<bool>("null_manager");
        QTest::newRow("null") << false;
        QTest::newRow("null camera manager") << true;
    }
    void dialog_without_cameras_finds_none()
    {
        QFETCH(bool, null_manager);
        camera_profile();
        hardware_interface hardware { QString(), QString() };
        std::unique_ptr<dialog_settings> dialog = null_manager
            ? std::make_unique<dialog_settings>(
                &hardware, nullptr, static_cast<gphoto::gphoto*>(nullptr), nullptr)
            : std::make_unique<dialog_settings>(&hardware, nullptr, nullptr, nullptr);
        auto* details
            = dialog->findChild<camera_selector*>(QStringLiteral("camera_selector_details"));
        QVERIFY(details);
        click_select(details);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("No camreas found|")));
        QVERIFY(offered.isEmpty());
    }

    // The virtual camera and a second camera of another maker: a camera one role holds is
    // offered to no other role, but to video.
    void roles_exclude_each_other_with_the_virtual_camera()
    {
        camera_profile();
        detected.set({ virtual_camera() });
        gphoto_camera_access real(manager.get(), listing_scan_bound_ms);
        const camera_identity other = fake_cameras::camera("Canon Inc.", "EOS R5", "C7");
        mixed_cameras cameras(real, { other });
        hardware_interface hardware { QString(), QString() };
        dialog_settings dialog(&hardware, nullptr, &cameras, nullptr);
        auto* selector_360
            = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_360"));
        auto* details
            = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_details"));
        auto* details2
            = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_details2"));
        auto* video = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_video"));
        QVERIFY(selector_360 && details && details2 && video);

        click_select(selector_360);
        const gphoto::camera_ptr vcam = open_camera(virtual_camera());
        QVERIFY(vcam);
        const QString virtual_text = vcam->format_description(true);
        QCOMPARE(offered, QStringList({ virtual_text, other.description }));

        answer = virtual_text;
        click_select(selector_360);
        QCOMPARE(QSettings().value("camera/360/manufacturer").toString(), QStringLiteral("GP"));

        answer.clear();
        click_select(details);
        QCOMPARE(offered, QStringList({ other.description }));
        click_select(details2);
        QCOMPARE(offered, QStringList({ other.description }));
        click_select(video);
        QCOMPARE(offered, QStringList({ virtual_text, other.description }));

        answer = other.description;
        click_select(details);
        QCOMPARE(QSettings().value("camera/details/serial").toString(), QStringLiteral("C7"));
        QVERIFY(boxes.isEmpty());
        offered.clear();
        click_select(details2);
        QVERIFY(offered.isEmpty());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("No camreas found|")));
        QVERIFY(!QSettings().contains(QStringLiteral("camera/details2/manufacturer")));

        // Cleared, the virtual camera is free for details2.
        for (QPushButton* button : selector_360->findChildren<QPushButton*>()) {
            if (button->toolTip() == QLatin1String("Clear selected camera."))
                button->click();
        }
        answer = virtual_text;
        click_select(details2);
        QCOMPARE(offered, QStringList({ virtual_text }));
        QCOMPARE(QSettings().value("camera/details2/model").toString(), QStringLiteral("VC"));
    }

    // Not a check: with TESSALINE_SCREENSHOT_DIR set (under xvfb-run with the xcb platform) it
    // writes the dialog's camera sections with the virtual camera chosen for the 360 role, and
    // the overlay editor, for the documentation.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TESSALINE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("TESSALINE_SCREENSHOT_DIR not set");
        // The program's colours.
        const QPalette previous = QApplication::palette();
        ov::apply_desktop_appearance();
        camera_profile();
        detected.set({ virtual_camera() });
        QSettings().setValue("camera/360/liveview_mode", 1);
        QSettings().setValue("camera/details/mode", 1);
        hardware_interface hardware { QString(), QString() };
        hardware.light_controller = std::make_unique<settings_test::fake_light_controller>();
        dialog_settings dialog(&hardware, nullptr, manager.get(), nullptr);
        auto* selector_360
            = dialog.findChild<camera_selector*>(QStringLiteral("camera_selector_360"));
        QVERIFY(selector_360);
        click_select(selector_360); // cancelled: lists the camera
        QCOMPARE(offered.size(), 1);
        answer = offered.first();
        click_select(selector_360);
        dialog.resize(720, 900);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_support::event_wait_ms()));
        QCoreApplication::processEvents();
        QWidget* page = selector_360->parentWidget();
        auto* last = dialog.findChild<QWidget*>(QStringLiteral("edit_video_turn_count"));
        QVERIFY(last);
        const int top = std::max(0, selector_360->geometry().top() - 10);
        const int bottom = last->mapTo(page, QPoint(0, last->height())).y() + 10;
        QVERIFY(page->grab(QRect(0, top, page->width(), bottom - top))
                    .save(folder + QStringLiteral("/settings_dialog_cameras.png")));

        gphoto::liveview_overlay_configurator editor;
        editor.populate(QVariantList {
            QVariant::fromValue(
                liveview_display_overlay_item::make_horizontal_line(33.3f, Qt::red)),
            QVariant::fromValue(liveview_display_overlay_item::make_crosshair(25, 75, Qt::green)),
            QVariant::fromValue(liveview_display_overlay_item::make_image_overlay(
                QStringLiteral("/Volumes/Studio/guides/car_front.png"), 60)) });
        editor.resize(450, 420);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, test_support::event_wait_ms()));
        QCoreApplication::processEvents();
        QVERIFY(editor.grab().save(folder + QStringLiteral("/liveview_overlay_editor.png")));
        QApplication::setPalette(previous);
    }
};

QTEST_MAIN(tst_gphoto_camera_access)
#include "tst_gphoto_camera_access.moc"
