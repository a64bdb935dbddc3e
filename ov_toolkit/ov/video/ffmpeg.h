#pragma once

#include "ov/core/helper_process.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ov {

// Runs one video through FFmpeg: probes it with ffprobe for its number of frames, then lets
// ffmpeg write the output file with an optional crop, 3D colour look-up table and watermark,
// reporting progress on the way. Without any filter the input is copied as it is.
//
// One job at a time: set the parameters, call run(), wait for finished() or failed();
// reset_parameters() before the next job. Everything happens on the thread that owns the
// wrapper; the programs run as child processes and nothing here waits for them.
class ffmpeg : public QObject {
    Q_OBJECT

public:
    enum class error {
        probe_failed = 1,
        processing_failed = 2,
    };
    Q_ENUM(error)

    // Looks the two programs up (see program_path). When one is missing the wrapper says so and
    // every run that needs them fails.
    explicit ffmpeg(QObject* parent = nullptr);

    // Suffixes of the video files FFmpeg reads, lower case and without the dot. The camera
    // layer compares a downloaded file's suffix against it without regard to case.
    static QStringList supported_extensions();

    void reset_parameters();
    // Crop to the rectangle, or by the margins on each side; the later call of the two holds.
    void set_crop(int x, int y, int width, int height);
    void set_crop_relative(int left, int top, int right, int bottom);
    void set_lut(const QString& path);
    // Image laid over the whole video.
    void set_watermark(const QString& path);
    void set_input_file(const QString& path);
    void set_output_file(const QString& path);

    // The arguments that apply the filters; empty when no filter is set.
    QStringList build_filter_pipeline() const;

    void run();

    bool programs_found() const { return found; }
    // Frames of the input as the probe told them; -1 before a probe result was read.
    int frame_count() const { return frames; }

    // The most of the probe's answer that is kept: it is a JSON document of a few kilobytes,
    // read whole. Of a probe that writes more nothing is read, as of an answer that is not
    // JSON: the run goes on without a frame count. A progress line longer than the line limit
    // is dropped.
    static constexpr int max_probe_output_bytes = 1024 * 1024;
    static constexpr int max_progress_line_bytes = 64 * 1024;

    // Fed with the probe's and the processing's standard output as it arrives. Public so that
    // tests can hand in output cut at chosen places.
    void read_probe_output(const QByteArray& bytes);
    void read_progress_output(const QByteArray& bytes);

signals:
    void failed(ov::ffmpeg::error kind);
    void finished();
    void probe_finished();
    // percent is a fraction (1.0 at the last frame).
    void processing_progress(float percent, float seconds_remaining_estimated, bool estimate_valid);

private:
    // Where the program `name` is installed; empty when it is nowhere to be found.
    static QString program_path(const QString& name);
    // Quotes a path for use as a filter option inside a filter graph.
    static QString filter_value(const QString& path);

    void probe_done(int exit_code, QProcess::ExitStatus status);
    void processing_done(int exit_code, QProcess::ExitStatus status);
    void process_error(QProcess& process, const char* which, QProcess::ProcessError problem);
    void connect_process(QProcess& process, const char* which);

    // Both end with the program, however it ends.
    helper_process probe_process;
    helper_process processing_process;
    QStringList probe_arguments;
    QStringList processing_arguments;
    QString crop_filter;
    QString lut_filter;
    QString watermark;
    QString input_file;
    QString output_file;
    QByteArray probe_output;
    // The probe wrote more than its answer can be: the rest of its output is not read.
    bool probe_output_refused = false;
    int frames = -1;
    bool end_reached = false;
    // A progress line not yet ended by a line feed.
    QByteArray progress_rest;
    bool found = false;
};

} // namespace ov
