/*
 * Gives tests a way to read, set and call private parts of MainWindow through static functions
 * that take the window as their first argument. The functions keep no state, so whatever a test
 * changes through them stays in the window. Those that return a reference hand out the live
 * member, and those that return a value hand out a copy. State held by the shot controller takes a
 * second hop: the window's shot_ is passed on to shot_controller_test_access. The functions that
 * run a window method call it directly, with no click, signal or timer in between.
 */
#pragma once

// Tests reach the main window's private members through this one friend instead of accessors
// the program itself would never use. Add a static accessor per member a test needs.
#include "app/shooting/shot_controller_test_access.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tool_wait_notice.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"

// C++ friendship is neither inherited nor transitive: being a friend of MainWindow opens shot_
// itself but not the private members of the object behind it. That is why the shot accessors below
// go through a second helper.
struct main_window_test_access {
    // The shot's state lives in the window's shot controller.
    using shot = shot_controller_test_access;

    // Types the project and product id (or dealer id and VIN) into the name panel, as the operator
    // does: a shot takes them from there, not from the workspace pipeline.
    static void fill_name_panel(MainWindow& w, const QString& project, const QString& product)
    {
        // The widget may be null, in which case only its text is skipped; the copier still gets
        // the name further down.
        if (w.combo_project_)
            w.combo_project_->setEditText(project);
        if (w.edit_product_id_)
            w.edit_product_id_->setText(product);
        // The copier is set last and without a condition, so it ends up with these values even if
        // a widget is missing or a handler run by the edits above wrote something else. The
        // product id goes in through set_project_id.
        w.copier_.set_project_name(project);
        w.copier_.set_project_id(product);
    }
    // Fills project and product through the shorter overload first, then adds the label.
    static void fill_name_panel(
        MainWindow& w, const QString& project, const QString& product, const QString& label)
    {
        fill_name_panel(w, project, product);
        // An empty label leaves the combo box text alone, while the copier's label name is still
        // set to empty. With "A" in the box and an empty label passed, the box keeps "A" and the
        // copier is given "".
        if (w.combo_label_ && !label.isEmpty())
            w.combo_label_->setEditText(label);
        w.copier_.set_label_name(label);
    }
    // Returned by reference, so a test can set the flag beforehand as well as read it afterwards.
    static bool& names_taken_since_start(MainWindow& w) { return w.names_taken_since_start_; }

