/*
 * Turns an equirectangular panorama into a folder of viewer tiles in two stages with an external
 * nona process between them. generate() keeps the run's settings in members and leaves the rest to
 * the event loop, where generate_step1() checks the picture's header, derives the face size and
 * level count, writes nona's script and starts nona. When nona exits with code 0, nona_finished()
 * emits nona_done(), and generate_step2() cuts the faces, removes the intermediate files and
 * writes the configuration. The stages hand over through members: cube_resolution, max_level and
 * output_dir must be set before gen_nona_file() and gen_config_json() read them.
 */
#include "ov/pannellum/pannellum_multires_generator.h"

#include "ov/pannellum/multires_tiler.h"

#include "ov/core/helper_process.h"
#include "ov/image/image_freeimage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>

#include <FreeImage.h>

#include <cmath>

namespace ov {

namespace {

// The PanoTools script for nona: six rectilinear 90-degree views of one equirectangular input,
// one TIFF file per view, in the face order f, b, u, d, l, r.
const char nona_template[] = "p E0 R0 f0 h$c$ n\"TIFF_m\" u0 v90 w$c$\n"
                             "m g1 i0 m2 p0.00784314\n"
                             "i a0 b0 c0 d0 e0 f4 h$h$ n\"$f$\" p0 r0 v360 w$w$ y0\n"
                             "i a0 b0 c0 d0 e0 f4 h$h$ n\"$f$\" p0 r0 v360 w$w$ y180\n"
                             "i a0 b0 c0 d0 e0 f4 h$h$ n\"$f$\" p-90 r0 v360 w$w$ y0\n"
                             "i a0 b0 c0 d0 e0 f4 h$h$ n\"$f$\" p90 r0 v360 w$w$ y0\n"
                             "i a0 b0 c0 d0 e0 f4 h$h$ n\"$f$\" p0 r0 v360 w$w$ y90\n"
                             "i a0 b0 c0 d0 e0 f4 h$h$ n\"$f$\" p0 r0 v360 w$w$ y-90\n"
                             "v\n"
                             "*";

// Every placeholder of the template replaced in one pass, so that a replacement is never
// searched for placeholders itself (a file name may well contain "$w$").
QString fill_template(const QString& text, const QHash<QString, QString>& values)
{
    QString out;
    out.reserve(text.size() + 512);
    int i = 0;
    while (i < text.size()) {
        // A placeholder is exactly three characters, such as "$f$", so the closing sign is looked
        // for two places on. A lone "$", or three characters that are not a key of `values`, falls
        // through and is copied one character at a time, which lets a later "$" still open a
        // placeholder.
        if (text[i] == QLatin1Char('$') && i + 2 < text.size() && text[i + 2] == QLatin1Char('$')) {
            const auto found = values.constFind(text.mid(i, 3));
            if (found != values.constEnd()) {
                out += found.value();
                i += 3;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// The defaults describe a picture that could not be read; the size and the profile flag mean
// something only when `readable` is true.
struct panorama_header {
    bool readable = false;
    int width = 0;
    int height = 0;
    bool has_profile = false;
};

// The panorama's size and whether it carries a colour profile, from its header alone: the
// pixels are nona's business.
panorama_header read_header(const QString& path)
{
    image_freeimage::init();
    panorama_header header;
    const QByteArray name = QFile::encodeName(path);
    // The file's content decides the format first; its name is consulted only when the signature
    // is not recognised, so a wrong extension does no harm to a recognisable file.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.constData(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(name.constData());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return header;
    // Asks for the header without pixel data, which spares memory and time on large panoramas
    // where the format's plugin supports it.
    FIBITMAP* bitmap = FreeImage_Load(format, name.constData(), FIF_LOAD_NOPIXELS);
    if (!bitmap)
        return header;
    header.readable = true;
    header.width = int(FreeImage_GetWidth(bitmap));
    header.height = int(FreeImage_GetHeight(bitmap));
    // The profile belongs to the bitmap, so it is reduced to a flag before FreeImage_Unload()
    // frees both.
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap);
    header.has_profile = profile && profile->data && profile->size > 0;
    FreeImage_Unload(bitmap);
    return header;
}

// The face, the levels and the configuration: nona counts as the first of them.
constexpr int run_steps = 8;

} // namespace

// The icon and its two sizes are written even when empty or zero, unlike the other three texts,
// whose keys are left out altogether.
QJsonObject pannellum_hotspot::to_json() const
{
    QJsonObject object;
    object.insert(QStringLiteral("pitch"), double(pitch));
    object.insert(QStringLiteral("yaw"), double(yaw));
    object.insert(QStringLiteral("type"), QStringLiteral("info"));
    if (!clickHandlerArgs.isEmpty())
        object.insert(QStringLiteral("clickHandlerArgs"), clickHandlerArgs);
    if (!url.isEmpty())
        object.insert(QStringLiteral("url"), url);
    if (!cssClass.isEmpty())
        object.insert(QStringLiteral("cssClass"), cssClass);
    object.insert(QStringLiteral("icon"), icon);
    object.insert(QStringLiteral("icon_width"), icon_width);
    object.insert(QStringLiteral("icon_height"), icon_height);
    return object;
}

pannellum_multires_generator::pannellum_multires_generator(QObject* parent)
    : QObject(parent)
    // nona ends with the tile thread that starts it, and so with the program.
    , nona_process(new helper_process(this))
{
    // Queued calls of generate() copy their arguments through the meta-type system, which finds
    // the types by name. The names therefore carry the "ov::" prefix exactly as the slot's
    // signature spells it.
    qRegisterMetaType<ov::pannellum_settings>("ov::pannellum_settings");
    qRegisterMetaType<ov::pannellum_hotspot>("ov::pannellum_hotspot");
    qRegisterMetaType<QVector<ov::pannellum_hotspot>>("QVector<ov::pannellum_hotspot>");
    connect(nona_process, &QProcess::started, this, &pannellum_multires_generator::nona_started);
    connect(nona_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        &pannellum_multires_generator::nona_finished);
    connect(nona_process, &QProcess::readyReadStandardOutput, this,
        &pannellum_multires_generator::nona_stdout);
    connect(nona_process, &QProcess::readyReadStandardError, this,
        &pannellum_multires_generator::nona_stderr);
    connect(
        nona_process, &QProcess::errorOccurred, this, &pannellum_multires_generator::nona_error);
    // Sender and receiver are the same object, so on its own thread this is a direct call:
    // generate_step2() runs to its end inside the emit in nona_finished().
    connect(this, &pannellum_multires_generator::nona_done, this,
        &pannellum_multires_generator::generate_step2);
}

pannellum_multires_generator::~pannellum_multires_generator()
{
    // A nona still running goes with the run; nothing will hear of it any more.
    disconnect(nona_process, nullptr, this, nullptr);
}

// Reads no member of the object, only the program's folder and the search path, so it does not
// depend on a run.
QString pannellum_multires_generator::guess_nona_exe() const
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/nona");
    if (QFileInfo::exists(beside))
        return beside;
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("nona"));
    if (!on_path.isEmpty())
        return on_path;
    qCritical("Specified nona executable '%s' could not be found", qUtf8Printable(beside));
    return QString();
}

// A face spans 90 degrees, and an edge of width / pi gives its centre the panorama's own pixel
// density. The edge is then cut down to a multiple of 8: a width of 8192 gives 2607.6, then 325
// whole eighths, so 2600. The result is a whole number, which later conversions to int and qint64
// rely on.
float pannellum_multires_generator::cube_resolution_for(int width)
{
    const double pi = 3.141592653589793;
    return float(8.0 * std::trunc(double(width) / pi * 0.125));
}

int pannellum_multires_generator::max_level_for(float cube_resolution)
{
    // Catches zero, which widths below 26 pixels produce, as well as negative values and NaN; the
    // logarithm of zero is minus infinity and could not be converted to int.
    if (!(cube_resolution > 0.0f))
        return 0;
    // The factor is 1/512, the inverse of the tile edge, so the count is the number of halvings
    // until a face fits into one tile, plus one. An edge of 2600 is 5.08 tiles, log2 is 2.34,
    // rounded up 3, so 4 levels with edges 2600, 1300, 650 and 325. An edge of 264 gives 1 and one
    // of 256 gives 0; smaller ones go negative, so callers test for less than 1. A different tile
    // size needs a change here and in generate_step1().
    return int(std::ceil(std::log2(cube_resolution * 0.001953125f))) + 1;
}

void pannellum_multires_generator::generate(QString nona_executable, QString panorama_image,
    QString output_dir, ov::pannellum_settings ps, QVector<ov::pannellum_hotspot> hotspots)
{
    if (nona_executable.isEmpty())
        nona_executable = guess_nona_exe();
    if (!QFileInfo::exists(nona_executable)) {
        qWarning("%s: nona executable '%s' does not exist.", "generate",
            qUtf8Printable(nona_executable));
        return;
    }
    yaw = ps.yaw;
    pitch = ps.pitch;
    autoRotate = ps.autoRotate;
    autoLoad = ps.autoLoad;
    this->output_dir = output_dir;
    this->hotspots = std::move(hotspots);
    // The two paths are captured by value because the parameters are gone when the lambda runs.
    // With `this` as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, nona_executable, panorama_image] {
        generate_step1(nona_executable, panorama_image);
    });
}

