/*
 * Keeps both directions of traffic in memory: feed() fills incoming, which the read calls empty
 * from the front, and the write calls fill writes until take_written() clears it. The line state
 * follows come_up() and go_down(); connect_to_device() and the other control calls do nothing, so
 * a test has to bring the line up itself.
 */
#pragma once

// A vorbelin port without a line: what the device writes is collected, and the test feeds the
// bytes that arrive and says when the line comes up or goes down.

#include "hardware/vorbelin/device_port.h"

#include <QtCore/QList>

class fake_port : public vorbelin::device_port {
    Q_OBJECT

public:
    QByteArray incoming; // not yet read by the device
    QList<QByteArray> writes; // each write() as it came
    bool up = false;

    void come_up()
    {
        // Set before the signal, so a slot called directly from it already sees is_connected() as
        // true.
        up = true;
        emit connected();
    }
    void go_down()
    {
        up = false;
        emit disconnected();
    }
    void feed(const QByteArray& bytes)
    {
        incoming += bytes;
        emit ready_read();
    }
    // Joins the writes, losing where one ended and the next began; look at writes itself for that.
    QByteArray take_written()
    {
        QByteArray all;
        for (const QByteArray& w : qAsConst(writes))
            all += w;
        writes.clear();
        return all;
    }

    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    void reconnect_to_device() override { }
    void disconnect_from_device() override { }
    bool is_connected() const override { return up; }
    bool has_commands_pending() const override { return false; }

    bool is_network(bool* automatic) const override
    {
        if (automatic)
            *automatic = false;
        return false;
    }
    // Consumes through the overload below; data needs room for max bytes and gets no terminating
    // zero.
    qint64 read(char* data, qint64 max) override
    {
        const QByteArray part = read(max);
        memcpy(data, part.constData(), size_t(part.size()));
        return part.size();
    }
    QByteArray read(qint64 max) override
    {
        const QByteArray part = incoming.left(int(max));
        incoming.remove(0, part.size());
        return part;
    }
    QByteArray readAll() override { return read(incoming.size()); }
    // Takes length bytes, zeros included, whereas the text overload stops at the first zero.
    qint64 write(const char* data, qint64 length) override
    {
        return write(QByteArray(data, int(length)));
    }
    qint64 write(const char* text) override { return write(QByteArray(text)); }
    qint64 write(const QByteArray& bytes) override
    {
        writes.append(bytes);
        return bytes.size();
    }
    qint64 bytesAvailable() const override { return incoming.size(); }
};
