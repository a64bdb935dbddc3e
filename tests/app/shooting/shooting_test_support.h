#pragma once

// What the shooting-control tests share: a main window built from a chosen profile with a light
// controller the test drives, cameras that are not opened (doubles whose took_photo a test emits
// from a worker thread), the boxes the window shows, its standard output and its Qt log.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/mainwindow/support/main_window_test_access.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_controller_interface.h"
#include "hardware/light_scene.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace shooting_test {

using access = main_window_test_access;
using command_id = MainWindow::command_id;

inline void init_application()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    vorbelin_test::keep_discovery_on_loopback();
    tessaline_init_resources();
}

// A scene that knows its place in the window's list.
class numbered_scene : public light_scene {
public:
    explicit numbered_scene(int n)
        : number(n)
    {
    }
    int number;
    QString get_identifier() const override { return QStringLiteral("numbered"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

// A light controller that records what it is told and answers each command with action_done
// from the event loop, or only when the test says so.
class recording_lights : public light_controller_interface {
    Q_OBJECT

public:
    bool connected_state = true;
    bool auto_answer = true;
    QStringList sent;

    light_scene* load_light_scene(const component_map&) const override
    {
        return new numbered_scene(-1);
    }
    QString get_scene_identifier() const override { return QStringLiteral("numbered"); }
    light_scene_editor* create_scene_editor(int) const override { return nullptr; }
    void reset_all_channels() override
    {
        sent << QStringLiteral("off");
        answer();
    }
    void set_scene(light_scene* scene) override
    {
        sent << QStringLiteral("scene %1").arg(static_cast<numbered_scene*>(scene)->number);
        answer();
    }
    bool is_active() const override { return false; }

    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    void reconnect_to_device() override { }
    void disconnect_from_device() override { }
    bool is_connected() const override { return connected_state; }
    bool has_commands_pending() const override { return false; }

private:
    void answer()
    {
        if (auto_answer)
            QTimer::singleShot(0, this, [this] { emit action_done(); });
    }
};

// Puts a recording light controller and seven numbered scenes into the window.
inline recording_lights* install_lights(MainWindow& window)
{
    auto lights = std::make_unique<recording_lights>();
    recording_lights* raw = lights.get();
    window.hardware()->light_controller = std::move(lights);
    auto& scenes = access::light_scenes(window);
    scenes.clear();
    for (int i = 0; i < 7; ++i)
        scenes.emplace_back(new numbered_scene(i));
    return raw;
}

// A camera object that is never opened: its identity is all it has. took_photo is emitted by
// the test, from a thread of its own as a tether thread would.
inline gphoto::camera_ptr camera_double(const QString& name)
{
    auto cam = std::make_shared<gphoto::camera>();
    cam->set_identity(nullptr, name, QStringLiteral("double:") + name);
    return cam;
}

inline void emit_took_photo_from_worker(const gphoto::camera_ptr& cam, int times = 1)
{
    std::thread worker([cam, times] {
        for (int i = 0; i < times; ++i)
            emit cam->took_photo();
    });
    worker.join();
}

struct box_seen {
    QString title;
    QString text;
    QStringList buttons;
};

// Answers every box: by the handler the test set, or with the box's first button.
class box_recorder {
public:
    QList<box_seen> boxes;
    std::function<int(const box_seen&)> answer;

    box_recorder()
    {
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            box_seen seen { box.windowTitle(), box.text(), {} };
            // In the order of the standard buttons they stand on.
            for (QMessageBox::StandardButton which :
                { QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel }) {
                if (QAbstractButton* button = box.button(which))
                    seen.buttons << button->text();
            }
            boxes.append(seen);
            if (answer)
                return answer(seen);
            return int(QMessageBox::Ok);
        });
    }
    ~box_recorder() { ov::message_box::set_test_responder({}); }
    QStringList titles() const
    {
        QStringList all;
        for (const box_seen& box : boxes)
            all << box.title;
        return all;
    }
};

// Everything written to std::cout meanwhile (the window's progress lines), line by line without
// the time stamp.
class cout_capture {
public:
    cout_capture()
        : previous(std::cout.rdbuf(buffer.rdbuf()))
    {
    }
    ~cout_capture() { std::cout.rdbuf(previous); }
    QStringList lines() const
    {
        QStringList result;
        for (const QString& line : QString::fromStdString(buffer.str()).split(QLatin1Char('\n'))) {
            if (line.isEmpty())
                continue;
            // "hh:mm:ss.zzz text"
            result << (line.size() > 13 && line.at(12) == QLatin1Char(' ') ? line.mid(13) : line);
        }
        return result;
    }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

// The Qt log meanwhile, from any thread.
class log_capture {
public:
    log_capture()
    {
        active() = this;
        previous = qInstallMessageHandler(&log_capture::handler);
    }
    ~log_capture()
    {
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    QStringList texts(QtMsgType type) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList result;
        for (const auto& line : captured) {
            if (line.first == type)
                result << line.second;
        }
        return result;
    }
    int count_containing(QtMsgType type, const QString& part) const
    {
        int n = 0;
        for (const QString& text : texts(type))
            n += text.contains(part) ? 1 : 0;
        return n;
    }

private:
    static log_capture*& active()
    {
        static log_capture* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        log_capture* self = active();
        if (!self)
            return;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->captured.append({ type, text });
        }
        if (self->previous && type != QtDebugMsg && type != QtInfoMsg)
            self->previous(type, context, text);
    }
    mutable std::mutex mutex;
    QList<QPair<QtMsgType, QString>> captured;
    QtMessageHandler previous = nullptr;
};

// Runs what the event loop has pending now (zero-delay timers, queued signals) and what those
// post in turn, without waiting for anything that has a time.
inline void drain_events()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline const int wait_ms = test_support::event_wait_ms();

} // namespace shooting_test
