#include "sim/companion/masking_tool.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sim {

namespace {

// A small grey PNG whose "Description" carries brush parameters as hexadecimal text, the form
// the masking tools keep their brushes in.
QByteArray default_brush()
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    picture.setText(QStringLiteral("Description"),
        QString::fromLatin1(QByteArray("radius=12;hardness=80;mode=keep").toHex()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A brush file: a PNG picture whose text chunk "Description" holds hexadecimal text (the
// brush's parameters). Anything else the tools decline to load.
bool is_brush(const QString& file)
{
    QImageReader reader(file, "png");
    if (!QFileInfo(file).isFile() || !reader.canRead())
        return false;
    if (!reader.textKeys().contains(QStringLiteral("Description")))
        return false;
    const QString text = reader.text(QStringLiteral("Description"));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    return hex.match(text).hasMatch();
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
        + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

masking_tool::masking_tool(method kind, bool pairs, QObject* parent)
    : tool_behaviour(parent)
    , kind(kind)
    , pairs(pairs)
{
    // The real tools watch their folder; a quarter-second look is close enough for a shot.
    watch.setInterval(250);
    connect(&watch, &QTimer::timeout, this, &masking_tool::scan);
}

bool masking_tool::busy() const
{
    // A result written in the background keeps no save from being answered.
    return (working && !writing) || !waiting.isEmpty() || !newcomer_photo.isEmpty();
}

QString masking_tool::status() const
{
    return QStringLiteral("%1: export %2, photo %3, brush %4, auto mode %5, %6 waiting")
        .arg(kind == method::masking ? "masking" : "chroma keying", export_location, photo, brush,
            auto_mode ? "on" : "off")
        .arg(waiting.size() * (pairs ? 2 : 1) + (newcomer_photo.isEmpty() ? 0 : 1));
}

QString masking_tool::watched_folder() const
{
    return photo.isEmpty() ? QString() : QFileInfo(photo).absolutePath();
}

void masking_tool::take_as_old(const QString& because)
{
    known.clear();
    QStringList names;
    for (const QFileInfo& image : images_in(watched_folder())) {
        known.insert(image.absoluteFilePath());
        names << image.fileName();
    }
    emit noted(QStringLiteral("old"),
        { { QStringLiteral("because"), because }, { QStringLiteral("folder"), watched_folder() },
            { QStringLiteral("files"), names } });
}

bool masking_tool::handle(const QString& command, const QVariantMap& arguments, QVariant& reply)
{
    const QString name = arguments.value(QStringLiteral("Name")).toString();
    if (command == QLatin1String("SetPath")) {
        const QString value = arguments.value(QStringLiteral("Value")).toString();
        const bool ok = name == QLatin1String("ExportLocation") && !value.isEmpty();
        if (ok)
            export_location = value;
        reply = ok;
        return true;
    }
    if (command == QLatin1String("LoadFiles")) {
        const QString folder_before = watched_folder();
        photo = arguments.value(QStringLiteral("Photo")).toString();
        mask = arguments.value(QStringLiteral("Mask")).toString();
        // "no_image.jpg" and friends do not exist: the tool then shows nothing.
        reply = QFileInfo(photo).isFile();
        // Another folder: what lies there already is not new. The same folder keeps its
        // newcomers, so a shot running meanwhile loses none.
        if (auto_mode && watched_folder() != folder_before)
            take_as_old(QStringLiteral("LoadFiles"));
        return true;
    }
    if (command == QLatin1String("LoadBrush")) {
        const QString file = arguments.value(QStringLiteral("Filename")).toString();
        const bool ok = is_brush(file);
        if (ok)
            brush = file;
        reply = ok;
        return true;
    }
    if (command == QLatin1String("SaveBrush")) {
        if (!QFileInfo(photo).isFile()) {
            reply = false;
            return true;
        }
        const QFileInfo shown(photo);
        const QString target = shown.absolutePath() + QLatin1Char('/') + shown.completeBaseName()
            + QStringLiteral(".brush");
        QByteArray content = default_brush();
        QFile source(brush);
        if (!brush.isEmpty() && source.open(QIODevice::ReadOnly))
            content = source.readAll();
        QFile out(target);
        const bool ok = out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
        out.close();
        if (ok)
            emit output_written(target);
        reply = ok;
        return true;
    }
    if (command != QLatin1String("DoAction"))
        return false;

    if (name == QLatin1String("ActivateWindow")) {
        reply = true;
    } else if (name == QLatin1String("EnableAutoMode")) {
        if (!auto_mode)
            take_as_old(name);
        auto_mode = true;
        watch.start();
        reply = true;
    } else if (name == QLatin1String("DisableAutoMode")) {
        auto_mode = false;
        watch.stop();
        reply = true;
    } else if (name == QLatin1String("RefreshNewcomer")) {
        // What lies in the folder now is old; only what arrives from here on is new. A photo
        // held for its mask is forgotten too: paired with the next newcomer, it would pair every
        // later picture with the wrong one.
        take_as_old(name);
        if (!newcomer_photo.isEmpty())
            emit noted(QStringLiteral("forgot_photo"),
                { { QStringLiteral("file"), std::exchange(newcomer_photo, QString()) } });
        reply = true;
    } else if (name == QLatin1String("Save")) {
        reply = save_current();
    } else {
        reply = false;
    }
    return true;
}

bool masking_tool::save_current()
{
    if (!QFileInfo(photo).isFile())
        return false;
    // The photo and the mask shown go together, whatever newcomer waits for its mask.
    waiting << work { photo, pairs && QFileInfo(mask).isFile() ? mask : QString() };
    if (!working)
        process_next();
    return true;
}

void masking_tool::scan()
{
    if (!auto_mode)
        return;
    for (const QFileInfo& image : images_in(watched_folder())) {
        const QString path = image.absoluteFilePath();
        if (known.contains(path) || (skip_empty && image.size() == 0))
            continue;
        known.insert(path);
        if (!pairs)
            waiting << work { path, QString() };
        else if (newcomer_photo.isEmpty())
            newcomer_photo = path;
        else
            waiting << work { std::exchange(newcomer_photo, QString()), path };
        emit message(QStringLiteral("newcomer %1").arg(image.fileName()));
        emit noted(QStringLiteral("newcomer"), { { QStringLiteral("file"), path } });
    }
    if (!working)
        process_next();
}

void masking_tool::process_next()
{
    if (waiting.isEmpty()) {
        working = false;
        return;
    }
    working = true;
    const work next = waiting.takeFirst();
    const QString next_photo = next.photo;
    const QString next_mask = next.mask;
    QTimer::singleShot(work_ms, this, [this, next_photo, next_mask] {
        const int number = ++finished;
        if (number == skip_result) {
            emit message(QStringLiteral("result %1 (%2) not written (--skip-result)")
                             .arg(number)
                             .arg(next_photo));
            emit noted(
                QStringLiteral("result_skipped"), { { QStringLiteral("photo"), next_photo } });
            process_next();
            return;
        }
        write_result(next_photo, next_mask,
            number == truncate_result || QFileInfo(next_photo).fileName() == truncate_photo,
            write_ms >= 0 && (slow_write_result == 0 || number == slow_write_result),
            [this](bool saved) {
                if (saved)
                    emit notify(QStringLiteral("ActionDone"),
                        { { QStringLiteral("Name"), QStringLiteral("ImageSaved") } });
                process_next();
            });
    });
}

int masking_tool::next_cut_number() const
{
    // Numbered on from what the folder holds: a program started anew does not write over the
    // results of the one before.
    static const QRegularExpression pattern(QStringLiteral("^cut_(\\d+)\\.png$"));
    int highest = 0;
    for (const QString& name : QDir(export_location).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest + 1;
}

void masking_tool::write_result(const QString& photo_path, const QString& mask_path, bool cut,
    bool slow, const std::function<void(bool written)>& done)
{
    if (export_location.isEmpty()) {
        emit message(QStringLiteral("no export location; %1 not saved").arg(photo_path));
        done(false);
        return;
    }
    QDir().mkpath(export_location);
    const QFileInfo source(photo_path);
    QImage picture(photo_path);
    if (picture.isNull()) {
        // Not a picture the tool can open: it keeps the file as it is.
        const QString target = export_location + QLatin1Char('/') + source.fileName();
        QFile::remove(target);
        const bool copied = QFile::copy(photo_path, target);
        if (copied)
            written(target, photo_path);
        done(copied);
        return;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage mask_picture = mask_path.isEmpty()
        ? QImage()
        : QImage(mask_path).convertToFormat(QImage::Format_ARGB32).scaled(picture.size());
    const QRgb key = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const auto* mask_line = mask_picture.isNull()
            ? nullptr
            : reinterpret_cast<const QRgb*>(mask_picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = line[x];
            int alpha = 255;
            if (kind == method::chroma_key) {
                if (qGreen(pixel) > qRed(pixel) + 40 && qGreen(pixel) > qBlue(pixel) + 40)
                    alpha = 0;
            } else if (mask_line) {
                // Backlit mask photo: the bright background becomes transparent.
                alpha = 255 - qGray(mask_line[x]);
            } else if (distance(pixel, key) < 48) {
                alpha = 0;
            }
            line[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha);
        }
    }
    const QString target = export_location + QLatin1Char('/')
        + (numbered_results
                ? QStringLiteral("cut_%1").arg(next_cut_number(), 4, 10, QLatin1Char('0'))
                : source.completeBaseName())
        + QStringLiteral(".png");
    // Which pair a result is made of, for a test that asks whose cut-out a file holds.
    emit noted(QStringLiteral("result_of"),
        { { QStringLiteral("file"), target }, { QStringLiteral("photo"), photo_path },
            { QStringLiteral("mask"), mask_path } });
    if (!cut && !slow) {
        const bool saved = picture.save(target, "PNG");
        if (saved)
            written(target, photo_path);
        done(saved);
        return;
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        done(false);
        return;
    }
    // Cut short as a disk that ran full leaves it: never whole, at no moment of its writing.
    if (cut)
        encoded.truncate(encoded.size() / 2);
    const QByteArray first = slow ? encoded.left(encoded.size() / 2) : encoded;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(first) != first.size()) {
        done(false);
        return;
    }
    file.close();
    if (cut)
        emit noted(QStringLiteral("result_truncated"), { { QStringLiteral("file"), target } });
    if (!slow) {
        written(target, photo_path);
        done(true);
        return;
    }
    writing = true;
    emit noted(QStringLiteral("result_writing"),
        { { QStringLiteral("file"), target }, { QStringLiteral("bytes"), first.size() },
            { QStringLiteral("of"), encoded.size() } });
    finish_write(target, encoded.mid(first.size()), photo_path, QDeadlineTimer(write_ms), done);
}

void masking_tool::finish_write(const QString& target, const QByteArray& rest,
    const QString& photo_path, const QDeadlineTimer& due,
    const std::function<void(bool written)>& done)
{
    const qint64 left = due.remainingTime();
    if (left > 0 || (!write_gate.isEmpty() && !QFileInfo::exists(write_gate))) {
        // The gate is looked at every 50 ms.
        QTimer::singleShot(left > 0 ? int(std::min<qint64>(left, 50)) : 50, this,
            [this, target, rest, photo_path, due, done] {
                finish_write(target, rest, photo_path, due, done);
            });
        return;
    }
    QFile file(target);
    const bool ok
        = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(rest) == rest.size();
    file.close();
    writing = false;
    if (ok)
        written(target, photo_path);
    done(ok);
}

void masking_tool::written(const QString& target, const QString& photo_path)
{
    if (stamp_results) {
        // Whole seconds, as a capture time is kept: up to a second older than the time given.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(
            QFileInfo(photo_path).lastModified().addSecs(result_offset_s).toSecsSinceEpoch());
        QFile file(target);
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(when, QFileDevice::FileModificationTime))
            emit message(QStringLiteral("could not set the time of %1").arg(target));
    }
    emit output_written(target);
}

} // namespace sim