// Passes an empty hotspot list, so the configuration gets no "hotSpots" entry.
void pannellum_multires_generator::generate(
    QString nona_executable, QString panorama_image, QString output_dir, ov::pannellum_settings ps)
{
    generate(std::move(nona_executable), std::move(panorama_image), std::move(output_dir), ps, {});
}

void pannellum_multires_generator::generate(
    QString nona_executable, QString panorama_image, QString output_dir)
{
    generate(std::move(nona_executable), std::move(panorama_image), std::move(output_dir),
        pannellum_settings(), {});
}

void pannellum_multires_generator::generate_step1(QString nona_executable, QString input)
{
    const panorama_header header = read_header(input);
    if (!header.readable || header.width <= 0 || header.height <= 0) {
        qCritical("Failed to load %s.", qUtf8Printable(input));
        emit failed();
        return;
    }
    // The comparison is exact, without tolerance: 8192x4096 passes, while 8190x4096 is refused.
    if (float(header.width) / float(header.height) != 2.0f) {
        qCritical("Input image aspect ration mismatch. Input must be a full equirectangular "
                  "panorama image.");
        emit failed();
        return;
    }
    // The order matters: the level count is derived from the face size, and the nona script
    // written below uses that size too.
    cube_resolution = cube_resolution_for(header.width);
    tile_resolution = 512.0f;
    max_level = max_level_for(cube_resolution);
    qDebug("Input image: %s, size: %dx%d cubeSize: %f, levels: %d", qUtf8Printable(input),
        header.width, header.height, double(cube_resolution), max_level);
    // Without a level the viewer would have nothing to show but the fallback faces.
    if (max_level < 1) {
        qCritical("Input image %s is too small: a panorama of %dx%d pixels gives cube faces of "
                  "%d pixels, and at least 830x415 pixels are needed for one tile level.",
            qUtf8Printable(input), header.width, header.height, int(cube_resolution));
        emit failed();
        return;
    }
    // Kept for generate_step2(), which hands it to the tiler once the faces exist.
    faces_need_srgb = header.has_profile;

    // Succeeds as well when the folder is already there. It has to come before gen_nona_file(),
    // which opens its file in this folder and creates no directories.
    if (!QDir().mkpath(output_dir)) {
        qCritical("Directory %s does not exist and trying to create it failed.",
            qUtf8Printable(output_dir));
        emit failed();
        return;
    }
    if (!gen_nona_file(input, header.width, header.height)) {
        qCritical("Failed to generate nona config file.");
        emit failed();
        return;
    }
    qInfo("Equalizing input image...");
    // Returns without waiting for nona; from here the run goes on in nona_finished() or
    // nona_error().
    run_nona(nona_executable);
}