    // Post-processing panel, web spin, completion and finalisation
    using mode = MainWindow::postprocess_panel_mode;
    // The pointer comes back by value: a test can work on the button but cannot make the window
    // point to another one.
    static ov::button_dark* button_start_360korvelle(MainWindow& w)
    {
        return w.button_start_360korvelle_;
    }
    static ov::clickable_label* label_open_html_folder(MainWindow& w)
    {
        return w.label_open_html_folder_;
    }
    // A reference to the pointer itself, so assigning to it changes which button the window uses,
    // or leaves it with none.
    static ov::button_dark*& button_cancel(MainWindow& w) { return w.button_cancel_; }
    static ov::button_dark* button_finalize(MainWindow& w) { return w.button_finalize_; }
    static tool_wait_notice* wait_notice(MainWindow& w) { return w.tool_wait_notice_; }
    static int& last_brush_preset_id(MainWindow& w) { return w.last_brush_preset_id_; }
    // This flag and the four below live in the shot controller. They come back as references, so a
    // test can put the window into a given state without running a shot.
    static bool& auto_kv_triggered(MainWindow& w) { return shot::auto_kv_triggered(w.shot_); }
    static bool& dm_fk_action_pending(MainWindow& w) { return shot::dm_fk_action_pending(w.shot_); }
    static bool& part_360_complete(MainWindow& w) { return shot::part_360_complete(w.shot_); }
    static bool& part_detail_complete(MainWindow& w) { return shot::part_detail_complete(w.shot_); }
    static bool& part_interior_complete(MainWindow& w)
    {
        return shot::part_interior_complete(w.shot_);
    }
    static shot_controller& shot_controller_of(MainWindow& w) { return w.shot_; }
    // Reading uses the controller's own method and gives a copy; a change has to go through
    // set_current_shot_type.
    static shot_type current_shot_type(MainWindow& w) { return w.shot_.current_shot_type(); }
    static void set_current_shot_type(MainWindow& w, shot_type type)
    {
        shot::set_current_shot_type(w.shot_, type);
    }
    static void set_postprocess_panel_mode(MainWindow& w, mode m)
    {
        w.set_postprocess_panel_mode(m);
    }
    // The window's bool result is passed back, so a test can check it. The spelling follows the
    // window's method.
    static bool set_automaitc_mode(MainWindow& w, bool on) { return w.set_automaitc_mode(on); }
    static void dm_fk_action_done(MainWindow& w) { w.dm_fk_action_done(); }
    static void enable_postprocess_panel(MainWindow& w) { w.enable_postprocess_panel(); }
    static void check_auto_kv_trigger(MainWindow& w) { w.check_auto_kv_trigger(); }
    static void set_finalize_waiting_for(MainWindow& w, const QString& what)
    {
        w.set_finalize_waiting_for(what);
    }
    static void run_finalize(MainWindow& w) { w.run_finalize(); }
    static void reset_completion_indicators(MainWindow& w) { w.reset_completion_indicators(); }
    static bool auto_clean_folder_removable(MainWindow& w, const QString& path)
    {
        return w.auto_clean_folder_removable(path);
    }
    static bool remove_auto_clean_folder(MainWindow& w, int id, const QString& path)
    {
        return w.remove_auto_clean_folder(id, path);
    }
    static void connect_restored_packages(MainWindow& w) { w.connect_restored_packages(); }
    // Construction and lifetime
    static gphoto::gphoto& gphoto(MainWindow& w) { return w.gphoto_; }
    // Camera command sequence, camera roles, detail shots and interior panoramas
    using command = MainWindow::command;
    using command_id = MainWindow::command_id;
    using trigger_button = MainWindow::trigger_button;

    // This is the live list, so a test may add or remove commands. References to its elements go
    // stale once the list changes; copy an entry before stepping the sequence if it is to be
    // compared later.
    static QList<command>& cam_commands(MainWindow& w) { return w.cam_commands_; }
    // May be empty, so check has_value() before dereferencing; assigning std::nullopt clears the
    // window's own member.
    static std::optional<command>& cam_current_command(MainWindow& w)
    {
        return w.cam_current_command_;
    }
    static int cam_command_limit(MainWindow& w) { return w.cam_command_limit_; }
    // A QTimer cannot be copied, hence the reference. Stop it here when only direct calls to
    // cam_sequence_timer_timeout should advance the sequence.
    static QTimer& cam_sequence_timer(MainWindow& w) { return w.cam_sequence_timer_; }
    // Replaces the window's time source. Anything the callable captures by reference must live as
    // long as the window may call it. A lambda that returns a captured QDateTime lets a test add 5
    // seconds to it and have the window's next reading be 5 seconds later, with no real waiting.
    static void set_cam_clock(MainWindow& w, std::function<QDateTime()> clock)
    {
        w.cam_clock_ = std::move(clock);
    }
    static void cam_sequence_build_and_start(MainWindow& w, gphoto::camera_ptr cam, int first_scene,
        int second_scene, const ov::settings_key::entry& brush_key)
    {
        w.cam_sequence_build_and_start(std::move(cam), first_scene, second_scene, brush_key);
    }
    // Runs the handler once per call, whether or not the timer is active and without needing the
    // event loop.
    static void cam_sequence_timer_timeout(MainWindow& w) { w.cam_sequence_timer_timeout(); }
    static void cam_sequence_abort(MainWindow& w) { w.cam_sequence_abort(); }
    static void set_light_test_mode(MainWindow& w, bool on) { w.set_light_test_mode(on); }
    // The window owns the scenes through unique_ptr, so erasing or resetting an element destroys
    // the scene. The vector cannot be copied; callers have to bind it with auto&.
    static std::vector<std::unique_ptr<light_scene>>& light_scenes(MainWindow& w)
    {
        return w.light_scenes_;
    }

    // The same object that gphoto() returns, under a second name.
    static gphoto::gphoto& camera_manager(MainWindow& w) { return w.gphoto_; }

