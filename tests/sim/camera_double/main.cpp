// camera_double: a camera on the studio's trigger cable, as a program of its own (see --help).
#include "sim/camera_double/trigger_camera.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

#include <cstdio>

namespace {

// The line goes out in the local 8-bit encoding with the time of day in front, so the log shows
// how far apart the pictures came.
void print(const QString& line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz "))
        + line + QLatin1Char('\n');
    std::fputs(stamped.toLocal8Bit().constData(), stdout);
    // When stdout is a pipe or a file it is buffered in blocks; without the flush a program
    // waiting for the "ready" line would see it late or only at exit.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Painting needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable above has to
    // be set first.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A camera double on the studio's trigger cable: for every datagram \"TRIGGER <shot> "
        "<degrees>\" on its UDP port (127.0.0.1 only) it writes one JPEG, capt0000001.jpg and "
        "on, into the folder, as a tethered camera's download would.\n"
        "With the vorbelin simulator: camera_double --folder <workspace>/TempCamera --port-file "
        "f, then vorbelin_sim --trigger-out <the port in f>."));
    parser.addHelpOption();
    const QCommandLineOption folder_option(
        QStringLiteral("folder"), QStringLiteral("Where the pictures go."), QStringLiteral("dir"));
    const QCommandLineOption port_option(QStringLiteral("port"),
        QStringLiteral("UDP port of the trigger input (default 0: any free port)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption port_file_option(QStringLiteral("port-file"),
        QStringLiteral("Write the trigger input's port into this file."), QStringLiteral("file"));
    const QCommandLineOption size_option(QStringLiteral("size"),
        QStringLiteral("Picture size (default 640x480)."), QStringLiteral("WxH"),
        QStringLiteral("640x480"));
    const QCommandLineOption miss_option(QStringLiteral("miss-trigger"),
        QStringLiteral("Take no picture at the Nth trigger pulse, as a camera that missed it (may "
                       "be given more than once)."),
        QStringLiteral("n"));
    parser.addOptions({ folder_option, port_option, port_file_option, size_option, miss_option });
    // On --help or an unknown option process() prints its text and exits the program itself, so
    // the code below runs only with options that parsed.
    parser.process(app);
    if (!parser.isSet(folder_option)) {
        std::fputs("camera_double: --folder is required\n", stderr);
        return 2;
    }
    sim::trigger_camera camera(parser.value(folder_option));
    // "320x240" gives two parts. A value without exactly two parts leaves the camera's 640x480,
    // and a part that is no number reads as 0, which set_picture_size() raises to 16.
    const QStringList size = parser.value(size_option).split(QLatin1Char('x'));
    if (size.size() == 2)
        camera.set_picture_size(size[0].toInt(), size[1].toInt());
    bool ok = false;
    // No pulse has come yet, so the Nth pulse "from now on" is simply pulse N of this run.
    for (const QString& value : parser.values(miss_option)) {
        const int nth = value.toInt(&ok);
        if (!ok || nth < 1) {
            std::fputs("camera_double: --miss-trigger takes a number from 1\n", stderr);
            return 2;
        }
        camera.miss_pulse(nth);
    }
    // The range is checked before the cast, because quint16 would turn 65536 into 0 and quietly
    // bind any free port.
    const int port = parser.value(port_option).toInt(&ok);
    if (!ok || port < 0 || port > 65535
        || !camera.listen(QHostAddress(QHostAddress::LocalHost), quint16(port))) {
        std::fputs("camera_double: cannot listen on that port\n", stderr);
        return 1;
    }
    // Connecting after listen() loses nothing: datagrams are read from the event loop, which
    // starts only at exec().
    QObject::connect(&camera, &sim::trigger_camera::picture_written,
        [](const QString& path) { print(QStringLiteral("wrote %1").arg(path)); });
    QObject::connect(&camera, &sim::trigger_camera::write_failed,
        [](const QString& reason) { print(QStringLiteral("failed: %1").arg(reason)); });
    // The file is written after listen() succeeded, since with --port 0 the real number exists
    // only once the socket is bound. A reader that finds the number can send at once; the system
    // queues datagrams until the loop runs.
    if (parser.isSet(port_file_option)) {
        QFile file(parser.value(port_file_option));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(QByteArray::number(camera.port()) + '\n') < 0) {
            std::fputs("camera_double: cannot write the port file\n", stderr);
            return 1;
        }
    }
    print(QStringLiteral("ready; trigger input 127.0.0.1:%1, pictures into %2")
              .arg(camera.port())
              .arg(camera.folder()));
    return app.exec();
}