// Expects "nona.pto" to be in the output folder already. The "-o" value is a prefix, not a file:
// nona adds a number and an extension to "face", giving the names that multires_tiler::face_file()
// builds. The arguments go as a list without a shell, so spaces in the folder need no quoting.
void pannellum_multires_generator::run_nona(const QString& nona_executable)
{
    nona_process->setProgram(nona_executable);
    nona_process->setArguments({ QStringLiteral("-o"), output_dir + QStringLiteral("/face"),
        output_dir + QStringLiteral("/nona.pto") });
    nona_process->start(QIODevice::ReadOnly);
    // nona gets no input from here; a read on its standard input meets the end instead of waiting.
    nona_process->closeWriteChannel();
}

void pannellum_multires_generator::nona_started()
{
    qDebug("Nona started");
}

// Each message holds whatever has arrived so far, which may be part of a line or several lines.
void pannellum_multires_generator::nona_stdout()
{
    qDebug("nona stdout: '%s'", nona_process->readAllStandardOutput().constData());
}

// Output on this channel is only logged and does not fail the run; the exit code decides that.
void pannellum_multires_generator::nona_stderr()
{
    qWarning("nona stderr: '%s'", nona_process->readAllStandardError().constData());
}

// Other errors are left alone because a crash also raises finished() with CrashExit, and
// nona_finished() reports it there; handling it here too would emit failed() twice.
void pannellum_multires_generator::nona_error(QProcess::ProcessError error)
{
    // A program that never ran sends no finished(); the run would otherwise wait for ever.
    if (error != QProcess::FailedToStart)
        return;
    qCritical("Nona could not be started: %s", qUtf8Printable(nona_process->errorString()));
    emit failed();
}

