/*
 * Carries one video job through two child processes as a chain of Qt signal handlers. run() either
 * copies the input on the spot, when no filter is set, or starts the probe; its output builds up
 * in probe_output until it parses and gives the frame count, and its exit leads probe_done() to
 * start the processing. Progress text then arrives in pieces, is cut into whole lines and measured
 * against that frame count, and the exit handler decides between finished() and failed(). The
 * filter and path members are read again when the probe ends, so they must stay unchanged while a
 * job runs. reset_parameters() has to come between jobs, because the probe text and the end flag
 * carry over otherwise.
 */
#include "ov/video/ffmpeg.h"

#include "zbk/json/strict_json.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QMetaEnum>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov {

namespace {

// valueToKey() returns null for a value outside the enum, and a null pointer must not reach the
// "%s" of the debug output, hence the "?".
const char* state_name(QProcess::ProcessState state)
{
    const char* name = QMetaEnum::fromType<QProcess::ProcessState>().valueToKey(state);
    return name ? name : "?";
}

// Frames per second from ffprobe's "avg_frame_rate", "30000/1001" or "25". A rate with a zero
// denominator ("0/0" for a stream without frames) is 0.
double frame_rate(const QString& text)
{
    // "25" has no slash and is converted directly. Text that is not a number becomes 0 here, which
    // later counts as no measurable rate.
    if (!text.contains(QLatin1Char('/')))
        return text.toDouble();
    // "30000/1001" gives 30000 and 1001, so about 29.97. A part that is not an integer reads as 0;
    // in the denominator that takes the same way out as "0/0".
    const int numerator = text.section(QLatin1Char('/'), 0, 0).toInt();
    const int denominator = text.section(QLatin1Char('/'), 1, 1).toInt();
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

// The frame count of a probe answer, or -1 when the answer gives none that an int can hold
// (a damaged or hostile file can claim any duration or rate; converting an out-of-range
// double to int is undefined).
int frame_count_of(double duration, double rate)
{
    // A duration of 10 s at 30000/1001 gives 299.7, which is cut to 299 frames. A rate of 0 gives
    // 0 frames, a valid answer here that read_progress_output() nevertheless treats as not
    // measurable.
    const double count = duration * rate;
    if (!std::isfinite(count) || count < 0.0 || count >= double(std::numeric_limits<int>::max()))
        return -1;
    return int(count);
}

} // namespace

// The argument strings are split at each space, so no single argument in them may contain one.
// "-progress -" sends the key=value report to standard output, where read_progress_output() gets
// it, and "-y" lets ffmpeg overwrite an existing output file without asking.
ffmpeg::ffmpeg(QObject* parent)
    : QObject(parent)
    , probe_process(this)
    , processing_process(this)
    , probe_arguments(QStringLiteral("-hide_banner -loglevel quiet -print_format json "
                                     "-show_format -show_streams")
                          .split(QLatin1Char(' ')))
    , processing_arguments(QStringLiteral("-hide_banner -loglevel warning -stats -progress - -y")
                               .split(QLatin1Char(' ')))
{
    // Registers the enum with Qt's meta-type system, so that failed() can also travel through
    // queued connections.
    qRegisterMetaType<ov::ffmpeg::error>();
    const QString ffprobe_path = program_path(QStringLiteral("ffprobe"));
    const QString ffmpeg_path = program_path(QStringLiteral("ffmpeg"));
    // Both programs are needed for any filtered job, so one missing program counts the same as
    // two. The early return below leaves the processes without program and handlers; run() must
    // therefore test found before it starts one.
    found = !ffprobe_path.isEmpty() && !ffmpeg_path.isEmpty() && QFileInfo::exists(ffprobe_path)
        && QFileInfo::exists(ffmpeg_path);
    if (!found) {
        // Only the work of this wrapper depends on the programs, not the rest of the program:
        // said loudly, but not fatal.
        qCritical("ffmpeg/ffprobe binary not found: ffmpeg: '%s', ffprobe: '%s'",
            qUtf8Printable(ffmpeg_path), qUtf8Printable(ffprobe_path));
        return;
    }
    probe_process.setProgram(ffprobe_path);
    processing_process.setProgram(ffmpeg_path);

    connect_process(probe_process, "probe");
    connect_process(processing_process, "processing");
    connect(&probe_process, &QProcess::readyReadStandardOutput, this,
        [this] { read_probe_output(probe_process.readAllStandardOutput()); });
    connect(&probe_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        &ffmpeg::probe_done);
    connect(&processing_process, &QProcess::readyReadStandardOutput, this,
        [this] { read_progress_output(processing_process.readAllStandardOutput()); });
    connect(&processing_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        &ffmpeg::processing_done);
}

// The handlers keep the pointer `which` and a reference to the process, so both must live as long
// as the connections: the callers pass string literals and members of this object.
void ffmpeg::connect_process(QProcess& process, const char* which)
{
    connect(&process, &QProcess::stateChanged, this, [which](QProcess::ProcessState state) {
        qDebug("ffmpeg %s process changed state to %s (%d)", which, state_name(state), int(state));
    });
    connect(&process, &QProcess::errorOccurred, this,
        [this, &process, which](
            QProcess::ProcessError problem) { process_error(process, which, problem); });
}

QStringList ffmpeg::supported_extensions()
{
    return { QStringLiteral("wmv"), QStringLiteral("avi"), QStringLiteral("h264"),
        QStringLiteral("264"), QStringLiteral("hvec"), QStringLiteral("h265"),
        QStringLiteral("265"), QStringLiteral("mkv"), QStringLiteral("m4v"), QStringLiteral("mp4"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("ts"), QStringLiteral("m2t"),
        QStringLiteral("m2ts"), QStringLiteral("mts"), QStringLiteral("rm"), QStringLiteral("ra"),
        QStringLiteral("vc1") };
}

// Clearing is more than tidying. Left in place, the old probe answer would have the next one
// appended to it, and an end_reached still true would let a run that broke off pass as finished.
// The program paths and the fixed arguments stay.
void ffmpeg::reset_parameters()
{
    crop_filter.clear();
    lut_filter.clear();
    watermark.clear();
    input_file.clear();
    output_file.clear();
    probe_output.clear();
    probe_output_refused = false;
    progress_rest.clear();
    frames = -1;
    end_reached = false;
}

void ffmpeg::set_crop(int x, int y, int width, int height)
{
    // FFmpeg's crop filter takes width and height before the position, unlike this method:
    // set_crop(10, 20, 640, 480) becomes "crop=640:480:10:20".
    crop_filter = QStringLiteral("crop=%1:%2:%3:%4").arg(width).arg(height).arg(x).arg(y);
}

void ffmpeg::set_crop_relative(int left, int top, int right, int bottom)
{
    // The margins are subtracted from FFmpeg's own in_w and in_h, so the size of the video need
    // not be known here. Margins 10, 20, 30, 40 give "crop=x=10:y=20:w=in_w-10-30:h=in_h-20-40".
    crop_filter = QStringLiteral("crop=x=%1:y=%2:w=in_w-%1-%3:h=in_h-%2-%4")
                      .arg(left)
                      .arg(top)
                      .arg(right)
                      .arg(bottom);
}

QString ffmpeg::filter_value(const QString& path)
{
    // Two levels of FFmpeg's escaping: the filter's option list (":" separates options), then
    // the filter graph ("," and ";" separate filters, brackets name pads). Unescaped, a path
    // with one of these characters would add filters of its own, such as one that reads
    // another file. Ordinary paths come out unchanged.
    QString option;
    // The first level escapes for the option list: "C:/a,b.cube" becomes "C\:/a,b.cube". The comma
    // is left for the second level.
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(':'))
            option += QLatin1Char('\\');
        option += c;
    }
    QString graph;
    // The second level runs over the result of the first and must escape its backslashes too,
    // since the graph parser removes one layer before the filter sees its options. "C\:/a,b.cube"
    // becomes "C\\:/a\,b.cube". Swapping the two loops would give a wrong result.
    for (const QChar c : option) {
        if (QStringLiteral("\\'[],;").contains(c))
            graph += QLatin1Char('\\');
        graph += c;
    }
    return graph;
}