    // Construction and lifetime
    static void assign_cameras(MainWindow& w) { w.assign_cameras(); }
    static void start_camera_autoscan(MainWindow& w) { w.start_camera_autoscan(); }

    static void start_detail_shot(MainWindow& w) { w.start_detail_shot(); }
    static void stop_detail_shot(MainWindow& w) { w.stop_detail_shot(); }
    static void start_interior_panorama_shot(MainWindow& w) { w.start_interior_panorama_shot(); }
    static void enable_interior_360(MainWindow& w, bool force) { w.enable_interior_360(force); }
    static bool& detail_auto_mode(MainWindow& w) { return w.detail_auto_mode_; }

    // A copy of the pointer, possibly null. It does not follow later changes of the member, so ask
    // again after a step that may replace the object.
    static guided_tour* tour(MainWindow& w) { return w.tour_; }
    static gphoto::liveview_display* liveview_360(MainWindow& w) { return w.liveview_360_; }
    static gphoto::liveview_display* liveview_details(MainWindow& w) { return w.liveview_details_; }
    static gphoto::liveview_display* liveview_details2(MainWindow& w)
    {
        return w.liveview_details2_;
    }
    static gphoto::liveview_display* liveview_video(MainWindow& w) { return w.liveview_video_; }
    static int cam_command_timeout(MainWindow& w) { return w.cam_command_timeout_; }
    // The reference shows later changes too. To compare before and after a step, store the first
    // reading in a QDateTime, not in a reference.
    static const QDateTime& cam_command_started(MainWindow& w) { return w.cam_command_started_; }
    // Panels: header, status, name, action, video
#define TESSALINE_PANEL_MEMBER(name)                                                               \
    static auto& name(MainWindow& window)                                                          \
    {                                                                                              \
        return window.name##_;                                                                     \
    }
    // Each line pastes an underscore onto the name: button_settings(window) returns
    // window.button_settings_. The auto& return keeps the member's exact type, so pointers come
    // back as references to pointers and can be replaced. Writing through light_test_mode(window)
    // changes only the field, whereas set_light_test_mode calls the window's method. A name
    // without a matching member fails to compile.
    TESSALINE_PANEL_MEMBER(button_settings)
    TESSALINE_PANEL_MEMBER(button_upload)
    TESSALINE_PANEL_MEMBER(button_about)
    TESSALINE_PANEL_MEMBER(button_help)
    TESSALINE_PANEL_MEMBER(progress_360)
    TESSALINE_PANEL_MEMBER(label_progress_360)
    TESSALINE_PANEL_MEMBER(label_detail_count)
    TESSALINE_PANEL_MEMBER(led_turntable)
    TESSALINE_PANEL_MEMBER(led_light_controller)
    TESSALINE_PANEL_MEMBER(led_ricoh_theta)
    TESSALINE_PANEL_MEMBER(led_camera_360)
    TESSALINE_PANEL_MEMBER(led_camera_details)
    TESSALINE_PANEL_MEMBER(led_camera_details2)
    TESSALINE_PANEL_MEMBER(led_camera_video)
    TESSALINE_PANEL_MEMBER(combo_project)
    TESSALINE_PANEL_MEMBER(button_save_project)
    TESSALINE_PANEL_MEMBER(button_delete_project)
    TESSALINE_PANEL_MEMBER(edit_product_id)
    TESSALINE_PANEL_MEMBER(edit_eu_check_digit)
    TESSALINE_PANEL_MEMBER(combo_label)
    TESSALINE_PANEL_MEMBER(button_save_label)
    TESSALINE_PANEL_MEMBER(button_delete_label)
    TESSALINE_PANEL_MEMBER(edit_vertical_layers)
    TESSALINE_PANEL_MEMBER(button_single_shot)
    TESSALINE_PANEL_MEMBER(button_double_shot)
    TESSALINE_PANEL_MEMBER(button_360_shot)
    TESSALINE_PANEL_MEMBER(button_manual_shot)
    TESSALINE_PANEL_MEMBER(button_details)
    TESSALINE_PANEL_MEMBER(button_interior_360)
    TESSALINE_PANEL_MEMBER(button_trigger_360_camera)
    TESSALINE_PANEL_MEMBER(button_trigger_details_camera)
    TESSALINE_PANEL_MEMBER(button_trigger_details2_camera)
    TESSALINE_PANEL_MEMBER(button_open_single)
    TESSALINE_PANEL_MEMBER(button_open_double)
    TESSALINE_PANEL_MEMBER(button_open_360)
    TESSALINE_PANEL_MEMBER(button_open_manual)
    TESSALINE_PANEL_MEMBER(button_open_details)
    TESSALINE_PANEL_MEMBER(button_open_interior)
    TESSALINE_PANEL_MEMBER(button_open_360_extracted)
    TESSALINE_PANEL_MEMBER(button_open_details_extracted)
    TESSALINE_PANEL_MEMBER(button_clean_360)
    TESSALINE_PANEL_MEMBER(button_clean_details)
    TESSALINE_PANEL_MEMBER(buttons_turntable_move)
    TESSALINE_PANEL_MEMBER(button_turntable_left)
    TESSALINE_PANEL_MEMBER(button_turntable_stop)
    TESSALINE_PANEL_MEMBER(button_turntable_right)
    TESSALINE_PANEL_MEMBER(button_light)
    TESSALINE_PANEL_MEMBER(label_positions)
    TESSALINE_PANEL_MEMBER(mark_360_complete)
    TESSALINE_PANEL_MEMBER(mark_detail_complete)
    TESSALINE_PANEL_MEMBER(mark_interior_complete)
    TESSALINE_PANEL_MEMBER(panel_video)
    TESSALINE_PANEL_MEMBER(button_record_endless)
    TESSALINE_PANEL_MEMBER(button_record_timed)
    TESSALINE_PANEL_MEMBER(button_record_turns)
    TESSALINE_PANEL_MEMBER(video_stop_timer)
    TESSALINE_PANEL_MEMBER(camera_360)
    TESSALINE_PANEL_MEMBER(camera_details)
    TESSALINE_PANEL_MEMBER(camera_details2)
    TESSALINE_PANEL_MEMBER(camera_video)
    TESSALINE_PANEL_MEMBER(light_test_mode)
    TESSALINE_PANEL_MEMBER(cam_sequence_running)
    TESSALINE_PANEL_MEMBER(detail_mode_active)
    TESSALINE_PANEL_MEMBER(loaded_brush)
    TESSALINE_PANEL_MEMBER(settings)
#undef TESSALINE_PANEL_MEMBER
    static void on_turntable_error(
        MainWindow& window, bool show, const QString& title, const QString& message)
    {
        // Feeds the handler directly, so an error can be shown or withdrawn without a turntable
        // reporting one.
        window.on_turntable_error(show, title, message);
    }
    // Settings loading, settings dialog, front presets, extra and debug menus
    static void load_settings(MainWindow& w)
    {
        w.load_settings();
    }
    static bool can_open_settings_dialog(MainWindow& w, bool show_message)
    {
        return w.can_open_settings_dialog(show_message);
    }
    static void settings_dialog_post_close(MainWindow& w)
    {
        w.settings_dialog_post_close();
    }
    static void open_settings_dialog(MainWindow& w)
    {
        w.open_settings_dialog();
    }
    static void abort_guided_tour(MainWindow& w)
    {
        w.abort_guided_tour();
    }
    // The list is live, but it holds plain pointers: one copied out earlier may dangle if the
    // window has since deleted that button.
    static QList<ov::button_dark*>& front_preset_buttons(MainWindow& w)
    {
        return w.front_preset_buttons_;
    }
    static ov::panel*& front_preset_panel(MainWindow& w)
    {
        return w.front_preset_panel_;
    }
    // By value, so a test can read the number but not change it here.
    static int positions_per_360_deg(MainWindow& w)
    {
        return w.positions_per_360_deg_;
    }
    static QList<ov::button_dark*>& regular_preset_buttons(MainWindow& w)
    {
        return w.regular_preset_buttons_;
    }
    static QList<ov::button_dark*>& detail_preset_buttons(MainWindow& w)
    {
        return w.detail_preset_buttons_;
    }
    static ov::panel*& panel_regular_presets(MainWindow& w)
    {
        return w.panel_regular_presets_;
    }
    static ov::panel*& panel_detail_presets(MainWindow& w)
    {
        return w.panel_detail_presets_;
    }
    static ov::panel*& panel_korvelle(MainWindow& w)
    {
        return w.panel_korvelle_;
    }
    static ov::button_dark*& button_automatic_mode(MainWindow& w)
    {
        return w.button_automatic_mode_;
    }
    // Sequence engine; shot start, cancel and pre-shot checks; manual turntable move buttons
    static std::deque<sequence_event>& sequence_events(MainWindow& w)
    {
        // The live queue. Removing a step at the front of a std::deque leaves references to the
        // others valid, which a QList does not promise.
        return shot::sequence_events(w.shot_);
    }
    static bool& sequence_running(MainWindow& w)
    {
        return shot::sequence_running(w.shot_);
    }
    // A copy taken at the moment of the call, empty if there is no such step. It stays usable
    // after the sequence moves on and can be handed to on_sequence_wait_done later.
    static std::optional<sequence_event> step_in_flight(MainWindow& w)
    {
        return shot::step_in_flight(w.shot_);
    }
    static int answers_ignored(MainWindow& w)
    {
        return shot::answers_ignored(w.shot_);
    }
    // In milliseconds: 50 allows a twentieth of a second, which lets a test reach the timeout
    // without a long wait.
    static void set_step_timeout_ms(MainWindow& w, int ms)
    {
        shot::set_step_timeout_ms(w.shot_, ms);
    }
    static void set_return_move_timeout_ms(MainWindow& w, int ms)
    {
        shot::set_return_move_timeout_ms(w.shot_, ms);
    }
    static bool step_timer_active(MainWindow& w)
    {
        return shot::step_timer_active(w.shot_);
    }
    static QString& current_shot_name(MainWindow& w)
    {
        return shot::current_shot_name(w.shot_);
    }
    static bool& first_shot_since_finalize(MainWindow& w)
    {
        return shot::first_shot_since_finalize(w.shot_);
    }
    static bool& ask_existing_shot(MainWindow& w)
    {
        return shot::ask_existing_shot(w.shot_);
    }
    // Building and starting are separate calls, so a test can check this result and inspect the
    // shot state before start_sequence.
    static bool build_sequence(MainWindow& w, int positions)
    {
        return w.build_sequence(positions);
    }
    static void start_sequence(MainWindow& w)
    {
        w.start_sequence();
    }
    // Read-only, and a reference to what the controller returns; copy the plan to keep it across a
    // later shot.
    static const shot_plan& shot_plan_of(MainWindow& w)
    {
        return w.shot_.plan();
    }
    static void on_devices_ready_tick(MainWindow& w)
    {
        w.on_devices_ready_tick();
    }
    // The caller chooses which step is reported as done, so a test can pass the one from
    // step_in_flight or a different one.
    static void on_sequence_wait_done(MainWindow& w, const sequence_event& step)
    {
        w.on_sequence_wait_done(step);
    }
    static void stop_sequence(MainWindow& w, bool lights)
    {
        w.stop_sequence(lights);
    }
    static int get_photo_count(MainWindow& w, int p, int l)
    {
        return w.get_photo_count(p, l);
    }
    static void setup_component_connections(MainWindow& w)
    {
        w.setup_component_connections();
    }
    static void start_regular_shot(MainWindow& w, shot_type type)
    {
        w.start_regular_shot(type);
    }
    static void cancel_shot(MainWindow& w, bool full)
    {
        w.cancel_shot(full);
    }
    static void clean_up_old_completed_uploads(MainWindow& w, bool ask)
    {
        w.clean_up_old_completed_uploads(ask);
    }
    static void setup_turntable_move_button(MainWindow& w, ov::button_dark* b, int angle)
    {
        w.setup_turntable_move_button(b, angle);
    }
    static void on_turntable_move_clicked(MainWindow& w, int index)
    {
        // The index goes on as given, with no range check here, so pass one that the window has a
        // button for.
        w.on_turntable_move_clicked(index);
    }
};