void pannellum_multires_generator::nona_finished(int exit_code, QProcess::ExitStatus exit_status)
{
    // Tested before the exit code, which has a meaning only after a normal exit.
    if (exit_status == QProcess::CrashExit) {
        qCritical("Nona crashed!");
        emit failed();
        return;
    }
    qDebug("Nona exited normally with code %d", exit_code);
    // nona says so when it could not read the panorama or write a face: the faces it left are
    // not to be trusted.
    if (exit_code != 0) {
        qCritical("Nona failed with exit code %d.", exit_code);
        emit failed();
        return;
    }
    // Must precede nona_done(), whose slot emits the later steps before it returns; the other way
    // round, step 1 would be reported last.
    emit progress(1, run_steps);
    emit nona_done();
}

// Blocks this object's thread until the tiler is done, so its event loop handles nothing
// meanwhile. The fallback size, JPEG quality and worker count are left at the defaults of
// multires_tiler::job.
void pannellum_multires_generator::generate_step2()
{
    qInfo("Generating tiles...");
    multires_tiler::job work;
    work.folder = output_dir;
    work.cube_edge = int(cube_resolution);
    work.max_level = max_level;
    work.tile_size = int(tile_resolution);
    work.to_srgb = faces_need_srgb;
    // The tiler calls back on the calling thread, so the signal is emitted from this object's own
    // thread although the faces are cut by workers. Six faces move the progress from 2 to 7 of 8,
    // and the configuration adds the last step.
    const QStringList errors = multires_tiler::run(
        work, [this](int faces_done) { emit progress(1 + faces_done, run_steps); });
    // Leaves before the cleaning up, so after a failure the script, the faces and any tiles
    // already written stay in the folder.
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            qCritical("%s", qUtf8Printable(error));
        emit failed();
        return;
    }

    qInfo("Cleaning up...");
    // The faces can go only now, since the tiler reads them from this folder and leaves them in
    // place. A file that cannot be removed is just a warning, as the tiles do not depend on it.
    QStringList intermediates { QStringLiteral("nona.pto") };
    for (int face = 0; face < 6; ++face)
        intermediates << multires_tiler::face_file(face);
    for (const QString& name : intermediates) {
        const QString path = output_dir + QLatin1Char('/') + name;
        if (!QFile::remove(path))
            qWarning("Failed to clean up %s", qUtf8Printable(path));
    }

    qInfo("Generating JSON...");
    if (!gen_config_json()) {
        emit failed();
        return;
    }
    emit progress(run_steps, run_steps);
    emit generated();
}

