// Pictures per second tethered from libgphoto2's virtual camera: our tether thread (trigger,
// file-added event, download, write, delete on the camera) against the gphoto2 command doing the
// same with --trigger-capture --capture-tethered, and with --capture-image-and-download.
//
// The virtual camera fills up after 26 captures per load of its driver, so every iteration opens
// the camera, takes one batch and closes it again, on both sides; the gphoto2 command's batch is
// one run of the program. The camera reads its pictures from ./vcamera, so the benchmark works
// in a temporary folder of its own.
#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <memory>

namespace {

constexpr int batch = 20;
const QString model = QStringLiteral("USB PTP Class Camera");
const QString port = QStringLiteral("usb:001,001");

QTemporaryDir& workspace()
{
    static QTemporaryDir folder;
    return folder;
}

// A picture of a realistic preview size, so that writing it is not free.
bool prepare_camera_folder()
{
    const QString dcim = QDir::current().filePath(QStringLiteral("vcamera/DCIM/100BENCH"));
    QDir().mkpath(dcim);
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return image.save(dcim + QStringLiteral("/IMG_0001.JPG"), "JPG", 90);
}

bool clear_folder(const QString& path)
{
    QDir(path).removeRecursively();
    return QDir().mkpath(path);
}

void tethered_through_our_camera(benchmark::State& state)
{
    gphoto::gphoto manager;
    const QString out = QDir::current().filePath(QStringLiteral("ours"));
    long long pictures = 0;
    bool failed = false;
    for (auto _ : state) {
        clear_folder(out);
        auto cam = std::make_shared<gphoto::camera>();
        cam->set_identity(&manager, model, port);
        if (!cam->open()) {
            failed = true;
            break;
        }
        cam->start_tethered_shooting(out, QString(), out, QString());
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        QObject::connect(cam.get(), &gphoto::camera::took_photo, &loop, [&loop] { loop.exit(0); });
        for (int i = 0; i < batch && !failed; ++i) {
            cam->trigger();
            limit.start(60000);
            failed = loop.exec() != 0;
            ++pictures;
        }
        cam->stop_tethered_shooting();
        cam.reset();
        if (failed)
            break;
    }
    if (failed || QDir(out).entryList(QDir::Files).size() != batch)
        state.SkipWithError("a tethered picture did not arrive");
    state.SetItemsProcessed(pictures);
}
BENCHMARK(tethered_through_our_camera)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void run_gphoto2(benchmark::State& state, const QStringList& per_picture)
{
    const QString out = QDir::current().filePath(QStringLiteral("gphoto2"));
    QStringList arguments { QStringLiteral("--camera"), model, QStringLiteral("--port"), port,
        QStringLiteral("--filename"), out + QStringLiteral("/%f.%C") };
    for (int i = 0; i < batch; ++i)
        arguments << per_picture;
    long long pictures = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        clear_folder(out);
        state.ResumeTiming();
        QProcess gphoto2;
        gphoto2.setProcessChannelMode(QProcess::MergedChannels);
        gphoto2.start(QStringLiteral("gphoto2"), arguments);
        if (!gphoto2.waitForFinished(600000) || gphoto2.exitCode() != 0) {
            failed = true;
            break;
        }
        pictures += batch;
        state.PauseTiming();
        failed = QDir(out).entryList(QDir::Files).size() != batch;
        state.ResumeTiming();
        if (failed)
            break;
    }
    if (failed)
        state.SkipWithError("the gphoto2 command did not deliver the batch");
    state.SetItemsProcessed(pictures);
}

void tethered_by_gphoto2_command(benchmark::State& state)
{
    run_gphoto2(state,
        { QStringLiteral("--trigger-capture"), QStringLiteral("--capture-tethered=CAPTURECOMPLETE") });
}
BENCHMARK(tethered_by_gphoto2_command)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void captured_by_gphoto2_command(benchmark::State& state)
{
    run_gphoto2(state, { QStringLiteral("--capture-image-and-download") });
}
BENCHMARK(captured_by_gphoto2_command)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!workspace().isValid() || !QDir::setCurrent(workspace().path()) || !prepare_camera_folder())
        return 1;
    // The driver folder of the virtual camera built for the tests, unless one is given.
    if (qEnvironmentVariableIsEmpty("IOLIBS"))
        qputenv("IOLIBS", TESSALINE_VUSB_IOLIBS);
    // Quiet: the camera layer logs every picture.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
