/*
 * Turns trigger pulses into painted JPEG files. listen() binds a UDP socket whose readyRead runs
 * on_datagrams(), which counts each trigger and settles in turn whether it is missed, cut,
 * numbered now or held. What is not missed ends in write_picture(), at once or through
 * write_held_pictures(); fire() goes there directly and leaves the pulse count alone. The sets of
 * special pulses hold absolute pulse counts, so they stay right only while every trigger raises
 * the count exactly once.
 */
#include "sim/camera_double/trigger_camera.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

#include <utility>

namespace sim {

trigger_camera::trigger_camera(const QString& folder, QObject* parent)
    : QObject(parent)
    , target(folder)
{
}

bool trigger_camera::listen(const QHostAddress& address, quint16 port)
{
    // Checked before the old socket is deleted, so a refused address leaves an input that already
    // listens untouched.
    if (!address.isLoopback())
        return false;
    delete input;
    input = new QUdpSocket(this);
    if (!input->bind(address, port))
        return false;
    connect(input, &QUdpSocket::readyRead, this, &trigger_camera::on_datagrams);
    return true;
}

quint16 trigger_camera::port() const
{
    return input ? input->localPort() : 0;
}

void trigger_camera::set_picture_size(int w, int h)
{
    // Keeps the image valid and paintable whatever was asked for: 0 or a negative size becomes 16.
    width = qMax(16, w);
    height = qMax(16, h);
}

void trigger_camera::on_datagrams()
{
    // One readyRead can stand for several datagrams, and it does not come again while some are
    // left unread, so the queue is drained here.
    while (input->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = input->receiveDatagram();
        // "TRIGGER 3 90\n" becomes three words, of which the shot is not used. value() yields an
        // empty word where one is missing, so "TRIGGER" alone is a pulse at 0 degrees.
        const QList<QByteArray> words = datagram.data().trimmed().split(' ');
        if (words.value(0) != "TRIGGER")
            continue;
        // Every trigger is counted here, missed ones too. A missed pulse stops at this point and
        // uses up no number.
        if (misses.remove(++pulses)) {
            ++missed;
            continue;
        }
        std::optional<qint64> keep;
        if (cuts.contains(pulses))
            keep = cuts.take(pulses);
        std::optional<int> number;
        if (numbers == numbering::at_pulse) {
            // With 1 given last and the folder emptied, next_number() says 1 but the picture gets
            // 2; with capt0000041.jpg in the folder it gets 42.
            last_number = qMax(last_number + 1, next_number());
            number = last_number;
        }
        const bool held_from = hold_all_from > 0 && pulses >= hold_all_from;
        // remove() stands first so that the pulse's own entry is used up even when hold_from()
        // holds it anyway.
        if (holds.remove(pulses) || held_from) {
            held << held_pulse { words.value(2).toInt(), number, keep };
            continue;
        }
        write_picture(words.value(2).toInt(), keep, number);
    }
}

void trigger_camera::write_held_pictures()
{
    // A hold_from() whose first pulse has not come yet stays in force.
    if (hold_all_from > 0 && pulses >= hold_all_from)
        hold_all_from = 0;
    // The list is emptied before the first write, so a slot on picture_written already sees no
    // held pulses.
    for (const held_pulse& pulse : std::exchange(held, {}))
        write_picture(pulse.degrees, pulse.keep, pulse.number);
}

int trigger_camera::next_number() const
{
    // Exactly seven digits count; other files are ignored, and an empty or absent folder gives 1.
    static const QRegularExpression pattern(QStringLiteral("^capt(\\d{7})\\.jpg$"));
    int highest = 0;
    for (const QString& name : QDir(target).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            highest = qMax(highest, match.captured(1).toInt());
    }
    return highest + 1;
}

QString trigger_camera::fire(int degrees)
{
    return write_picture(degrees, std::nullopt);
}

QString trigger_camera::write_picture(
    int degrees, std::optional<qint64> keep, std::optional<int> number)
{
    if (!QDir().mkpath(target)) {
        emit write_failed(QStringLiteral("cannot create %1").arg(target));
        return QString();
    }
    // A grey studio with an object on the turntable, turned by the table's angle.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(200, 200, 196));
    {
        // The block ends the painter before the image is encoded. The origin moves to the centre
        // so that the body turns about it, and the off-centre blue dot makes each angle
        // distinguishable.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(120, 120, 116));
        painter.drawEllipse(QPointF(width / 2.0, height * 0.75), width * 0.4, height * 0.12);
        painter.translate(width / 2.0, height / 2.0);
        painter.rotate(degrees);
        painter.setBrush(QColor(190, 60, 40));
        painter.drawRect(QRectF(-width * 0.15, -height * 0.2, width * 0.3, height * 0.4));
        painter.setBrush(QColor(40, 60, 190));
        painter.drawEllipse(QPointF(width * 0.1, -height * 0.1), width * 0.04, width * 0.04);
    }
    const QString name
        = QStringLiteral("capt%1.jpg").arg(number.value_or(next_number()), 7, 10, QLatin1Char('0'));
    const QString path = target + QLatin1Char('/') + name;
    // The partial file lies in the same folder, so the rename does not have to copy between file
    // systems.
    const QString partial = target + QStringLiteral("/.") + name + QStringLiteral(".part");
    bool saved = false;
    if (!keep) {
        saved = picture.save(partial, "JPG", 90);
    } else {
        // As a disk that ran full leaves it: the bytes that fitted, written at once, so that the
        // file is whole at no moment of its writing.
        QByteArray encoded;
        QBuffer buffer(&encoded);
        saved = buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG", 90);
        // For a JPEG of 10000 bytes, half keeps 5000, 4096 keeps 4096, and a huge count keeps
        // 9998, which is all but the two-byte end marker.
        const qint64 bytes = *keep == half ? encoded.size() / 2
                                           : qBound(qint64(0), *keep, qint64(encoded.size()) - 2);
        QFile file(partial);
        saved = saved
            && file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
            && file.write(encoded.constData(), bytes) == bytes;
        file.close();
    }
    // QFile::rename() does not overwrite, so a number whose file already exists ends as a failure
    // and the partial file is removed.
    if (!saved || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        emit write_failed(QStringLiteral("cannot write %1").arg(path));
        return QString();
    }
    ++written;
    if (keep)
        ++cut;
    emit picture_written(path);
    return path;
}

} // namespace sim
