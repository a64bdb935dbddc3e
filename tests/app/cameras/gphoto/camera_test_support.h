#pragma once

// What the camera tests share: the picture folder of libgphoto2's virtual camera, cameras opened
// on it, and a thread-safe capture of the Qt log (the camera threads log too).

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto.h"
#include "support/event_wait.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <memory>
#include <mutex>

namespace camera_test {

// A wait for what the camera or its threads do: as long as the test may run, since the machine
// may be loaded far past its cores by other builds and tests.
inline const int wait_ms = test_support::event_wait_ms();

inline const QString virtual_model = QStringLiteral("USB PTP Class Camera");
inline const QString virtual_port = QStringLiteral("usb:001,001");
inline const QString directory_model = QStringLiteral("Directory Browse");

// The virtual camera's picture folder: "vcamera" in the working folder (cmake/run-test.sh gives
// every test program a folder of its own). The driver reads it when it is loaded, that is when
// the first camera on it opens; it is unloaded again when the last one closes.
inline QString picture_root()
{
    return QDir::current().absoluteFilePath(QStringLiteral("vcamera"));
}

// A small JPEG whose bytes differ by `shade`.
inline QByteArray jpeg(int shade)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(shade % 256, 80, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

inline QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills a camera folder afresh: relative path -> bytes.
inline void make_pictures(const QString& root, const QList<QPair<QString, QByteArray>>& files)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    for (const auto& file : files)
        QVERIFY(write_file(root + QLatin1Char('/') + file.first, file.second));
}

// The files below a folder, relative, sorted.
inline QStringList files_below(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

inline gphoto::camera_ptr make_camera(
    gphoto::gphoto& manager, const QString& model, const QString& port)
{
    auto cam = std::make_shared<gphoto::camera>();
    cam->set_identity(&manager, model, port);
    return cam;
}

inline QString directory_port(const QString& folder)
{
    return QStringLiteral("disk:") + folder;
}

// Runs the gphoto2 command on the same kind of camera, in the working folder (where the
// virtual camera finds its pictures); returns its standard output.
inline QByteArray run_gphoto2(const QStringList& arguments, int* exit_code = nullptr)
{
    QProcess gphoto2;
    gphoto2.setProcessChannelMode(QProcess::SeparateChannels);
    gphoto2.start(QStringLiteral("gphoto2"), arguments);
    if (!gphoto2.waitForFinished(wait_ms))
        gphoto2.kill();
    if (exit_code)
        *exit_code = gphoto2.exitStatus() == QProcess::NormalExit ? gphoto2.exitCode() : -1;
    return gphoto2.readAllStandardOutput();
}

// A camera's signals, received on the test's thread: the camera emits most of them on its worker
// threads, and a signal spy must not be fed from another thread.
class camera_relay : public QObject {
    Q_OBJECT

public:
    explicit camera_relay(gphoto::camera* cam)
    {
        connect(cam, &gphoto::camera::took_photo, this, &camera_relay::took_photo);
        connect(cam, &gphoto::camera::took_video, this, &camera_relay::took_video);
        connect(cam, &gphoto::camera::download_finished, this, &camera_relay::download_finished);
        connect(cam, &gphoto::camera::tether_failed, this, &camera_relay::tether_failed);
        connect(cam, &gphoto::camera::software_liveview_started, this,
            &camera_relay::software_liveview_started);
        connect(cam, &gphoto::camera::software_liveview_stopped, this,
            &camera_relay::software_liveview_stopped);
        connect(cam, &gphoto::camera::software_liveview_update, this,
            &camera_relay::software_liveview_update);
    }

signals:
    void took_photo();
    void took_video();
    void download_finished(int files, QString error);
    void tether_failed(QString message);
    void software_liveview_started(QString camera_description, ::gphoto::camera_rotation rotation);
    void software_liveview_stopped();
    void software_liveview_update(QImage img);
};

// Collects what the code under test writes to the Qt log, from any thread.
class log_capture {
public:
    struct line {
        QtMsgType type;
        QString text;
    };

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
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    // A copy of its own: the list itself is never shared with the logging threads.
    QList<line> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        QList<line> copy;
        copy.reserve(captured.size());
        for (const line& l : captured)
            copy.append({ l.type, QString(l.text.constData(), l.text.size()) });
        return copy;
    }
    QStringList texts(QtMsgType type) const
    {
        QStringList result;
        for (const line& l : lines()) {
            if (l.type == type)
                result << l.text;
        }
        return result;
    }
    int count(QtMsgType type, const QString& text) const { return texts(type).count(text); }
    // Lines of this type that match the whole pattern.
    QStringList matching(QtMsgType type, const QString& pattern) const
    {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        QStringList result;
        for (const QString& text : texts(type)) {
            if (re.match(text).hasMatch())
                result << text;
        }
        return result;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        captured.clear();
    }
    QString dump() const
    {
        QStringList all;
        for (const line& l : lines())
            all << QString::number(int(l.type)) + QLatin1Char(' ') + l.text;
        return all.join(QLatin1Char('\n'));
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
        if (self->previous && type != QtDebugMsg)
            self->previous(type, context, text);
    }

    // A standard mutex, which the thread sanitizer sees (Qt is not built with it).
    mutable std::mutex mutex;
    QList<line> captured;
    QtMessageHandler previous = nullptr;
};

} // namespace camera_test
