// The Extra Functions and Debug Functions menus, opened at the mouse pointer from every window
// of the program, and the answer to the guided tour's Abort button.
#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto_exception.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/brandmoor/turntable_carousel.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "pipeline/ui/guided_tour.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>

namespace {

namespace keys = settings_keys;

// Builds two popup menus once, each opened by its own application-wide shortcut, and carries out
// their actions. Which entries exist is decided from the configuration at setup, but turntable and
// cameras are looked up when an entry is triggered, because they may be absent or replaced by
// then. Sending shots first makes sure that Vasquill is present and the names are accepted.
// Aborting the tour likewise asks the background removal tool before it changes anything.
constexpr unsigned modbus_delays_ms[] = { 0, 50, 100, 150, 200 };

// Menus serve every window of the program, a live-view window in front included.
template <typename Handler>
void add_application_shortcut(QWidget* window, const char* keys, Handler handler)
{
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
    shortcut->setContext(Qt::ApplicationShortcut);
    // The window is the context object, so the connection ends with it and the handler cannot run
    // on a destroyed window.
    QObject::connect(shortcut, &QShortcut::activated, window, handler);
}

} // namespace

// popup() returns at once, unlike exec(), so the menu has to outlive this call; both callers pass
// one owned by the window.
void MainWindow::popup_at_cursor(QMenu* menu)
{
    const int number = QApplication::desktop()->screenNumber(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // value() falls back to the primary screen when the number is outside the list, where at()
    // would fail.
    QScreen* screen = screens.value(number, QGuiApplication::primaryScreen());
    menu->popup(QCursor::pos(screen));
}

void MainWindow::setup_advanced_functions_menu()
{
    auto* menu = new QMenu(this);
    menu->addSection(tr("Extra Functions"));
    menu->addAction(
        tr("Send current shot to VQL"), this, [this] { send_current_shot_to_vasquill(false); });
    menu->addAction(tr("Send all shots of selected project to VQL"), this,
        [this] { send_current_shot_to_vasquill(true); });
    menu->addAction(tr("Open application log"), &log_, &ov::application_log::open_log_window);
    // The captured pointer stays valid because the menu is a child of the window that also owns
    // the shortcut.
    add_application_shortcut(this, "Ctrl+Shift+X", [this, menu] { popup_at_cursor(menu); });
}

// Sends either the whole project or the folders of the current shot. Both checks come before the
// first transfer, so a refusal leaves nothing half sent.
void MainWindow::send_current_shot_to_vasquill(bool all_shots_of_project)
{
    if (!copier_.vasquill_present()) {
        ov::message_box::critical(this, tr("Can't communicate with Vasquill"),
            tr("Communication with Vasquill failed.\nPlease check if it's running and try again."),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (!store_and_check_names(all_shots_of_project))
        return;

    const std::shared_ptr<application_config> config = application_config::instance();
    // A whole project goes out as its root folder in a single call, so the configuration tests
    // below apply to a single shot only.
    if (all_shots_of_project) {
        copier_.send_all_to_vasquill(copier_.get_path(path_type::project_root));
        return;
    }
    if (!config->details_only) {
        copier_.send_to_vasquill(path_type::originals, QString());
        copier_.send_to_vasquill(path_type::extracted, QString());
        // This branding has three more subfolders in each of the two places. With details and
        // video enabled too, a shot then makes 2 + 6 + 2 + 1 = 11 calls, against 5 without the
        // branding. The names are fixed text and not translated, so the interface language does
        // not change them.
        if (config->branding_id == keys::profile::branding_ryx) {
            for (const char* folder : { "Original Einzel", "Original Doppel", "Original 360" })
                copier_.send_to_vasquill(path_type::originals, QString::fromLatin1(folder));
            for (const char* folder :
                { "Freisteller Einzel", "Freisteller Doppel", "Freisteller 360" })
                copier_.send_to_vasquill(path_type::extracted, QString::fromLatin1(folder));
        }
    }
    // Not tied to details_only, so a details-only setup still sends these two folders.
    if (config->enable_detail_shot) {
        copier_.send_to_vasquill(path_type::details, QString());
        copier_.send_to_vasquill(path_type::extracted_details, QString());
    }
    if (config->enable_video_support)
        copier_.send_to_vasquill(path_type::videos, QString());
}

void MainWindow::setup_debug_functions_menu()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    auto* menu = new QMenu(this);
    menu->addSection(tr("Debug Functions"));

    if (!config->details_only) {
        QMenu* turntable = menu->addMenu(tr("Turntable"));
        for (const float degrees : { 450.0f, -450.0f }) {
            const QString caption = degrees > 0 ? tr("Rotate by 1.5 turns (450 deg)")
                                                : tr("Rotate by -1.5 turns (-450 deg)");
            turntable->addAction(caption, this, [this, degrees] {
                // Without hardware or turntable the entry stays in the menu and does nothing.
                if (turntable_interface* table = hardware_ ? hardware_->turntable.get() : nullptr)
                    table->rotate_by(degrees, 1, table->get_default_axis());
            });
        }
    }

    if (config->enable_gphoto_support) {
        QMenu* cameras = menu->addMenu(tr("Camera"));
        // Takes the address of the role's pointer, not the camera itself, so an entry made while
        // no camera is assigned works as soon as the role gets one. The inner lambdas copy role
        // and role_keys, since this lambda's arguments are gone when an entry is triggered.
        const auto add_camera_actions
            = [this, cameras](gphoto::camera_ptr* role, const QString& information,
                  const QString& live_view, const keys::camera_keys* role_keys) {
                  cameras->addAction(information, this, [this, role] {
                      if (!*role)
                          return;
                      // A camera that fails to answer mid-dump leaves its part of the dump in the
                      // log.
                      try {
                          // The exception has to be caught inside the slot, because Qt does not
                          // support exceptions passing through its event loop.
                          gphoto_.get_config(**role);
                      } catch (const gphoto::gphoto_exception& e) {
                          qWarning("MainWindow: camera configuration dump failed: %s", e.what());
                      }
                  });
                  cameras->addAction(live_view, this, [this, role, role_keys] {
                      if (!*role)
                          return;
                      // Opened at the time of the click, so a live-view mode changed in the
                      // settings dialog applies without rebuilding the menu.
                      const QSettings settings;
                      (*role)->toggle_live_view(!(*role)->liveview_is_active(),
                          role_keys->liveview_mode.value(settings).toUInt());
                  });
              };
        if (!config->details_only) {
            add_camera_actions(&camera_360_, tr("Get 360° camera information"),
                tr("Toggle 360° camera live-view"), &keys::camera_360);
            cameras->addAction(tr("Toggle camera presence updates"), this, [this] {
                if (gphoto_.camera_autodetect_active())
                    gphoto_.stop_camera_autodetect();
                else
                    gphoto_.start_camera_autodetect();
            });
        }
        if (config->enable_detail_shot) {
            // Without a 360° camera the detail cameras are the only numbered ones, so the captions
            // simply say 1st and 2nd.
            const bool only = config->details_only;
            add_camera_actions(&camera_details_,
                only ? tr("Get 1st camera information") : tr("Get 1st details camera information"),
                only ? tr("Toggle 1st camera live-view")
                     : tr("Toggle 1st details camera live-view"),
                &keys::camera_details);
            // Nested in the detail branch: a second detail camera gets entries only if detail
            // shots are enabled as well.
            if (config->enable_detail_cam2) {
                add_camera_actions(&camera_details2_,
                    only ? tr("Get 2nd camera information")
                         : tr("Get 2nd details camera information"),
                    only ? tr("Toggle 2nd camera live-view")
                         : tr("Toggle 2nd details camera live-view"),
                    &keys::camera_details2);
            }
        }
        if (config->enable_video_support) {
            cameras->addAction(tr("Toggle video camera recording"), this, [this] {
                // Checked at the click, as the video camera may be missing although video support
                // is configured.
                if (!camera_video_)
                    return;
                if (camera_video_->video_mode_is_on())
                    camera_video_->stop_video_mode();
                else
                    camera_video_->start_video_mode();
            });
        }
    }

    if (config->turntable_driver == QLatin1String("brandmoor")) {
        QMenu* brandmoor = menu->addMenu(QStringLiteral("Brandmoor"));
        // Looks the table up anew at each use. qobject_cast gives null both for a missing
        // turntable and for one of another class, so one test in the callers covers both. It
        // captures only the window and is copied into the actions, so it outlives this method.
        const auto carousel = [this] {
            return qobject_cast<turntable_carousel*>(
                hardware_ ? hardware_->turntable.get() : nullptr);
        };
        brandmoor->addAction(tr("Toggle Modbus coil debugging"), this, [carousel] {
            if (turntable_carousel* table = carousel()) {
                const bool on = !table->is_debugging_coil_state();
                qDebug("Setting Modbus coil debugging to %d", on ? 1 : 0);
                table->enable_coil_state_debugging(on);
            }
        });
        brandmoor->addSection(tr("Modbus delay"));
        auto* group = new QActionGroup(this);
        // Exclusive, so choosing 100 ms takes the mark off the previous entry.
        group->setExclusive(true);
        for (const unsigned delay : modbus_delays_ms) {
            QAction* action = brandmoor->addAction(tr("Modbus delay: %1 ms").arg(delay));
            action->setCheckable(true);
            // The driver starts without extra delay.
            action->setChecked(delay == 0);
            group->addAction(action);
            // triggered comes from a user's choice and not from setChecked, so building the menu
            // sends no delay to the driver. Each lambda holds its own copy of delay.
            connect(action, &QAction::triggered, this, [carousel, delay] {
                if (turntable_carousel* table = carousel()) {
                    qDebug("Setting Modbus delay to %d ms", int(delay));
                    table->set_debug_delay(delay);
                }
            });
        }
    }

    add_application_shortcut(this, "Ctrl+Shift+C", [this, menu] { popup_at_cursor(menu); });
}

// The tool is asked first, and only if detail images have their background removed. If it refuses,
// the method returns with the tour and the detail mode untouched, so the user can simply try
// again.
void MainWindow::abort_guided_tour()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const QSettings settings;
    if (!config->disable_background_removal_support
        && keys::removes_background(keys::postprocessing_method_detail.value(settings).toInt())
        && !background_removal_tool_lets(tr("Can't abort guided tour"),
            tr("Can't abort guided tour: %1 is busy processing images.\nPlease wait for %1 to "
               "finish and try again.")
                .arg(copier_.get_background_removal_tool_name())))
        return;
    if (tour_)
        tour_->reset();
    // A tour can be aborted outside detail mode, and then the action panel is left as it is.
    // stop_detail_shot clears the flag, so the test has to come before it.
    if (detail_mode_active_) {
        stop_detail_shot();
        enable_action_panel(false);
    }
}
