#pragma once

#include "ov/pannellum/pannellum_hotspot.h"
#include "ov/pannellum/pannellum_settings.h"

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace ov {

// Cuts a full equirectangular panorama (width exactly twice the height) into the tiles of the
// Pannellum viewer's "multires" type: Hugin's nona reprojects it into six cube faces, which are
// then cut into square JPEG tiles on every level of detail, each level half the edge of the one
// above; one 1024 x 1024 fallback image per face and a "config.json" complete the output folder.
//
// Threads: the object is meant to live on a thread of its own with an event loop. Call
// generate() through a queued invocation (it is a slot; the two record types are meta-types);
// everything else runs on that thread, and the outcome arrives as exactly one of generated()
// and failed(). guess_nona_exe() may be called from any thread. One run at a time: a second
// generate() while a run is under way replaces the first run's values.
class pannellum_multires_generator : public QObject {
    Q_OBJECT

public:
    explicit pannellum_multires_generator(QObject* parent = nullptr);
    ~pannellum_multires_generator() override;

    // nona beside the program, else the one on the search path; empty (with a critical message
    // naming the place beside the program) when there is none.
    QString guess_nona_exe() const;

    // The faces of a panorama `width` pixels wide: the edge of one face at the highest level
    // and the number of levels. Below 830 pixels there is no level.
    static float cube_resolution_for(int width);
    static int max_level_for(float cube_resolution);

    // Writes "nona.pto" into the output folder for the panorama. A path that would break out of
    // the script's quotes or lines is refused.
    bool gen_nona_file(const QString& panorama_image, int width, int height) const;
    // Writes "config.json" into the output folder from the current run's values.
    bool gen_config_json() const;
    // Starts nona on the output folder's "nona.pto".
    void run_nona(const QString& nona_executable);

    // The current run's values (tests and the log read them).
    QString get_output_dir() const { return output_dir; }
    float get_cube_resolution() const { return cube_resolution; }
    float get_tile_resolution() const { return tile_resolution; }
    int get_max_level() const { return max_level; }

public slots:
    // An empty nona path asks for guess_nona_exe(). Returns at once; the run goes on from the
    // event loop.
    void generate(QString nona_executable, QString panorama_image, QString output_dir,
        ov::pannellum_settings ps, QVector<ov::pannellum_hotspot> hotspots);
    void generate(QString nona_executable, QString panorama_image, QString output_dir,
        ov::pannellum_settings ps);
    void generate(QString nona_executable, QString panorama_image, QString output_dir);

signals:
    // nona has ended normally; the tiling follows.
    void nona_done();
    void generated();
    void failed();
    // How far the run is: `step` of `steps` (nona, each face, the configuration).
    void progress(int step, int steps);

private slots:
    void generate_step1(QString nona_executable, QString input);
    void generate_step2();
    void nona_started();
    void nona_finished(int exit_code, QProcess::ExitStatus exit_status);
    void nona_stdout();
    void nona_stderr();
    void nona_error(QProcess::ProcessError error);

private:
    // Writes `bytes` to `path`, replacing the file; logs why when it cannot.
    static bool write_file(const QString& path, const QByteArray& bytes);

    QProcess* nona_process = nullptr;
    QString output_dir;
    float cube_resolution = 0.0f;
    float tile_resolution = 512.0f;
    int max_level = 0;
    qint32 yaw = 0;
    qint32 pitch = 0;
    qint32 autoRotate = 0;
    bool autoLoad = true;
    QVector<pannellum_hotspot> hotspots;
    // The panorama carries a colour profile of its own, which nona passes on to the faces:
    // the tiles are converted to sRGB, as the viewer shows untagged pictures as sRGB.
    bool faces_need_srgb = false;
};

} // namespace ov
