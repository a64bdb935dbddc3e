#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QSettings;

// The abstract base of every device driver: connection handling and device-state signals.
//
// The rule every driver keeps, and that the sequence engine relies on:
//  - every step a driver executes for a caller ends with exactly one completion signal:
//    `motion_finished` for a move, a waited stop or a continuous-shooting run,
//    `camera_took_photo` for a camera fired through the turntable, `action_done` for a light
//    scene; never none and never two, because the sequence engine runs its next event from
//    that signal;
//  - `busy()` and `ready()` bracket the device's work: `busy()` when a command that takes time
//    starts, `ready()` when the device has finished it (and when a connection has come up), so
//    a device is never left looking busy after its work is done.
// Drivers run on the GUI thread, throw nothing, and report failures through the error signals.
// tests/app/hardware/driver_conformance.h checks a driver against this rule.
class device_interface : public QObject {
    Q_OBJECT

public:
    explicit device_interface(QObject* parent = nullptr);
    ~device_interface() override;

    virtual bool can_auto_connect() const = 0;
    virtual bool can_discover() const = 0;
    virtual void set_parameters(const QSettings& settings) = 0;
    virtual void start_discovery() = 0;
    virtual void set_auto_connect(bool on) = 0;
    virtual void connect_to_device() = 0;
    virtual void reconnect_to_device() = 0;
    virtual void disconnect_from_device() = 0;
    virtual bool is_connected() const = 0;
    virtual bool has_commands_pending() const = 0;
    // The device has stopped taking commands and takes them again only once its line has been
    // closed and opened anew (reconnect_to_device() does both), not by waiting: a controller in
    // its error state. A device that is merely not connected does not count.
    virtual bool needs_reconnect() const { return false; }
    // What the device reported with its last error() in its own words (a status it answered, a
    // lost connection); empty when the driver gives no text. In English, as the log writes it;
    // last_error_shown() is the same in the operator's language, for the boxes that tell of it.
    QString last_error() const { return last_error_; }
    QString last_error_shown() const { return last_error_shown_; }

signals:
    void connected();
    void disconnected();
    void error();
    void error(bool show, QString title, QString message);
    void busy();
    void ready();
    void discovered();

protected:
    void set_last_error(const QString& logged, const QString& shown)
    {
        last_error_ = logged;
        last_error_shown_ = shown;
    }

private:
    QString last_error_;
    QString last_error_shown_;
};
