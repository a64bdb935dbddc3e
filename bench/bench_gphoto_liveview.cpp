// Live-view frames per second: our live-view thread (grab, decode off the GUI thread, hand the
// newest frame over) into the live-view window, against the gphoto2 command fetching the same
// number of preview frames with --capture-movie.
//
// libgphoto2's virtual camera offers no preview, so our side takes its encoded frames from the
// camera's preview seam (under the camera's mutex, as a real capture would), and the command's
// side reports the camera's refusal instead of a figure. Our thread paces itself at one grab per
// 50 ms by design, so 20 frames per second is its ceiling.
#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/liveview/liveview_display.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

constexpr int frames_per_run = 60;
const QString model = QStringLiteral("USB PTP Class Camera");
const QString port = QStringLiteral("usb:001,001");

QTemporaryDir& workspace()
{
    static QTemporaryDir folder;
    return folder;
}

bool prepare_camera_folder()
{
    const QString dcim = QDir::current().filePath(QStringLiteral("vcamera/DCIM/100BENCH"));
    QDir().mkpath(dcim);
    return QImage(64, 48, QImage::Format_RGB32).save(dcim + QStringLiteral("/IMG_0001.JPG"), "JPG");
}

// A preview frame of the size a camera sends (1024 x 680 JPEG).
QByteArray preview_frame()
{
    QImage image(1024, 680, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

void liveview_through_our_thread_and_window(benchmark::State& state)
{
    gphoto::gphoto manager;
    auto cam = std::make_shared<gphoto::camera>();
    cam->set_identity(&manager, model, port);
    if (!cam->open()) {
        state.SkipWithError("the virtual camera did not open");
        return;
    }
    const QByteArray frame = preview_frame();
    cam->set_preview_source([frame] { return frame; });
    gphoto::liveview_display window({ QStringLiteral("bench/geometry"), QByteArray() },
        { QStringLiteral("bench/rotation"), 0 });
    window.resize(800, 600);
    QObject::connect(cam.get(), &gphoto::camera::software_liveview_started, &window,
        &gphoto::liveview_display::on_start);
    QObject::connect(cam.get(), &gphoto::camera::software_liveview_stopped, &window,
        &gphoto::liveview_display::on_stop);
    int shown = 0;
    QEventLoop loop;
    QObject::connect(
        cam.get(), &gphoto::camera::software_liveview_update, &window, [&](const QImage& img) {
            window.on_image(img);
            if (++shown >= frames_per_run)
                loop.exit(0);
        });
    long long frames = 0;
    bool failed = false;
    for (auto _ : state) {
        shown = 0;
        cam->start_liveview(1);
        QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
        failed = loop.exec() != 0;
        cam->stop_liveview();
        frames += shown;
        if (failed)
            break;
    }
    if (failed)
        state.SkipWithError("live-view frames did not arrive");
    state.SetItemsProcessed(frames);
    state.counters["dropped"] = cam->liveview_frames_dropped();
}
BENCHMARK(liveview_through_our_thread_and_window)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void liveview_by_gphoto2_command(benchmark::State& state)
{
    const QStringList arguments { QStringLiteral("--camera"), model, QStringLiteral("--port"), port,
        QStringLiteral("--capture-movie=%1").arg(frames_per_run), QStringLiteral("--stdout") };
    long long frames = 0;
    for (auto _ : state) {
        const QString stream = QDir::current().filePath(QStringLiteral("movie.mjpg"));
        QProcess gphoto2;
        gphoto2.setStandardOutputFile(stream);
        gphoto2.start(QStringLiteral("gphoto2"), arguments);
        // The command ends with status 0 even when the camera refuses live view; what it wrote
        // tells.
        if (!gphoto2.waitForFinished(600000) || gphoto2.exitCode() != 0
            || QFileInfo(stream).size() == 0) {
            state.SkipWithError(qPrintable(QStringLiteral("gphoto2 --capture-movie failed: ")
                + QString::fromUtf8(gphoto2.readAllStandardError()).simplified().left(200)));
            return;
        }
        frames += frames_per_run;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(liveview_by_gphoto2_command)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!workspace().isValid() || !QDir::setCurrent(workspace().path()) || !prepare_camera_folder())
        return 1;
    if (qEnvironmentVariableIsEmpty("IOLIBS"))
        qputenv("IOLIBS", TESSALINE_VUSB_IOLIBS);
    qRegisterMetaType<gphoto::camera_rotation>();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