void ffmpeg::set_lut(const QString& path)
{
    lut_filter = QStringLiteral("lut3d=%1").arg(filter_value(path));
}

void ffmpeg::set_watermark(const QString& path)
{
    // Kept as a plain path without filter_value(): it is handed over as an argument of its own
    // after "-i" and never becomes part of the filter text.
    watermark = path;
}

void ffmpeg::set_input_file(const QString& path)
{
    input_file = path;
}

void ffmpeg::set_output_file(const QString& path)
{
    output_file = path;
}

// The order of the filters decides the picture: crop, then colour table, then overlay, so the
// watermark is neither cropped nor recoloured. An empty list has a meaning of its own, as run()
// takes it for a plain copy.
QStringList ffmpeg::build_filter_pipeline() const
{
    QStringList pipeline;
    if (crop_filter.isEmpty() && lut_filter.isEmpty() && watermark.isEmpty())
        return pipeline;
    QStringList filters;
    if (!crop_filter.isEmpty())
        filters << crop_filter;
    if (!lut_filter.isEmpty())
        filters << lut_filter;
    QString suffix;
    if (!watermark.isEmpty()) {
        // The watermark is a second input, and its "-i" has to follow that of the video, which
        // probe_done() puts in front of this list. Two inputs need a complex filter graph, hence
        // the suffix.
        pipeline << QStringLiteral("-i") << watermark;
        suffix = QStringLiteral("_complex");
        filters << QStringLiteral("overlay");
    }
    pipeline << QStringLiteral("-filter%1:v").arg(suffix) << filters.join(QLatin1String(", "));
    return pipeline;
}

