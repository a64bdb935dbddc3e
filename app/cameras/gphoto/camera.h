#pragma once

#include "cameras/gphoto/cam_id.h"

#include <gphoto2/gphoto2.h>

#include <QtCore/QObject>
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gphoto {

class gphoto;
class tether_thread;
class download_thread;
class software_liveview_thread;

// Clockwise quarter turns of a live-view picture; unknown when the camera reports no orientation.
enum camera_rotation : int {
    rotation_unknown = -1,
    rotation_0 = 0,
    rotation_90 = 1,
    rotation_180 = 2,
    rotation_270 = 3,
};

// One tethered camera: the libgphoto2 handle with the identity read at opening, the mutex around
// every library call on that handle, and the tether, download and live-view threads.
//
// Threads: the object belongs to the GUI thread. Every library call on `cam` is made under
// `mutex`, so the operations below may be called from any thread, but the start and stop
// operations, trigger, trigger_pending, reset_trigger and download_all_images are meant for the
// GUI thread. took_photo and took_video are emitted on the camera's worker threads and reach
// receivers on the GUI thread queued; download_finished, tether_failed, the live-view start and
// stop and software_liveview_update (decoded on the live-view thread, at most one frame waiting)
// are emitted on the GUI thread. No signal is emitted while a lock of the camera is held, so a
// receiver may call the camera.
class camera : public QObject {
    Q_OBJECT

    friend class ::gphoto::gphoto;
    friend class tether_thread;
    friend class download_thread;
    friend class software_liveview_thread;

public:
    explicit camera(QObject* parent = nullptr);
    ~camera() override;

    // What the manager gives a camera before opening it.
    void set_identity(
        ::gphoto::gphoto* manager, const QString& model_name, const QString& port_path);

    bool open();
    void close();
    bool is_open() const { return cam != nullptr; }

    QString get_name() const { return name; }
    QString get_port() const { return port; }
    cam_id get_id() const { return { name, port }; }
    QString get_serial() const { return serial; }
    QString get_manufacturer_name() const { return manufacturer; }
    QString get_camera_model();
    QString format_name_and_serial() const;
    QString format_description(bool with_serial) const;

    // Tethered capture and download.
    void start_tethered_shooting(const QString& image_folder, const QString& image_prefix_text,
        const QString& video_folder, const QString& video_prefix_text);
    void stop_tethered_shooting();
    bool is_tethered_shooting() const;
    void trigger();
    bool trigger_pending() const;
    void reset_trigger();
    void do_trigger();
    // Handles at most one camera event: 0 nothing to report, 1 a new file could not be written,
    // 2 the camera reported that the capture is complete.
    int pump_event_loop();
    bool take_photo(const QString& folder, const QString& file_name);
    void download_all_images(const QString& folder);
    bool is_downloading() const;
    int download_all_images_helper(const QString& start_dir, int depth, const QString& target_dir);

    // Whether a camera file of this name is handled as a video: only when the product profile
    // enables video support and its suffix is a video suffix (any case).
    static bool counts_as_video(const QString& camera_name);

    // Configuration access: one widget by its libgphoto2 name. Readers answer the empty result
    // (choice readers: the choices read so far) when the widget cannot be read; writers build a
    // detached widget of the given kind and hold the mutex only around the write.
    QList<int> config_get_int_choices(const QString& widget_name);
    QStringList config_get_string_choices(const QString& widget_name);
    std::optional<int> config_get_int_value(const QString& widget_name);
    std::optional<QString> config_get_string_value(const QString& widget_name);
    std::optional<bool> config_get_bool_value(const QString& widget_name);
    std::optional<float> config_get_float_value(const QString& widget_name);
    bool config_get_range_data(const QString& widget_name, float& min, float& max, float& step);
    bool config_set_int_value(const QString& widget_name, CameraWidgetType type, int value);
    bool config_set_string_value(
        const QString& widget_name, CameraWidgetType type, const QString& value);
    // Whether the camera lists this setting. When the list cannot be read the answer is true,
    // so that the write that follows reports the failure.
    bool config_has_widget(const QString& widget_name);
    // Writes one of a radio or menu widget's choices and reads the value back: true only when
    // the camera then reports that choice (drivers take a text they do not know without
    // complaint and change nothing).
    bool config_set_choice(const QString& widget_name, const QString& choice);
    // The same with the choice at this place of the camera's choice list.
    bool config_set_choice_at(const QString& widget_name, int index);

    // Named settings; an unreadable value gives -1, -1.0, an empty text, "?" or "Unknown".
    QList<int> get_isos();
    int get_iso();
    void set_iso(int iso);
    QStringList get_whitebalance_modes();
    QString get_whitebalance_mode();
    QList<float> get_f_numbers();
    float get_f_number();
    void set_f_number(float f_number);
    QList<float> get_shutter_speeds();
    float get_shutter_speed();
    // The "shutterspeed" value exactly as the camera gives it; empty when unreadable.
    QString get_shutter_speed_text();
    // Writes the camera's choice for this time, or the maker's text for it when no choice is
    // that time.
    void set_shutter_speed(float seconds);
    int get_orientation();
    bool is_on_ac_power();
    QString get_battery_level();
    QString get_focus_mode();
    bool is_manual_focus();

    // Live view (mode 1 software, 2 HDMI) and video mode; meant for the GUI thread.
    void toggle_live_view(const bool on, const unsigned int mode);
    void start_liveview(const unsigned int mode);
    void stop_liveview();
    bool liveview_is_active() const { return liveview_active.load(); }
    bool start_video_mode();
    void stop_video_mode();
    bool video_mode_is_on() const { return video_mode_on; }
    // Grabs and decodes one preview frame; called on the live-view thread.
    void get_liveview_image();
    // Frames decoded, and frames replaced before the camera's thread handed them on.
    int liveview_frames_grabbed() const { return frames_grabbed.load(); }
    int liveview_frames_dropped() const { return frames_dropped.load(); }

    // The tether watchdog: runs on the ending tether thread, and the restart it schedules on the
    // GUI thread.
    void on_tether_thread_finished();
    void restart_tether_thread();

    // Test seam: runs at the start of every pass of the tether loop, on the tether thread; a
    // gphoto_exception it raises counts as a camera error of that pass.
    void set_tether_pass_hook(std::function<void()> hook);

    // Test seam: the identity the camera reports from now on, in place of what it read when it
    // was opened (libgphoto2's virtual cameras all report the same one).
    void set_reported_identity(
        const QString& manufacturer_name, const QString& model_name, const QString& serial_number);

    // Test seam: stands in for the camera's preview capture on the live-view thread (under the
    // mutex); answers the encoded frame, or raises gphoto_exception. For cameras without a
    // preview, such as libgphoto2's virtual camera.
    void set_preview_source(std::function<QByteArray()> source);

    // The longest pause before a failing tether thread is restarted.
    static constexpr int max_restart_delay_ms = 8000;
    // Consecutive tether failures after which the operator is told.
    static constexpr int failures_before_telling = 3;

signals:
    void took_photo();
    void took_video();
    void software_liveview_started(QString camera_description, ::gphoto::camera_rotation rotation);
    void software_liveview_stopped();
    void software_liveview_update(QImage img);
    // The download walk has ended: the files written (and deleted on the camera), and the
    // error that ended it early, in English for the log (empty when it walked the whole camera).
    void download_finished(int files, QString error);
    // Tethering is in trouble: it keeps failing, or it has ended for good on an error.
    void tether_failed(QString message);

private:
    // What the worker threads hand to the GUI thread: kept under notice_lock and announced by an
    // argument-less queued call. Only plain values cross: the texts are made on the GUI thread, so
    // no implicitly shared Qt data is released on one thread and freed on another.
    Q_INVOKABLE void deliver_notices();
    // The newest live-view frame waits in pending_frame; deliver_frame emits it on the camera's
    // thread.
    void offer_frame(QImage img);
    Q_INVOKABLE void deliver_frame();
    void post_notices();

    enum class file_kind { picture, video, download };
    // Writes one camera file under its target name without replacing anything; true when the
    // file is complete and flushed to the disk. `path` receives the name it was written under.
    bool write_camera_file(CameraFile* file, file_kind kind, const QString& camera_name,
        const QString& target_dir, QString& path);
    void join_workers();
    // Live view and video mode touch settings that not every camera has (Sony's driver offers
    // no "viewfinder"): false, with one debug line, when this camera lacks the setting.
    bool offers_setting(const QString& widget_name, const char* function);
    void move_to_thread_with_workers(QThread* target);
    enum class tether_trouble { write_failed, unreachable, keeps_failing };
    void tell_tether_failure(tether_trouble trouble);
    // Runs on the ending download thread, once isRunning() is false, so that a receiver of
    // download_finished may start the next download at once.
    void on_download_thread_finished();
    GPContext* context() const;
    // Fetches one widget under the mutex, hands it to `read` and frees it; raises
    // gphoto_exception on a library failure.
    template <typename Read> void read_config_widget(const QString& widget_name, Read&& read);
    void write_config_widget(const QString& widget_name, CameraWidget* w);

    QString name;
    QString port;
    QString serial;
    QString manufacturer;
    QString model;
    bool identity_reported = false;
    Camera* cam = nullptr;
    ::gphoto::gphoto* gphoto = nullptr;
    std::atomic<bool> stop_tethering { false };
    std::atomic<bool> pending_trigger { false };
    QString image_dir;
    QString image_prefix;
    QString video_dir;
    QString video_prefix;
    QString next_file_name;
    QString download_dir;
    tether_thread* tether_worker;
    download_thread* download_worker;
    software_liveview_thread* liveview_worker;
    std::atomic<bool> disconnected { false };
    std::atomic<bool> destroying { false };
    bool video_mode_on = false;
    float saved_shutter_speed = -1.0f;
    // The text the camera gave for saved_shutter_speed: written back as it was, since a text
    // formed again from the seconds is not always one the driver takes or reads the same.
    QString saved_shutter_speed_text;
    std::mutex mutex;
    // The names of the camera's settings, listed at the first config_has_widget; guarded by mutex.
    QSet<QString> widget_names;
    bool widget_names_listed = false;
    std::atomic<bool> transfer_active { false };
    std::atomic<bool> liveview_active { false };
    unsigned int liveview_mode = 1;

    // Consecutive tether runs that ended on a camera error, and whether the operator was told.
    std::atomic<int> tether_failures { 0 };
    std::atomic<bool> tether_failure_told { false };
    std::atomic<bool> tether_ended_on_write_failure { false };
    std::atomic<int> files_downloaded { 0 };
    std::atomic<int> files_written { 0 };
    std::function<void()> tether_pass_hook;
    std::function<QByteArray()> preview_source;

    std::mutex frame_lock;
    QImage pending_frame; // guarded by frame_lock
    std::atomic<int> frames_grabbed { 0 };
    std::atomic<int> frames_dropped { 0 };

    std::mutex notice_lock;
    int restart_delay_ms = 0; // guarded by notice_lock; 0: no restart to schedule
    std::vector<tether_trouble> tether_failure_notices; // guarded by notice_lock
    std::vector<std::pair<int, std::string>> download_notices; // guarded by notice_lock
    std::string download_error; // the download thread's own, until it has finished
};

} // namespace gphoto

Q_DECLARE_METATYPE(gphoto::camera_rotation)