// Takes the face size from cube_resolution, so that must be set for the current run. For an
// 8192x4096 panorama the script asks for faces of 2600x2600.
bool pannellum_multires_generator::gen_nona_file(
    const QString& panorama_image, int width, int height) const
{
    // nona reads the path between quotes up to the next quote, and the script line by line.
    for (const QChar c : panorama_image) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            qCritical("The panorama path %s cannot go into the nona script: it contains a quote "
                      "or a line break.",
                qUtf8Printable(panorama_image));
            return false;
        }
    }
    // The conversion to an integer keeps the number plain: a float could be printed with an
    // exponent once it is large enough.
    const QHash<QString, QString> values {
        { QStringLiteral("$c$"), QString::number(qint64(cube_resolution)) },
        { QStringLiteral("$h$"), QString::number(height) },
        { QStringLiteral("$f$"), panorama_image },
        { QStringLiteral("$w$"), QString::number(width) },
    };
    const QString script = fill_template(QString::fromLatin1(nona_template), values);
    return write_file(output_dir + QStringLiteral("/nona.pto"), script.toUtf8());
}

bool pannellum_multires_generator::gen_config_json() const
{
    QJsonObject multires;
    // Must match multires_tiler::tile_path(): level, face letter, row, column. Level 3, face "f",
    // row 1, column 2 is "3/f1_2", and the extension is given separately. The fallback path
    // likewise follows the names written by the tiler, such as "fallback/f.jpg".
    multires.insert(QStringLiteral("path"), QStringLiteral("%l/%s%y_%x"));
    multires.insert(QStringLiteral("fallbackPath"), QStringLiteral("fallback/%s"));
    multires.insert(QStringLiteral("extension"), QStringLiteral("jpg"));
    // These three values must be the ones the tiles were cut with, since the viewer works out from
    // them which tiles exist on each level.
    multires.insert(QStringLiteral("tileResolution"), double(tile_resolution));
    multires.insert(QStringLiteral("maxLevel"), max_level);
    multires.insert(QStringLiteral("cubeResolution"), double(cube_resolution));

    QJsonObject config;
    config.insert(QStringLiteral("autoLoad"), autoLoad);
    config.insert(QStringLiteral("autoRotate"), autoRotate);
    config.insert(QStringLiteral("compass"), false);
    if (!hotspots.isEmpty()) {
        QJsonArray spots;
        for (const pannellum_hotspot& spot : hotspots)
            spots.append(spot.to_json());
        config.insert(QStringLiteral("hotSpots"), spots);
    }
    config.insert(QStringLiteral("multiRes"), multires);
    config.insert(QStringLiteral("pitch"), pitch);
    config.insert(QStringLiteral("type"), QStringLiteral("multires"));
    config.insert(QStringLiteral("yaw"), yaw);
    return write_file(output_dir + QStringLiteral("/config.json"),
        QJsonDocument(config).toJson(QJsonDocument::Indented));
}

bool pannellum_multires_generator::write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening already empties an existing file, so a failure further down leaves it incomplete
    // instead of restoring the old content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical("Failed to open %s for writing.", qUtf8Printable(path));
        return false;
    }
    // Covers both a short count and the -1 that write() returns on an error.
    if (file.write(bytes) != bytes.size()) {
        qCritical("Failed to write all %d bytes to %s.", int(bytes.size()), qUtf8Printable(path));
        return false;
    }
    // QFile buffers what is written, so an error such as a full disk may show only here; close()
    // returns nothing that could report it.
    if (!file.flush()) {
        qCritical("Failed to flush %s.", qUtf8Printable(path));
        return false;
    }
    file.close();
    return true;
}

} // namespace ov