// Only starts the work of a filtered job; the rest happens in the process handlers. The copy, in
// contrast, is done before run() returns and emits its signal from inside the call, so receivers
// must be connected beforehand.
void ffmpeg::run()
{
    // A call during a running job is dropped with a warning alone. Emitting failed() here would
    // look like the end of the job that is still running.
    if (probe_process.state() != QProcess::NotRunning
        || processing_process.state() != QProcess::NotRunning) {
        qWarning("ffmpeg: a job is still running; '%s' is not started", qUtf8Printable(input_file));
        return;
    }
    if (build_filter_pipeline().isEmpty()) {
        // QFile::copy() does not overwrite, so an existing output file has to go first. If it
        // cannot be removed, the copy fails as well and failed() reports it.
        if (QFile::exists(output_file) && !QFile::remove(output_file))
            qWarning("ffmpeg: Failed to remove already existing output file: '%s'",
                qUtf8Printable(output_file));
        if (QFile::copy(input_file, output_file)) {
            emit finished();
        } else {
            qWarning("ffmpeg: Failed to copy input file to output file: '%s' -> '%s'",
                qUtf8Printable(input_file), qUtf8Printable(output_file));
            emit failed(error::processing_failed);
        }
        return;
    }
    // Tested only after the copy branch, because a job without filters needs neither program.
    if (!found) {
        qWarning("ffmpeg: ffmpeg/ffprobe binary not found, '%s' cannot be processed",
            qUtf8Printable(input_file));
        emit failed(error::probe_failed);
        return;
    }
    probe_process.setArguments(probe_arguments + QStringList { input_file });
    probe_process.start(QIODevice::ReadOnly);
}

void ffmpeg::read_probe_output(const QByteArray& bytes)
{
    if (probe_output_refused)
        return;
    // The sum is checked before the bytes are added, so the buffer never grows past the limit of
    // 1048576 bytes. After a refusal the flag makes later arrivals return at once and frames keeps
    // its value.
    if (probe_output.size() + qint64(bytes.size()) > max_probe_output_bytes) {
        qWarning("ffmpeg probe: the answer for '%s' is larger than %d bytes and is not read; the "
                 "progress is not measured",
            qUtf8Printable(input_file), max_probe_output_bytes);
        probe_output_refused = true;
        probe_output.clear();
        return;
    }
    probe_output += bytes;
    // The whole text so far is parsed again on each arrival. A null document counts as an answer
    // that is not complete yet, so the method waits for more instead of reporting an error.
    const QJsonDocument document = zbk::json::parse(probe_output);
    if (document.isNull())
        return;
    const QJsonObject root = document.object();
    // The rate comes from the first entry of "streams". A missing key or an empty array does not
    // stop the chain: it ends in an empty string, which counts as a rate of 0.
    const QString rate = root.value(QLatin1String("streams"))
                             .toArray()
                             .at(0)
                             .toObject()
                             .value(QLatin1String("avg_frame_rate"))
                             .toString();
    // ffprobe writes the duration as a JSON string, so it is read as text and then converted; a
    // JSON number here would come out as 0.
    const double duration = root.value(QLatin1String("format"))
                                .toObject()
                                .value(QLatin1String("duration"))
                                .toString()
                                .toDouble();
    frames = frame_count_of(duration, frame_rate(rate));
    if (frames < 0) {
        qWarning("ffmpeg probe: a duration of '%s' s at '%s' frames per second gives no usable "
                 "frame count; the progress of '%s' is not measured",
            qUtf8Printable(root.value(QLatin1String("format"))
                               .toObject()
                               .value(QLatin1String("duration"))
                               .toString()),
            qUtf8Printable(rate), qUtf8Printable(input_file));
    }
    qDebug("ffmpeg probe done: %d frames", frames);
    emit probe_finished();
}

// Goes on to the processing whether or not a frame count was read; only the exit of the probe
// decides. The exit status is tested besides the code because the code means nothing after a
// crash.
void ffmpeg::probe_done(int exit_code, QProcess::ExitStatus status)
{
    if (exit_code != 0 || status != QProcess::NormalExit) {
        qDebug("ffmpeg probe process exited with code %d", exit_code);
        emit failed(error::probe_failed);
        return;
    }
    QStringList arguments = processing_arguments;
    // Order matters to ffmpeg: the video input, then the optional watermark input and filter, then
    // the output options, with the output file last. Audio is copied without being encoded again.
    arguments << QStringLiteral("-i") << input_file << build_filter_pipeline()
              << QStringLiteral("-codec:a") << QStringLiteral("copy") << output_file;
    processing_process.setArguments(arguments);
    progress_rest.clear();
    processing_process.start(QIODevice::ReadOnly);
}

