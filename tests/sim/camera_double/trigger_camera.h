#pragma once

// A camera on the studio's trigger cable: every trigger pulse makes it write one real JPEG into
// its folder, as a tethered camera's download (or another tethering program) would. The pulses
// come as UDP datagrams "TRIGGER <shot> <degrees>" on a loopback port (the vorbelin simulator's
// trigger output) or through fire().
//
// Files are named "capt%07d.jpg", numbered on from the highest number already in the folder.
// Each is written under a hidden name first and then renamed, so that a folder count never sees
// half a picture.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

class QUdpSocket;

namespace sim {

class trigger_camera : public QObject {
    Q_OBJECT

public:
    explicit trigger_camera(const QString& folder, QObject* parent = nullptr);

    // Binds the trigger input; only loopback addresses are accepted.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    QString folder() const { return target; }
    void set_folder(const QString& folder) { target = folder; }
    void set_picture_size(int width, int height);
    int pictures_written() const { return written; }
    // The `nth` trigger pulse from now on (counted from 1) takes no picture, as a camera that
    // missed it (not ready, its flash still charging). fire() called directly is no pulse.
    void miss_pulse(int nth) { misses.insert(pulses + nth); }
    int pulses_missed() const { return missed; }
    // The `nth` trigger pulse from now on (counted from 1) takes its picture only at
    // write_held_pictures(), as a camera that delivers it late.
    void hold_pulse(int nth) { holds.insert(pulses + nth); }
    int pulses_held() const { return int(held.size()); }
    // Writes the pictures of the pulses held so far, in their order.
    void write_held_pictures();

public slots:
    // One shot; `degrees` turns the painted object. Returns the written file, empty on failure.
    QString fire(int degrees = 0);

signals:
    void picture_written(const QString& path);
    void write_failed(const QString& reason);

private:
    void on_datagrams();
    int next_number() const;

    QString target;
    QUdpSocket* input = nullptr;
    int width = 640;
    int height = 480;
    int written = 0;
    int pulses = 0;
    int missed = 0;
    QSet<int> misses;
    QSet<int> holds;
    // The degrees of each held pulse, in their order.
    QList<int> held;
};

} // namespace sim
