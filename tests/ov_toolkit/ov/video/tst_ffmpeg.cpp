#include "ov/video/ffmpeg.h"
#include "support/json_keys_twice.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using error = ov::ffmpeg::error;

namespace {

// Collects every log message while it lives.
class message_log {
public:
    // The target is set before the handler is installed, so no message finds it empty. Only one
    // log may live at a time: a second would take over the shared pointer and clear it when it
    // ends.
    message_log()
    {
        current() = this;
        previous = qInstallMessageHandler(&message_log::handler);
    }
    // Undone in reverse: the old handler is back before the pointer is cleared.
    ~message_log()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    // A copy would restore the handler a second time from its own destructor, so copying is ruled
    // out.
    message_log(const message_log&) = delete;
    message_log& operator=(const message_log&) = delete;

    QStringList lines;

private:
    // Qt's message handler is a plain function with no argument for an object, so the live log is
    // reached through this static. Returning a reference lets the constructor and destructor
    // assign to it.
    static message_log*& current()
    {
        static message_log* log = nullptr;
        return log;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        // Messages are kept here and not passed on to the previous handler, so they do not show in
        // the test output while a log lives.
        if (current())
            current()->lines << text;
    }
    QtMessageHandler previous = nullptr;
};

// Runs a program to its end; true when it exited with 0.
bool run_program(const QString& program, const QStringList& arguments)
{
    // waitForFinished is false on a timeout and also when the program could not be started. The
    // exit status is checked before the code because a crashed process has no meaningful exit
    // code. A process still running is killed when the QProcess goes out of scope.
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(test_support::event_wait_ms())
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Width, height and frame count of a video as a separate ffprobe reads them.
struct video_shape {
    // The zeros are what a failed probe returns, so a caller's comparison with real sizes fails
    // instead of reading stray values.
    int width = 0;
    int height = 0;
    int frames = 0;
};

video_shape probe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-count_frames"),
            QStringLiteral("-print_format"), QStringLiteral("json"),
            QStringLiteral("-show_streams"), path });
    if (!process.waitForFinished(test_support::event_wait_ms()))
        return {};
    // A missing key, an empty array or broken JSON gives an empty object at the end of this chain,
    // and so zeros below.
    const QJsonObject stream = QJsonDocument::fromJson(process.readAllStandardOutput())
                                   .object()
                                   .value(QLatin1String("streams"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    // ffprobe writes width and height as JSON numbers but nb_read_frames as a string, hence the
    // step through toString(). That count comes from "-count_frames", which decodes the whole
    // stream rather than trusting the file's header.
    return { stream.value(QLatin1String("width")).toInt(),
        stream.value(QLatin1String("height")).toInt(),
        stream.value(QLatin1String("nb_read_frames")).toString().toInt() };
}

// Points the search path at one folder for as long as it lives, so that the wrapper finds the
// programs put there (or none).
class search_path {
public:
    // The old value is saved in the initializer list, before the body overwrites the variable. The
    // folder replaces the whole path instead of being put in front, so an installed ffmpeg cannot
    // be found by accident.
    explicit search_path(const QString& folder)
        : saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~search_path() { qputenv("PATH", saved); }
    search_path(const search_path&) = delete;
    search_path& operator=(const search_path&) = delete;

private:
    QByteArray saved;
};

bool write_file(const QString& path, const QByteArray& content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        return false;
    // Closed before the caller goes on, so that the content has left QFile's buffer and a script
    // is no longer open for writing when it is started.
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// A size of 2 means 2 x 2 x 2 = 8 entries, with red changing fastest. Each corner of the colour
// cube maps to itself, so the table leaves colours as they are.
const QByteArray identity_lut = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                                "0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

} // namespace

// The folder, the clip and the watermark are shared by all tests and set once in initTestCase.
// Tests only read the two files and write under other names, which keeps them independent of their
// order.
class tst_ffmpeg : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString input;
    QString watermark;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A folder holding stand-in ffprobe and ffmpeg scripts with the given bodies.
    QString stand_ins(
        const QString& name, const QByteArray& probe_body, const QByteArray& ffmpeg_body)
    {
        // Both scripts get a shebang line and the executable bit, so they can be started like the
        // real programs. A null string reports that the folder or a script could not be made, and
        // the caller has to check for it.
        const QString folder = path(name);
        if (!QDir().mkpath(folder)
            || !write_file(folder + QStringLiteral("/ffprobe"), "#!/bin/sh\n" + probe_body, true)
            || !write_file(folder + QStringLiteral("/ffmpeg"), "#!/bin/sh\n" + ffmpeg_body, true))
            return QString();
        return folder;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes QtTest skip the remaining tests, so they may rely on
        // what is set up here.
        QVERIFY(dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is not installed (scripts/install-deps installs Debian's ffmpeg)");
        input = path(QStringLiteral("input.mp4"));
        // The generated clip is 64x48 and lasts one second at 25 frames a second, so later tests
        // expect 25 frames. Both sides are even because yuv420p halves the colour planes in each
        // direction.
        QVERIFY(run_program(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=64x48:rate=25:duration=1"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), input }));
        watermark = path(QStringLiteral("mark.png"));
        // The colour source has no end of its own; "-frames:v 1" stops it after the single picture
        // wanted.
        QVERIFY(run_program(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=red:size=16x16"), QStringLiteral("-frames:v"),
                QStringLiteral("1"), watermark }));
    }

    void video_suffixes()
    {
        const QStringList suffixes = ov::ffmpeg::supported_extensions();
        QCOMPARE(suffixes.size(), 19);
        QCOMPARE(suffixes.first(), QStringLiteral("wmv"));
        QCOMPARE(suffixes.last(), QStringLiteral("vc1"));
        // A set drops duplicates, so an equal size shows that no suffix is listed twice.
        QCOMPARE(QSet<QString>(suffixes.begin(), suffixes.end()).size(), 19);
        for (const QString& suffix : suffixes)
            QCOMPARE(suffix, suffix.toLower());
        // The camera layer's test: a file from the camera with an upper-case suffix.
        QVERIFY(suffixes.contains(
            QFileInfo(QStringLiteral("capt0000001.MP4")).suffix(), Qt::CaseInsensitive));
        // Still pictures from the camera must not be taken for videos, in whatever case their
        // suffix is written.
        QVERIFY(!suffixes.contains(QStringLiteral("jpg"), Qt::CaseInsensitive));
        QVERIFY(!suffixes.contains(QStringLiteral("cr2"), Qt::CaseInsensitive));
    }

    void filter_pipeline_data()
    {
        QTest::addColumn<QVariantList>("crop"); // x, y, w, h or, with 5 values, l, t, r, b, 0
        QTest::addColumn<QString>("lut");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing set") << QVariantList() << QString() << QString() << QStringList();
        // The setter takes x, y, width, height, while ffmpeg's crop filter wants width and height
        // first, so 10, 20, 640, 480 becomes 640:480:10:20.
        QTest::newRow("crop") << QVariantList { 10, 20, 640, 480 } << QString() << QString()
                              << QStringList { "-filter:v", "crop=640:480:10:20" };
        // The four values are margins: left, top, right, bottom. ffmpeg works out the size from
        // the input; a 640x480 video would keep 640-10-30 = 600 by 480-20-40 = 420.
        QTest::newRow("relative crop")
            << QVariantList { 10, 20, 30, 40, 0 } << QString() << QString()
            << QStringList { "-filter:v", "crop=x=10:y=20:w=in_w-10-30:h=in_h-20-40" };
        QTest::newRow("look-up table alone")
            << QVariantList() << "/luts/warm.cube" << QString()
            << QStringList { "-filter:v", "lut3d=/luts/warm.cube" };
        // A watermark is a second input, which a simple "-filter:v" chain cannot take. Hence the
        // extra "-i" and the switch to "-filter_complex:v".
        QTest::newRow("crop and watermark")
            << QVariantList { 1, 2, 30, 40 } << QString() << "/marks/logo.png"
            << QStringList { "-i", "/marks/logo.png", "-filter_complex:v",
                   "crop=30:40:1:2, overlay" };
        // The order of the filters matters: the watermark is laid on last, so it is neither
        // cropped nor changed by the colour table.
        QTest::newRow("all three") << QVariantList { 0, 0, 8, 8 } << "/l.cube"
                                   << "/m.png"
                                   << QStringList { "-i", "/m.png", "-filter_complex:v",
                                          "crop=8:8:0:0, lut3d=/l.cube, overlay" };
        QTest::newRow("watermark alone")
            << QVariantList() << QString() << "/m.png"
            << QStringList { "-i", "/m.png", "-filter_complex:v", "overlay" };
        // A path must stay one option of one filter, whatever characters it holds.
        QTest::newRow("look-up table path with graph syntax")
            << QVariantList() << "/l/a,b;c[d]:e'f\\g.cube" << QString()
            << QStringList { "-filter:v", "lut3d=/l/a\\,b\\;c\\[d\\]\\\\:e\\\\\\'f\\\\\\\\g.cube" };
    }

    void filter_pipeline()
    {
        QFETCH(QVariantList, crop);
        QFETCH(QString, lut);
        QFETCH(QString, mark);
        QFETCH(QStringList, expected);

        ov::ffmpeg wrapper;
        // The length of the list picks the setter: four values for an absolute crop, five for a
        // relative one. The fifth is only a marker and is not passed on; an empty list sets no
        // crop.
        if (crop.size() == 4)
            wrapper.set_crop(crop[0].toInt(), crop[1].toInt(), crop[2].toInt(), crop[3].toInt());
        if (crop.size() == 5)
            wrapper.set_crop_relative(
                crop[0].toInt(), crop[1].toInt(), crop[2].toInt(), crop[3].toInt());
        if (!lut.isEmpty())
            wrapper.set_lut(lut);
        if (!mark.isEmpty())
            wrapper.set_watermark(mark);
        // The graph-syntax row expects two rounds of escaping, one for the option and one for the
        // graph. A colon is escaped as an option character and that backslash is doubled for the
        // graph, giving two backslashes before it. A quote ends up behind three and a backslash
        // becomes four, while commas, semicolons and brackets matter to the graph alone and get
        // one.
        QCOMPARE(wrapper.build_filter_pipeline(), expected);

        wrapper.reset_parameters();
        QCOMPARE(wrapper.build_filter_pipeline(), QStringList());
    }

    void later_crop_replaces_earlier()
    {
        ov::ffmpeg wrapper;
        wrapper.set_crop(1, 2, 3, 4);
        // The two kinds of crop exclude each other: whichever was set last is the only one in the
        // filter text, in both directions.
        wrapper.set_crop_relative(5, 6, 7, 8);
        QCOMPARE(wrapper.build_filter_pipeline().last(),
            QStringLiteral("crop=x=5:y=6:w=in_w-5-7:h=in_h-6-8"));
        wrapper.set_crop(1, 2, 3, 4);
        QCOMPARE(wrapper.build_filter_pipeline().last(), QStringLiteral("crop=3:4:1:2"));
    }

    // The whole road through the real programs: probe, crop, colour table and watermark,
    // progress up to the last frame.
    void processes_a_video()
    {
        ov::ffmpeg wrapper;
        QVERIFY(wrapper.programs_found());
        const QString output = path(QStringLiteral("cropped.mp4"));
        const QString lut = path(QStringLiteral("identity.cube"));
        QVERIFY(write_file(lut, identity_lut));
        wrapper.set_input_file(input);
        wrapper.set_output_file(output);
        // The cut ends at 8+32 = 40 across and 4+24 = 28 down, inside the 64x48 clip, and its size
        // differs from the clip's so that a crop left out would show.
        wrapper.set_crop(8, 4, 32, 24);
        wrapper.set_lut(lut);
        wrapper.set_watermark(watermark);

        // The spies are attached before run(), as some outcomes are signalled before it returns.
        QSignalSpy probed(&wrapper, &ov::ffmpeg::probe_finished);
        QSignalSpy progress(&wrapper, &ov::ffmpeg::processing_progress);
        QSignalSpy done(&wrapper, &ov::ffmpeg::finished);
        QSignalSpy failed(&wrapper, &ov::ffmpeg::failed);
        wrapper.run();
        QVERIFY(done.wait(test_support::event_wait_ms()));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(probed.count(), 1);
        // The wrapper's own estimate: 25 frames a second for one second.
        QCOMPARE(wrapper.frame_count(), 25);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toFloat(), 1.0f);

        // The result is measured by a separate ffprobe process, not by the wrapper under test. The
        // 25 frames also show that the one-frame watermark did not cut the video short.
        const video_shape shape = probe(output);
        QCOMPARE(shape.width, 32);
        QCOMPARE(shape.height, 24);
        QCOMPARE(shape.frames, 25);
    }

    // Characters of the filter-graph syntax in the colour table's path reach ffmpeg as part of
    // the one path.
    void look_up_table_path_with_graph_syntax()
    {
        // The comma, brackets and semicolon sit in the folder's name, the quote and the colon in
        // the file's, so the path as a whole exercises the escaping against ffmpeg's own parser.
        const QString folder = path(QStringLiteral("odd, [name];"));
        QVERIFY(QDir().mkpath(folder));
        const QString lut = folder + QStringLiteral("/it's:a,b.cube");
        QVERIFY(write_file(lut, identity_lut));

        ov::ffmpeg wrapper;
        wrapper.set_input_file(input);
        wrapper.set_output_file(path(QStringLiteral("graded.mp4")));
        wrapper.set_lut(lut);
        QSignalSpy done(&wrapper, &ov::ffmpeg::finished);
        QSignalSpy failed(&wrapper, &ov::ffmpeg::failed);
        wrapper.run();
        // Waiting for either signal ends the test at once on a failure; waiting for finished alone
        // would use up the whole timeout first.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() + failed.count() > 0, test_support::event_wait_ms());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(probe(path(QStringLiteral("graded.mp4"))).frames, 25);
    }

    void without_filters_copies_without_any_program()
    {
        const QString output = path(QStringLiteral("copy.mp4"));
        // An output that already exists must be replaced, which the comparison of bytes at the end
        // proves.
        QVERIFY(write_file(output, "an older output"));
        const QString empty = path(QStringLiteral("no-programs"));
        QVERIFY(QDir().mkpath(empty));
        // The search path and the log both have to be in place before the wrapper is made, since
        // its search for the programs and the message about it are what is checked next.
        search_path only(empty);

        message_log log;
        ov::ffmpeg wrapper;
        QVERIFY(!wrapper.programs_found());
        QVERIFY(log.lines.contains(
            QStringLiteral("ffmpeg/ffprobe binary not found: ffmpeg: '', ffprobe: ''")));
        wrapper.set_input_file(input);
        wrapper.set_output_file(output);
        QSignalSpy done(&wrapper, &ov::ffmpeg::finished);
        wrapper.run();
        // No event loop has run since run() was called, so a copy signals its end before run()
        // returns. Receivers have to be connected beforehand.
        QCOMPARE(done.count(), 1);
        QFile a(input);
        QFile b(output);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    void missing_programs_fail_a_filtered_run()
    {
        const QString empty = path(QStringLiteral("no-programs"));
        QVERIFY(QDir().mkpath(empty));
        search_path only(empty);
        ov::ffmpeg wrapper;
        wrapper.set_input_file(input);
        wrapper.set_output_file(path(QStringLiteral("never.mp4")));
        // The crop is what makes this run need the programs; without it the input would simply be
        // copied.
        wrapper.set_crop(0, 0, 8, 8);
        QSignalSpy failed(&wrapper, &ov::ffmpeg::failed);
        wrapper.run();
        QCOMPARE(failed.count(), 1);
        // Probing is the first step of a filtered run, so missing programs are reported as a
        // failed probe, again before run() returns.
        QCOMPARE(failed.first().first().value<error>(), error::probe_failed);
        QVERIFY(!QFile::exists(path(QStringLiteral("never.mp4"))));
    }

    void copy_failure()
    {
        ov::ffmpeg wrapper;
        wrapper.set_input_file(path(QStringLiteral("missing.mp4")));
        wrapper.set_output_file(path(QStringLiteral("copy-of-missing.mp4")));
        QSignalSpy failed(&wrapper, &ov::ffmpeg::failed);
        QSignalSpy done(&wrapper, &ov::ffmpeg::finished);
        wrapper.run();
        QCOMPARE(done.count(), 0);
        QCOMPARE(failed.count(), 1);
        // No filter is set, so nothing is probed and a copy that fails counts as failed
        // processing.
        QCOMPARE(failed.first().first().value<error>(), error::processing_failed);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("video_input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<error>("expected");
        // The two rows fail at different steps: text content is turned down by the probe, while a
        // missing output folder is noticed only once the probe has passed and ffmpeg tries to
        // write.
        QTest::newRow("input is no video") << false << "out.mp4" << error::probe_failed;
        QTest::newRow("output folder missing")
            << true << "missing-folder/out.mp4" << error::processing_failed;
    }

    void failures()
    {
        QFETCH(bool, video_input);
        QFETCH(QString, output);
        QFETCH(error, expected);
        QString source = input;
        if (!video_input) {
            source = path(QStringLiteral("text.mp4"));
            QVERIFY(write_file(source, "no video at all"));
        }
        ov::ffmpeg wrapper;
        wrapper.set_input_file(source);
        wrapper.set_output_file(path(output));
        // Any filter would do here; it sends the run through ffprobe and ffmpeg instead of the
        // copy.
        wrapper.set_crop(0, 0, 16, 16);
        QSignalSpy failed(&wrapper, &ov::ffmpeg::failed);
        QSignalSpy done(&wrapper, &ov::ffmpeg::finished);
        wrapper.run();
        QVERIFY(failed.wait(test_support::event_wait_ms()));
        QCOMPARE(failed.first().first().value<error>(), expected);
        QCOMPARE(done.count(), 0);
    }

    void probe_result_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("frames");
        // 30000/1001 x 10 is about 299.7, and the count is cut to 299, not rounded up.
        QTest::newRow("NTSC rate") << QByteArray(R"({"streams":[{"avg_frame_rate":"30000/1001"}],)"
                                                 R"("format":{"duration":"10.0"}})")
                                   << 299;
        QTest::newRow("plain rate")
            << QByteArray(R"({"streams":[{"avg_frame_rate":"25"}],"format":{"duration":"4"}})")
            << 100;
        // ffprobe gives 0/0 when it knows no rate. That counts as 0 frames and must not become a
        // division by zero; -1 is kept for answers that are refused.
        QTest::newRow("no frames (0/0)")
            << QByteArray(R"({"streams":[{"avg_frame_rate":"0/0"}],"format":{"duration":"3"}})")
            << 0;
        QTest::newRow("keys missing") << QByteArray(R"({"streams":[]})") << 0;
        // Counts an int cannot hold are refused, not converted (undefined behaviour).
        QTest::newRow("huge duration") << QByteArray(
            R"({"streams":[{"avg_frame_rate":"25/1"}],"format":{"duration":"1e300"}})")
                                       << -1;
        // Each value is in range by itself, but 2147483647 x 1.5 is about 3.2 billion, beyond the
        // largest int. The check has to be on the product.
        QTest::newRow("just above int") << QByteArray(
            R"({"streams":[{"avg_frame_rate":"2147483647/1"}],"format":{"duration":"1.5"}})")
                                        << -1;
        QTest::newRow("infinite duration")
            << QByteArray(R"({"streams":[{"avg_frame_rate":"25"}],"format":{"duration":"inf"}})")
            << -1;
        QTest::newRow("nan rate") << QByteArray(
            R"({"streams":[{"avg_frame_rate":"nan"}],"format":{"duration":"4"}})")
                                  << -1;
        QTest::newRow("negative duration")
            << QByteArray(R"({"streams":[{"avg_frame_rate":"25"}],"format":{"duration":"-4"}})")
            << -1;
        // One below the largest int, so it must still be accepted and come out exact.
        QTest::newRow("largest count") << QByteArray(
            R"({"streams":[{"avg_frame_rate":"2147483646/1"}],"format":{"duration":"1"}})")
                                       << 2147483646;
    }

    void probe_result()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, frames);
        ov::ffmpeg wrapper;
        // The expected warning has to be announced before it is logged. QtTest fails the test if
        // it never comes, so this also checks that a refused count is reported.
        if (frames < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gives no usable frame count"));
        QSignalSpy probed(&wrapper, &ov::ffmpeg::probe_finished);
        // Arriving in two parts: nothing happens until the whole document is there.
        wrapper.read_probe_output(output.left(output.size() / 2));
        QCOMPARE(probed.count(), 0);
        QCOMPARE(wrapper.frame_count(), -1);
        wrapper.read_probe_output(output.mid(output.size() / 2));
        // The signal comes even when the count was refused and stays at -1, so receivers cannot
        // take it as proof of a usable count.
        QCOMPARE(probed.count(), 1);
        QCOMPARE(wrapper.frame_count(), frames);
    }

    // A probe answer that names a key twice is never taken (Qt would leak the first value).
    void probe_answer_with_a_key_twice()
    {
        ov::ffmpeg wrapper;
        QSignalSpy probed(&wrapper, &ov::ffmpeg::probe_finished);
        wrapper.read_probe_output(R"({"streams":[{"avg_frame_rate":"25"}],"streams":[],)"
                                  R"("format":{"duration":"4"}})");
        // Unlike an unusable count, this answer does not even end the probe: no signal is sent and
        // the count keeps its initial -1.
        QCOMPARE(probed.count(), 0);
        QCOMPARE(wrapper.frame_count(), -1);
    }

    // A probe answer larger than any probe writes is not kept: what comes after it is not
    // read either, however well-formed.
    void probe_answer_larger_than_it_can_be()
    {
        ov::ffmpeg wrapper;
        QSignalSpy probed(&wrapper, &ov::ffmpeg::probe_finished);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("larger than 1048576 bytes"));
        // Spaces are valid in front of a JSON document, so only the size can be the reason for
        // refusing this answer.
        const QByteArray space(64 * 1024, ' ');
        // The "<=" sends one block more than fits: with the limit of 1048576 bytes named in the
        // warning, 17 blocks of 65536 make 1114112.
        for (int i = 0; i * space.size() <= ov::ffmpeg::max_probe_output_bytes; ++i)
            wrapper.read_probe_output(space);
        wrapper.read_probe_output(
            R"({"streams":[{"avg_frame_rate":"25"}],"format":{"duration":"4"}})");
        QCOMPARE(probed.count(), 0);
        QCOMPARE(wrapper.frame_count(), -1);
        // The next run reads its probe again.
        wrapper.reset_parameters();
        wrapper.read_probe_output(
            R"({"streams":[{"avg_frame_rate":"25"}],"format":{"duration":"4"}})");
        QCOMPARE(probed.count(), 1);
        QCOMPARE(wrapper.frame_count(), 100);
    }

    // Keys Qt takes for one though their texts differ are refused alike; keys that only look
    // alike are read.
    void probe_answer_with_keys_qt_takes_for_one_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<int>("frames");
        QTest::newRow("byte order mark spelt twice")
            << json_keys_twice::byte_order_mark_spelt_twice() << -1;
        QTest::newRow("NUL at the same place") << json_keys_twice::nul_at_the_same_place() << -1;
        QTest::newRow("byte order mark before a key")
            << json_keys_twice::byte_order_mark_before_a_key() << 100;
    }
    void probe_answer_with_keys_qt_takes_for_one()
    {
        QFETCH(QByteArray, members);
        QFETCH(int, frames);
        ov::ffmpeg wrapper;
        QSignalSpy probed(&wrapper, &ov::ffmpeg::probe_finished);
        wrapper.read_probe_output(json_keys_twice::with_members(
            R"({"streams":[{"avg_frame_rate":"25/1"}],"format":{"duration":"4.000000"}})",
            members));
        // A refused answer sends no signal at all. The accepted one counts 25 x 4 = 100 frames,
        // the added members making no difference.
        QCOMPARE(probed.count(), frames < 0 ? 0 : 1);
        QCOMPARE(wrapper.frame_count(), frames);
    }

    void progress_reports_data()
    {
        QTest::addColumn<QByteArray>("probe_output");
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QVariantList>("expected"); // percent, remaining, valid per report

        const QByteArray hundred_frames
            = R"({"streams":[{"avg_frame_rate":"25/1"}],"format":{"duration":"4.000000"}})";
        // 50 of 100 frames are done, so the share is 0.5, and the 50 left at 25 a second take 2
        // seconds. The lines of one arrival make a single report, not one each.
        QTest::newRow("half way") << hundred_frames
                                  << QList<QByteArray> { "frame=50\nfps=25\nprogress=continue\n" }
                                  << QVariantList { 0.5f, 2.0f, true };
        // Without a rate there is still a share, but the remaining time is 0 and marked as not
        // valid.
        QTest::newRow("no rate yet") << hundred_frames << QList<QByteArray> { "frame=10\n" }
                                     << QVariantList { 0.1f, 0.0f, false };
        // "frame=7" has no line end yet and must be held back; read at once, it would report frame
        // 7. Joined with the next arrival it is 75, leaving 25 frames at 25 a second, or 1 second.
        QTest::newRow("line cut between arrivals")
            << hundred_frames << QList<QByteArray> { "frame=7", "5\nfps=25\n" }
            << QVariantList { 0.75f, 1.0f, true };
        QTest::newRow("broken line ignored")
            << hundred_frames << QList<QByteArray> { "frame=20\nnonsense\nfps=10\n" }
            << QVariantList { 0.2f, 8.0f, true };
        // With no total to measure against, the share stays 0 and the remaining time is not valid,
        // although a rate is known.
        QTest::newRow("no usable probe")
            << QByteArray(R"({"streams":[{"avg_frame_rate":"0/0"}],"format":{}})")
            << QList<QByteArray> { "frame=5\nfps=25\n" } << QVariantList { 0.0f, 0.0f, false };
        // The probe's count is an estimate: more frames than it said end at 1.
        QTest::newRow("past the probed count")
            << hundred_frames << QList<QByteArray> { "frame=150\nfps=25\n" }
            << QVariantList { 1.0f, 0.0f, true };
        // Frame numbers ffmpeg cannot reach are refused (the subtraction would overflow).
        QTest::newRow("lowest int frame")
            << hundred_frames << QList<QByteArray> { "frame=-2147483648\nfps=25\n" }
            << QVariantList {};
        QTest::newRow("frame beyond int")
            << hundred_frames << QList<QByteArray> { "frame=99999999999\nfps=25\n" }
            << QVariantList {};
        // A refused number gives no report and leaves nothing behind: the next arrival reports 25
        // of 100, with 75 frames left at 5 a second, or 15 seconds.
        QTest::newRow("refused, then a good one")
            << hundred_frames << QList<QByteArray> { "frame=-1\n", "frame=25\nfps=5\n" }
            << QVariantList { 0.25f, 15.0f, true };
        // A rate that is not a positive, finite number spoils only the remaining time; the share
        // of frames done is still reported.
        QTest::newRow("rate not a number")
            << hundred_frames << QList<QByteArray> { "frame=50\nfps=nan\n" }
            << QVariantList { 0.5f, 0.0f, false };
        QTest::newRow("negative rate")
            << hundred_frames << QList<QByteArray> { "frame=50\nfps=-25\n" }
            << QVariantList { 0.5f, 0.0f, false };
        QTest::newRow("infinite rate")
            << hundred_frames << QList<QByteArray> { "frame=50\nfps=inf\n" }
            << QVariantList { 0.5f, 0.0f, false };
    }

    void progress_reports()
    {
        QFETCH(QByteArray, probe_output);
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QVariantList, expected);
        ov::ffmpeg wrapper;
        // The probe answer must come first, as it supplies the total that the shares are measured
        // against.
        wrapper.read_probe_output(probe_output);
        QSignalSpy progress(&wrapper, &ov::ffmpeg::processing_progress);
        for (const QByteArray& bytes : arrivals) {
            // Only these two beginnings announce the warning. A new row with a refused frame
            // number written differently needs this condition widened.
            if (bytes.startsWith("frame=-") || bytes.startsWith("frame=9999"))
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a frame number"));
            wrapper.read_progress_output(bytes);
        }
        // The expected list is flat, three values to a report, so an empty list demands that no
        // report was sent.
        QCOMPARE(progress.count(), expected.size() / 3);
        for (int i = 0; i < progress.count(); ++i) {
            QCOMPARE(progress[i][0].toFloat(), expected[3 * i].toFloat());
            QCOMPARE(progress[i][1].toFloat(), expected[3 * i + 1].toFloat());
            QCOMPARE(progress[i][2].toBool(), expected[3 * i + 2].toBool());
        }
    }

    // Outcomes the real programs cannot be made to give, from stand-ins on the search path.
    void outcomes_of_stand_ins_data()
    {
        QTest::addColumn<QByteArray>("probe_body");
        QTest::addColumn<QByteArray>("ffmpeg_body");
        QTest::addColumn<int>("outcome"); // 0 finished, else the error
        // 25 frames a second for 2 seconds: the wrapper expects 50 frames, which is what the first
        // row reports at its end.
        const QByteArray probe_ok
            = "echo "
              "'{\"streams\":[{\"avg_frame_rate\":\"25\"}],\"format\":{\"duration\":\"2\"}}'\n";
        QTest::newRow("ends with its end report")
            << probe_ok << QByteArray("printf 'frame=50\\nfps=25\\nprogress=end\\n'\n") << 0;
        // Exit code 0 alone is not success; without "progress=end" the output may be incomplete.
        QTest::newRow("exits 0 without end report")
            << probe_ok << QByteArray("printf 'frame=10\\nprogress=continue\\n'\n")
            << int(error::processing_failed);
        // "$$" is the script's own process id, so the shell ends itself by a signal and QProcess
        // sees a crash, not an exit code.
        QTest::newRow("processing crashes")
            << probe_ok << QByteArray("kill -SEGV $$\n") << int(error::processing_failed);
        QTest::newRow("probe cannot start")
            << QByteArray() << QByteArray("exit 0\n") << int(error::probe_failed);
        QTest::newRow("processing cannot start")
            << probe_ok << QByteArray() << int(error::processing_failed);
    }

    void outcomes_of_stand_ins()
    {
        QFETCH(QByteArray, probe_body);
        QFETCH(QByteArray, ffmpeg_body);
        QFETCH(int, outcome);
        // The row's name, with its spaces replaced, names the folder, so no row finds the scripts
        // of another.
        const QString folder = stand_ins(QString::fromLatin1(QTest::currentDataTag())
                                             .replace(QLatin1Char(' '), QLatin1Char('_')),
            probe_body, ffmpeg_body);
        QVERIFY(!folder.isEmpty());
        // An empty body stands for a program that exists but cannot be started.
        for (const QString& name : { QStringLiteral("ffprobe"), QStringLiteral("ffmpeg") }) {
            const QByteArray body = name == QLatin1String("ffprobe") ? probe_body : ffmpeg_body;
            // The file exists and is executable, so the search still finds it, but the system
            // cannot start it because its interpreter is missing.
            if (body.isEmpty())
                QVERIFY(write_file(
                    folder + QLatin1Char('/') + name, "#!/nonexistent/interpreter\n", true));
        }
        // The path now holds nothing but the two scripts. They still run because their shell is
        // named by its full path and echo, printf, kill and exit are built into it.
        search_path only(folder);
        ov::ffmpeg wrapper;
        QVERIFY(wrapper.programs_found());
        wrapper.set_input_file(input);
        wrapper.set_output_file(path(QStringLiteral("stand-in-output.mp4")));
        wrapper.set_crop(0, 0, 8, 8);
        QSignalSpy done(&wrapper, &ov::ffmpeg::finished);
        QSignalSpy failed(&wrapper, &ov::ffmpeg::failed);
        wrapper.run();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() + failed.count() > 0, test_support::event_wait_ms());
        // 0 stands for finished, which works only as long as neither expected error has the value
        // 0. Either way exactly one of the two signals may come, and only once.
        if (outcome == 0) {
            QCOMPARE(failed.count(), 0);
            QCOMPARE(done.count(), 1);
        } else {
            QCOMPARE(done.count(), 0);
            QCOMPARE(failed.count(), 1);
            QCOMPARE(int(failed.first().first().value<error>()), outcome);
        }
    }
};

// A QCoreApplication is enough: the runs need an event loop for their processes and signals, but
// no display.
QTEST_GUILESS_MAIN(tst_ffmpeg)
#include "tst_ffmpeg.moc"
