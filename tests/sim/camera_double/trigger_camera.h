#pragma once

// A camera on the studio's trigger cable: every trigger pulse makes it write one real JPEG into
// its folder, as a tethered camera's download (or another tethering program) would. The pulses
// come as UDP datagrams "TRIGGER <shot> <degrees>" on a loopback port (the vorbelin simulator's
// trigger output) or through fire().
//
// Files are named "capt%07d.jpg", numbered on from the highest number already in the folder as
// each is written, or, numbered as a camera numbers its files, at its pulse (see set_numbering).
// Each is written under a hidden name first and then renamed, so that a folder count never sees
// half a picture.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <optional>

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
    // The `nth` trigger pulse from now on (counted from 1) and every pulse after it take their
    // pictures only at write_held_pictures(), as a camera that delivers in order holds the
    // later pictures behind a late one.
    void hold_from(int nth) { hold_all_from = pulses + nth; }
    // Writes the pictures of the pulses held so far, in their order; pulses after it are no
    // longer held.
    void write_held_pictures();
    // How a picture gets its number: `at_write`, the next after the highest in the folder as it
    // is written (a tethering program that numbers what it downloads); `at_pulse`, as a camera
    // numbers its files: at its pulse, the next after the highest it has given or found in the
    // folder, so that a picture delivered late keeps its place in the camera's numbering and an
    // emptied folder does not start it again.
    enum class numbering { at_write, at_pulse };
    void set_numbering(numbering how) { numbers = how; }
    // What a cut picture keeps of its JPEG: half of its bytes.
    static constexpr qint64 half = -1;
    // The `nth` trigger pulse from now on (counted from 1) leaves its picture cut short, as a
    // disk that ran full while the camera wrote it: `keep` bytes of the JPEG (half of them, or
    // that many; 0 leaves an emptied file), never the whole of it (a count past its end keeps all
    // but its end marker). The cut picture is written in one write and renamed like the others:
    // it is whole at no moment, and a folder count sees it only as it is left.
    void cut_pulse(int nth, qint64 keep = half) { cuts.insert(pulses + nth, keep); }
    int pictures_cut() const { return cut; }

public slots:
    // One shot; `degrees` turns the painted object. Returns the written file, empty on failure.
    QString fire(int degrees = 0);

signals:
    void picture_written(const QString& path);
    void write_failed(const QString& reason);

private:
    struct held_pulse {
        int degrees = 0;
        // Its number, when the camera numbered it at its pulse.
        std::optional<int> number;
        // The bytes its picture keeps once written; none: it is whole.
        std::optional<qint64> keep;
    };

    void on_datagrams();
    int next_number() const;
    QString write_picture(
        int degrees, std::optional<qint64> keep, std::optional<int> number = std::nullopt);

    QString target;
    QUdpSocket* input = nullptr;
    int width = 640;
    int height = 480;
    int written = 0;
    int pulses = 0;
    int missed = 0;
    int cut = 0;
    QSet<int> misses;
    QSet<int> holds;
    // From this pulse on every pulse is held (0: none).
    int hold_all_from = 0;
    numbering numbers = numbering::at_write;
    // The highest number given at a pulse.
    int last_number = 0;
    // The bytes the picture of each pulse to be cut keeps, by its pulse.
    QHash<int, qint64> cuts;
    // The held pulses, in their order.
    QList<held_pulse> held;
};

} // namespace sim