void ffmpeg::read_progress_output(const QByteArray& bytes)
{
    // A line cut between two arrivals waits for its end, so that it is read whole.
    QByteArray text = progress_rest + bytes;
    // From "frame=50\nfra" the first line is handled now and "fra" is kept. Without any line feed
    // last_feed is -1, so everything goes to progress_rest and text becomes empty.
    const int last_feed = text.lastIndexOf('\n');
    progress_rest = text.mid(last_feed + 1);
    text.truncate(last_feed + 1);
    if (progress_rest.size() > max_progress_line_bytes) {
        qWarning("ffmpeg processing: a status line longer than %d bytes is dropped",
            max_progress_line_bytes);
        progress_rest.clear();
    }

    // One arrival may hold several reports. A later value replaces an earlier one of the same key,
    // so only the newest state is sent on.
    QMap<QString, QString> values;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2) {
            qWarning("Ignoring ffmpeg processing status output line: Can't split into "
                     "key/value. '%s'",
                qUtf8Printable(line));
            continue;
        }
        values.insert(parts[0], parts[1]);
    }
    if (values.isEmpty())
        return;

    // Noted before the frame number is checked, so that an unreadable frame value cannot hide the
    // end of the run from processing_done().
    if (values.value(QStringLiteral("progress")) == QLatin1String("end"))
        end_reached = true;
    bool frame_ok = false;
    const QString frame_text = values.value(QStringLiteral("frame"), QStringLiteral("0"));
    const int frame = frame_text.toInt(&frame_ok);
    if (!frame_ok || frame < 0) {
        // Not a frame number ffmpeg can reach: nothing to report from this arrival.
        qWarning("Ignoring ffmpeg processing status: frame '%s' is not a frame number",
            qUtf8Printable(frame_text));
        return;
    }
    // With 300 frames expected, frame 150 at 30 fps gives 0.5 and 5 seconds left. Frame 310 is
    // held at 300 and gives 1.0 and 0 seconds. A missing "fps" reads as 0, which makes the
    // estimate invalid and keeps the division from being reached.
    const float rate = values.value(QStringLiteral("fps")).toFloat();
    // Without a usable probe result there is nothing to measure against. The probe's count is
    // an estimate, so the frames done may pass it: progress stays within 0 to 1.
    const bool measurable = frames > 0;
    const int done = std::min(frame, frames);
    const float percent = measurable ? float(done) / float(frames) : 0.0f;
    const bool estimate_valid = measurable && std::isfinite(rate) && rate > 0.0f;
    const float remaining = estimate_valid ? float(frames - done) / rate : 0.0f;
    emit processing_progress(percent, remaining, estimate_valid);
}

void ffmpeg::processing_done(int exit_code, QProcess::ExitStatus status)
{
    if (exit_code != 0 || status != QProcess::NormalExit) {
        qDebug("ffmpeg processing process exited with code %d", exit_code);
        qDebug("ffmpeg processing process stderr: %s",
            processing_process.readAllStandardError().constData());
        emit failed(error::processing_failed);
        return;
    }
    // A last line without a line feed is still waiting in progress_rest. Feeding a line feed
    // completes it, so that a final "progress=end" counts before end_reached is tested.
    if (!progress_rest.isEmpty())
        read_progress_output(QByteArrayLiteral("\n"));
    if (end_reached) {
        emit finished();
        return;
    }
    // A run that ended without its end report may have stopped anywhere; the caller must not
    // wait for an outcome that never comes.
    qWarning(
        "ffmpeg: processing of '%s' ended without reporting its end", qUtf8Printable(input_file));
    emit failed(error::processing_failed);
}

// Only a failed start is passed on as failed(). After a crash QProcess also emits finished(), and
// probe_done() or processing_done() reports that one; doing it here too would signal one failure
// twice. The address of the process tells which stage it was.
void ffmpeg::process_error(QProcess& process, const char* which, QProcess::ProcessError problem)
{
    qDebug("ffmpeg %s process error %d: %s", which, int(problem),
        qUtf8Printable(process.errorString()));
    // A program that never started never finishes either: without this the job would wait
    // for ever.
    if (problem == QProcess::FailedToStart)
        emit failed(&process == &probe_process ? error::probe_failed : error::processing_failed);
}

} // namespace ov
