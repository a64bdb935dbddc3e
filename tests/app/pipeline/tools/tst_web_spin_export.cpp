// file_copier's web-spin export against the simulated web-spin tool started from its bundle, with
// the real exiftool: the input folder by method, the warnings, the metadata in every picture,
// the command sequence with its optional parts and the settings-packet JSON byte for byte, the
// values captured at the start, the end on "ActionDone" "Export", and a tool that crashes
// mid-export.
#include "pipeline/tools/hotspot_source.h"
#include "pipeline/workspace/file_copier.h"
#include "tool_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "ov/widgets/application_log.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>

using namespace tool_test;

namespace {

// Runs file_copier's web-spin export from start to end against a simulated program that the copier
// launches itself, and compares three views of it: the copier's signals and counters, the
// program's record of messages, and the files in the workspace. init() lays out a fresh workspace,
// and a test fills its input folder, sets the program's options and calls start_korvelle(). That
// call returns before the export is made, so tests wait for a signal or poll the record. Options
// must be set before the start, and signal spies are created before it so that they miss nothing.
// Message boxes are collected as "title|text" instead of being shown.
class test_tour : public hotspot_source {
public:
    QJsonArray interior;
    QJsonArray exterior;
    QJsonArray get_hotspot_data(hotspot_type type) const override
    {
        // Every type other than interior gets the exterior list.
        return type == hotspot_type::interior ? interior : exterior;
    }
};

// Text that does not parse gives an empty array and no error, so a typing mistake in a test would
// show up as missing hotspots.
QJsonArray json_array(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Reads the tag back with the real exiftool, independent of the code that wrote it. A picture
// without the tag gives an empty string, which the tests use as the sign that a picture was left
// alone.
QString user_comment(const QString& path)
{
    QProcess process;
    // -s3 prints the bare value without the tag name, and the charset option keeps the umlaut of
    // "Autohaus Süd" intact.
    process.start(QStringLiteral("exiftool"),
        { QStringLiteral("-s3"), QStringLiteral("-charset"), QStringLiteral("UTF8"),
            QStringLiteral("-UserComment"), path });
    // Also fails when exiftool could not be started. The text returned then matches neither a
    // written comment nor an empty one, so the comparison fails visibly.
    if (!process.waitForFinished(test_support::event_wait_ms()))
        return QStringLiteral("<exiftool did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Shortens requests to "DoAction:Export", or to the bare command where there is no Name argument,
// as with "LoadFiles".
QStringList command_names(const QList<request>& list)
{
    QStringList result;
    for (const request& next : list) {
        const QString name = next.arguments.value(QStringLiteral("Name")).toString();
        result << next.command + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
    }
    return result;
}

// Packet contents by name.
void fill_packet(const QString& kind)
{
    // The packet is a shared instance, so it is reset before each fill. Values not set afterwards
    // keep their initial state and are expected to be absent from the JSON.
    settings_packet::init();
    settings_packet& packet = *settings_packet::instance;
    // Set for every kind, even "none". The rows without a tour expect no "images_hotspots", which
    // shows that this list goes out only together with a tour.
    packet.images_hotspots = json_array(R"([{"id":1,"image":"x"}])");
    if (kind == QLatin1String("output size")) {
        packet.output_size = QSize(1920, 1080);
    } else if (kind == QLatin1String("everything")) {
        packet.output_size = QSize(1920, 1080);
        packet.output_preview_size = QSize(320, 240);
        packet.panorama_pitch = 5;
        packet.panorama_yaw = -90;
        packet.panorama_auto_rotate = -2;
        packet.invert_rotation = true;
    }
}

} // namespace

// Holds what outlives a single test. The copier and the program belong to each test, with the
// program's object declared first so that the copier is destroyed before it.
class tst_web_spin_export : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ov::application_log> log;
    QString workspace;

    // The three names make up the comment written into the pictures, "Autohaus Süd V1 L". The
    // umlaut is there to catch a wrong encoding on the way.
    std::unique_ptr<file_copier> make_copier(const bundled_tools& tools)
    {
        auto copier = std::make_unique<file_copier>(*log);
        copier->set_tool_port_lookup(tools.lookup());
        copier->set_project_name(QStringLiteral("Autohaus Süd"));
        copier->set_project_id(QStringLiteral("V1"));
        copier->set_label_name(QStringLiteral("L"));
        return copier;
    }

    QString folder(const char* name) const { return workspace + QLatin1Char('/') + name; }

    // Pictures in a folder of the workspace.
    void pictures(const char* name, const QStringList& files)
    {
        // QVERIFY returns from this helper only. A picture that cannot be written marks the test
        // as failed, but the calling test goes on.
        for (const QString& file : files)
            QVERIFY(write_picture(folder(name) + QLatin1Char('/') + file));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // These names select the QSettings store that init() clears, so they have to be set before
        // the first test.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_web_spin_export"));
        log = std::make_unique<ov::application_log>(nullptr);
    }

    void init()
    {
        config_test::fresh_config();
        QSettings().clear();
        // A responder left by an earlier test would otherwise go on answering boxes in this one.
        ov::message_box::set_test_responder({});
        // The packet is shared by the whole process, and export_sequence() leaves values in it.
        settings_packet::init();
        static int number = 0;
        workspace = dir.filePath(QStringLiteral("workspace%1").arg(++number));
        // The four folders exist but are empty, so a test that fills just one of them also checks
        // that the others are not used.
        for (const char* name : { "TempCamera", "TempExtracted", "TempHtml360", "TempInterior360" })
            QVERIFY(QDir().mkpath(folder(name)));
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, workspace);
        // Comes after the settings are cleared, so that nothing it configures is wiped.
        // missing_program() then overrides the program's path for itself.
        bundled_tools::configure();
    }

    void export_sequence_data();
    void export_sequence();
    void values_captured_at_the_start_and_calls_while_starting();
    void empty_input_folder();
    void overflow_warning_data();
    void overflow_warning();
    void missing_program();
    void crash_mid_export_then_next_start_works();
    void dropped_connection_sends_what_was_not_answered_data();
    void dropped_connection_sends_what_was_not_answered();
    void export_without_report_is_told_once();
    void one_export_at_a_time_each_ended_before_the_next();
    void a_refused_export_is_told_and_not_waited_for();
    void an_export_taken_before_a_drop_is_waited_for();
    void a_whole_output_is_an_export_made_without_its_report();
    void an_ended_shots_output_that_stays_holds_the_next_export();
    void shutdown_only_a_connected_tool();
};

// Each row names the settings and what has to reach the program. An empty panorama means no second
// LoadFiles. For the JSON a null string means that SetSPBData is not sent at all, while "{}" means
// it is sent with an empty object.
void tst_web_spin_export::export_sequence_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("method_detail");
    QTest::addColumn<bool>("with_interior");
    QTest::addColumn<QStringList>("panoramas");
    QTest::addColumn<bool>("with_spb_data");
    QTest::addColumn<QString>("packet");
    QTest::addColumn<bool>("with_tour");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("panorama");
    QTest::addColumn<QString>("json");

    // Method 1 leaves the pictures where the camera put them; the other methods in these rows read
    // from TempExtracted.
    QTest::newRow("no background removal, plain")
        << 1 << 3 << false << QStringList() << false << "none" << false << "TempCamera" << QString()
        << QString();
    // Of the two panoramas pano2 is taken, so the digits are compared as numbers: as plain text
    // "pano10.jpg" would come first. The tour's exterior list becomes "hotspots" and its interior
    // list "hotspots_panorama", with the keys of every object in alphabetical order.
    QTest::newRow("masking, interior and tour")
        << 2 << 1 << true << QStringList { "pano10.jpg", "pano2.jpg" } << true << "output size"
        << true << "TempExtracted"
        << "pano2.jpg"
        << QStringLiteral(
               "{\"hotspots\":[{\"image\":\"/w/Türe.jpg\",\"name\":\"Türe\",\"required\":"
               "true}],\"hotspots_panorama\":[{\"name\":\"Sitze\"}],\"images_hotspots\":"
               "[{\"id\":1,\"image\":\"x\"}],\"output_height\":1080,\"output_width\":"
               "1920}");
    // The interior is wanted but its folder is empty: the export goes on without a panorama and
    // without an error.
    QTest::newRow("chroma keying, empty interior, packet without tour")
        << 3 << 1 << true << QStringList() << true << "everything" << false << "TempExtracted"
        << QString()
        << QStringLiteral("{\"invert_rotation\":true,\"output_height\":1080,"
                          "\"output_preview_height\":240,\"output_preview_width\":320,"
                          "\"output_width\":1920,\"panorama_auto_rotate\":-2,\"panorama_pitch\":5,"
                          "\"panorama_yaw\":-90}");
    // A panorama lies ready but the interior is not wanted, so it must not be loaded.
    QTest::newRow("nothing in the packet, no tour")
        << 4 << 1 << false << QStringList { "pano.jpg" } << true << "none" << false
        << "TempExtracted" << QString() << QStringLiteral("{}");
    // The flag decides alone: a filled packet and a tour do not bring SetSPBData about.
    QTest::newRow("packet data not wanted, tour given")
        << 2 << 3 << false << QStringList { "pano.jpg" } << false << "everything" << true
        << "TempExtracted" << QString() << QString();
}

// Builds the expected commands from the row and then checks the arguments of each, so a change to
// the order or to the optional parts has to be made in both places.
void tst_web_spin_export::export_sequence()
{
    QFETCH(int, method);
    QFETCH(int, method_detail);
    QFETCH(bool, with_interior);
    QFETCH(QStringList, panoramas);
    QFETCH(bool, with_spb_data);
    QFETCH(QString, packet);
    QFETCH(bool, with_tour);
    QFETCH(QString, input);
    QFETCH(QString, panorama);
    QFETCH(QString, json);
    QSettings settings;
    settings_keys::postprocessing_method.set_value(settings, method);
    // In the first four rows this setting would lead to the wrong folder if the export went by it
    // instead of the regular method.
    settings_keys::postprocessing_method_detail.set_value(settings, method_detail);
    settings_keys::korvelle_vertical_layers.set_value(settings, 2);
    settings_keys::exif_copyright.set_value(settings, QStringLiteral("Studio"));
    fill_packet(packet);
    test_tour tour;
    tour.exterior = json_array(R"([{"name":"Türe","required":true,"image":"/w/Türe.jpg"}])");
    tour.interior = json_array(R"([{"name":"Sitze"}])");
    const QStringList inputs { "capt0000010.jpg", "capt0000002.jpg", "capt0000001.jpg",
        "capt0000003.jpg" };
    // The input folder is the only one of the two candidates that gets pictures, so looking in the
    // other would end in the "No files found" box.
    pictures(input.toUtf8().constData(), inputs);
    pictures("TempInterior360", panoramas);

    bundled_tools tools;
    auto copier = make_copier(tools);
    // Connected before the start, so the signal cannot be missed.
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QVERIFY(copier->start_korvelle(with_interior, with_spb_data, with_tour ? &tour : nullptr));
    // The export counts from the moment it is accepted, before the program has answered anything.
    QCOMPARE(copier->korvelle_exports_under_way(), 1);

    // Every picture carries the shot's metadata before the tool has seen anything.
    for (const QString& file : inputs)
        QCOMPARE(user_comment(folder(input.toUtf8().constData()) + QLatin1Char('/') + file),
            QStringLiteral("Autohaus Süd V1 L"));

    // Waiting runs the event loop, which the copier needs to talk to the program. The signal comes
    // with the program's own report and not with its reply to the Export command.
    QVERIFY(done.wait(wait_ms));
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    const QList<request> sent = requests(tools.record(QStringLiteral("korvelle")));
    // Reset comes first and Export last, with the optional parts between the input and the Export.
    // The tool has to know all of them before it begins.
    QStringList expected { "DoAction:Reset", "SetPath:ExportLocation", "SetPath:OutputFolder",
        "LoadFiles" };
    if (!panorama.isEmpty())
        expected << "LoadFiles";
    if (!json.isNull())
        expected << "DoAction:SetSPBData";
    expected << "DoAction:Export";
    QCOMPARE(command_names(sent), expected);
    QCOMPARE(sent[1].arguments,
        QVariantMap({ { "Name", "ExportLocation" }, { "Value", folder("TempHtml360") } }));
    // The output folder is a name relative to the export location, so the result lands in
    // TempHtml360/korvelle.
    QCOMPARE(
        sent[2].arguments, QVariantMap({ { "Name", "OutputFolder" }, { "Value", "korvelle" } }));
    QCOMPARE(sent[3].arguments,
        QVariantMap({ { "Files", QStringList { folder(input.toUtf8().constData()) } } }));
    // Index of the first command after the fixed four. It moves on only past optional parts that
    // are present, so Export is found at 4, 5 or 6.
    int next = 4;
    if (!panorama.isEmpty())
        QCOMPARE(sent[next++].arguments,
            QVariantMap({ { "InteriorPanorama",
                folder("TempInterior360") + QLatin1Char('/') + panorama } }));
    if (!json.isNull()) {
        // The packet travels as JSON text inside a string and not as a nested map, which a
        // comparison of contents alone might not reveal.
        QCOMPARE(
            sent[next].arguments.value(QStringLiteral("JSON")).userType(), int(QMetaType::QString));
        QCOMPARE(sent[next++].arguments.value(QStringLiteral("JSON")).toString(), json);
    }
    // VLayers is the vertical-layers setting made above, sent along with the Export itself.
    QCOMPARE(sent[next].arguments, QVariantMap({ { "Name", "Export" }, { "VLayers", 2 } }));

    // The tool made its presentation from the input folder.
    QVERIFY(QFileInfo::exists(folder("TempHtml360") + QStringLiteral("/korvelle/index.html")));
    // Ends the program before the test's objects go.
    copier->shutdown();
}

// Two exports are requested in a row without a return to the event loop, so both are waiting when
// the setting changes.
void tst_web_spin_export::values_captured_at_the_start_and_calls_while_starting()
{
    QSettings settings;
    settings_keys::korvelle_vertical_layers.set_value(settings, 3);
    pictures("TempCamera", { "a.jpg" });
    bundled_tools tools;
    auto copier = make_copier(tools);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // Shows that no command can have gone out yet, so the values checked below were stored by the
    // start calls.
    QVERIFY(!copier->tool_korvelle().is_connected());
    // Changed after both starts: if the setting were read at sending time, the Exports would carry
    // 5.
    settings_keys::korvelle_vertical_layers.set_value(settings, 5);

    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    // Two exports of five commands each. The record is written by another process, so it is
    // polled.
    QTRY_COMPARE_WITH_TIMEOUT(record.requests_in().size(), 10, wait_ms);
    const QList<request> sent = requests(record);
    const QStringList once { "DoAction:Reset", "SetPath:ExportLocation", "SetPath:OutputFolder",
        "LoadFiles", "DoAction:Export" };
    // The second sequence follows the first as a whole; mixed commands would let one export's
    // Reset disturb the other.
    QCOMPARE(command_names(sent), once + once);
    // Positions 4 and 9 are the Exports that close each group of five.
    QCOMPARE(sent[4].arguments.value(QStringLiteral("VLayers")), QVariant(3));
    QCOMPARE(sent[9].arguments.value(QStringLiteral("VLayers")), QVariant(3));
    copier->shutdown();
}

// The check for input comes before everything else: no program is started, no export is counted
// and no metadata is written.
void tst_web_spin_export::empty_input_folder()
{
    // Pictures where the method does not look: masking puts its results into TempExtracted.
    QSettings settings;
    settings_keys::postprocessing_method.set_value(settings, 2);
    pictures("TempCamera", { "a.jpg" });
    boxes shown;
    bundled_tools tools;
    auto copier = make_copier(tools);
    // The second flag asks for packet data, which must not matter when there is nothing to export.
    QVERIFY(!copier->start_korvelle(false, true, nullptr));
    QCOMPARE(shown.shown,
        QStringList { "No files found|There are no files in the 360 Korvelle input folder.\nIf "
                      "you have post processing enabled make sure to run the post processing "
                      "step before starting 360 Korvelle." });
    QCOMPARE(copier->tool_korvelle().child().state(), QProcess::NotRunning);
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    // The pictures in the folder that was not chosen have to stay as they were.
    QCOMPARE(user_comment(folder("TempCamera") + QStringLiteral("/a.jpg")), QString());
}

void tst_web_spin_export::overflow_warning_data()
{
    QTest::addColumn<bool>("go_on");
    QTest::newRow("abort") << false;
    QTest::newRow("continue") << true;
}

// The names 0009999 and 0010000 trigger the question. The answer decides everything after it: the
// return value, the metadata and the launch of the program.
void tst_web_spin_export::overflow_warning()
{
    QFETCH(bool, go_on);
    pictures("TempCamera", { "capt0009999.jpg", "capt0010000.jpg" });
    // Answers each box in the operator's place, with Yes to go on and No to stop.
    boxes shown([go_on](ov::message_box&) { return go_on ? QMessageBox::Yes : QMessageBox::No; });
    bundled_tools tools;
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QCOMPARE(copier->start_korvelle(false, false, nullptr), go_on);
    QCOMPARE(shown.shown.size(), 1);
    QVERIFY(shown.shown.first().startsWith(QStringLiteral("Possible filename overflow detected|")));
    // The question comes before the pictures are touched, so after No they carry no comment.
    QCOMPARE(user_comment(folder("TempCamera") + QStringLiteral("/capt0009999.jpg")),
        go_on ? QStringLiteral("Autohaus Süd V1 L") : QString());
    if (go_on) {
        QVERIFY(done.wait(wait_ms));
        copier->shutdown();
    } else {
        QCOMPARE(copier->tool_korvelle().child().state(), QProcess::NotRunning);
    }
}

// The program is looked for before the pictures are written to, so a wrong path leaves the input
// folder unchanged and a later start finds it as it was.
void tst_web_spin_export::missing_program()
{
    QSettings settings;
    settings_keys::path_360korvelle.set_value(settings, QString());
    pictures("TempCamera", { "a.jpg" });
    boxes shown;
    bundled_tools tools;
    auto copier = make_copier(tools);
    QVERIFY(!copier->start_korvelle(false, false, nullptr));
    // The box shows the path that was tried, including the part added to the setting, so the
    // operator sees where the program was expected.
    QCOMPARE(shown.shown,
        QStringList { "360 Korvelle not found|The 360 Korvelle executable could not be found.\n"
                      "Please check the path in the settings dialog.\n\nCurrent path: "
                      "/Contents/MacOS/360_Korvelle" });
    QCOMPARE(user_comment(folder("TempCamera") + QStringLiteral("/a.jpg")), QString());
}

// A crash must leave the copier able to start again: the lost export is told and counted out, and
// the next one launches the program anew.
void tst_web_spin_export::crash_mid_export_then_next_start_works()
{
    pictures("TempCamera", { "a.jpg", "b.jpg" });
    boxes shown;
    bundled_tools tools;
    // Makes the simulated program crash when the Export arrives, after it has taken all the
    // commands before it.
    tools.set_options(QStringLiteral("--crash-on DoAction:Export"));
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    QVERIFY(failed.wait(wait_ms));
    QCOMPARE(done.count(), 0);
    // The lost export is no longer counted, otherwise it would hold back the next one.
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    QCOMPARE(shown.shown,
        QStringList { "360 Korvelle did not finish|360 Korvelle ended or could not be reached "
                      "before the web-spin export was finished.\nPlease start the web-spin "
                      "processing again." });
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    QCOMPARE(record.count_event(QStringLiteral("crash")), 1);

    // The next start launches the tool again and the export goes through.
    QTRY_VERIFY_WITH_TIMEOUT(!copier->tool_korvelle().is_connected(), wait_ms);
    // Clears the crash option, or the second run would end the same way.
    tools.set_options();
    // Left by the crashed run. It is removed before the next launch so that the old port is not
    // taken for the new program's.
    QFile::remove(tools.dir.filePath(QStringLiteral("korvelle.port")));
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    QVERIFY(done.wait(wait_ms));
    QCOMPARE(done.count(), 1);
    // Both counters cover the whole test: one failure from the first run, one success from the
    // second, and nothing reported twice.
    QCOMPARE(failed.count(), 1);
    // The record spans both runs, so two starts mean that the program was really launched again.
    QCOMPARE(record.count_event(QStringLiteral("started")), 2);
    QCOMPARE(shown.shown.size(), 1);
    copier->shutdown();
}

void tst_web_spin_export::dropped_connection_sends_what_was_not_answered_data()
{
    // Each row drops the connection at another point of the sequence, from its first command to
    // its last.
    QTest::addColumn<QString>("drop_on");
    QTest::newRow("reset") << "DoAction:Reset";
    QTest::newRow("export location") << "SetPath:ExportLocation";
    QTest::newRow("input") << "LoadFiles";
    QTest::newRow("export") << "DoAction:Export";
}

// The connection closes as one of the export's commands arrives, the program running on: the
// commands it has not replied to go out again, in their order, on the connection made again, and
// the export is made and reported. Nothing is told: nothing failed.
void tst_web_spin_export::dropped_connection_sends_what_was_not_answered()
{
    QFETCH(QString, drop_on);
    pictures("TempCamera", { "a.jpg", "b.jpg" });
    boxes shown;
    bundled_tools tools;
    tools.set_options(QStringLiteral("--drop-on ") + drop_on);
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    // Started once only: the sending after the drop is up to the copier and needs no second call.
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    QVERIFY(done.wait(wait_ms));
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(shown.shown, QStringList());

    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    // The drop happens once, so the repeated command gets through the second time.
    QCOMPARE(record.count_event(QStringLiteral("dropped_on")), 1);
    // A single start proves that the copier connected again to the running program instead of
    // launching another.
    QCOMPARE(record.count_event(QStringLiteral("started")), 1);
    // What came on the connection made again: the rest of the sequence, from the first command
    // not replied to, which is the dropped one or one before it.
    QStringList again;
    bool dropped = false;
    // Everything before the drop is skipped. From there on the requests coming in to the program
    // are collected, in the same short form as command_names() gives.
    for (const QVariantMap& line : record.lines()) {
        dropped = dropped || line.value(QStringLiteral("event")) == QLatin1String("dropped_on");
        if (dropped && line.value(QStringLiteral("kind")) == QLatin1String("request")
            && line.value(QStringLiteral("dir")) == QLatin1String("in")) {
            const QString name
                = line.value(QStringLiteral("args")).toMap().value("Name").toString();
            again << line.value(QStringLiteral("command")).toString()
                    + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
        }
    }
    const QStringList sequence { "DoAction:Reset", "SetPath:ExportLocation", "SetPath:OutputFolder",
        "LoadFiles", "DoAction:Export" };
    // The dropped command and all after it must come again. For "LoadFiles", at index 3 of 5, that
    // makes at least two: LoadFiles and Export.
    QVERIFY2(
        again.size() >= sequence.size() - sequence.indexOf(drop_on), qPrintable(again.join(' ')));
    // What came again must be an unbroken end of the sequence. With three commands the list has to
    // be OutputFolder, LoadFiles and Export, so a gap, a double or a changed order fails.
    QCOMPARE(again, sequence.mid(sequence.size() - again.size()));
    QVERIFY(QFileInfo::exists(folder("TempHtml360") + QStringLiteral("/korvelle/index.html")));
    copier->shutdown();
}

// An export that the program begins but never reports: once its report limit has run out the
// program counts as not answering, told once; the export stays under way for the shot, marked so,
// and the program's end at the application's close is no failure.
void tst_web_spin_export::export_without_report_is_told_once()
{
    pictures("TempCamera", { "a.jpg" });
    boxes shown;
    bundled_tools tools;
    tools.set_options(QStringLiteral("--endless-export"));
    auto copier = make_copier(tools);
    // In milliseconds: the box below speaks of 2 seconds. It is kept well short of the usual limit
    // so that the test need not wait for long.
    copier->set_korvelle_report_limit(2000);
    QSignalSpy silent(copier.get(), &file_copier::korvelle_not_answering);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    QVERIFY(silent.wait(wait_ms));
    QCOMPARE(shown.shown,
        QStringList { "360 Korvelle does not answer|360 Korvelle has not reported the end of the "
                      "web-spin export within 2 seconds and may hang.\nPlease check 360 Korvelle "
                      "and restart it if it hangs. Finalize lets you wait for the web spin or "
                      "finalize the shot without it." });
    // An overdue export is not given up. It still counts for the shot and is also counted as
    // overdue, so the operator can choose to go on waiting for it.
    QCOMPARE(copier->korvelle_exports_under_way(), 1);
    QCOMPARE(copier->korvelle_exports_of_shot(), 1);
    QCOMPARE(copier->korvelle_exports_of_shot_overdue(), 1);
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    // The program did begin the export, so the silence is a missing report and not a lost command.
    QCOMPARE(record.count_event(QStringLiteral("export_endless")), 1);

    // Another shot: the export belongs to the one before, and past its bound it holds no
    // export of the next shot.
    copier->korvelle_shot_over();
    // Ending the shot takes the overdue export out of both counts. An export still within its
    // limit would stay under way, as the next test shows.
    QCOMPARE(copier->korvelle_exports_of_shot(), 0);
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    copier->shutdown();
    // The program ends on its own time after shutdown(), so its state is polled.
    QTRY_COMPARE_WITH_TIMEOUT(
        copier->tool_korvelle().child().state(), QProcess::NotRunning, wait_ms);
    // The silence is told once even though the export never ended, and closing adds neither a
    // failure nor a box.
    QCOMPARE(silent.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(shown.shown.size(), 1);
}

// Two exports started back to back, of two shots: the second goes out only once the first has
// reported, and what the first wrote for the shot that ended since is set aside, not left for
// the second shot's web spin, and told.
void tst_web_spin_export::one_export_at_a_time_each_ended_before_the_next()
{
    pictures("TempCamera", { "a.jpg", "b.jpg" });
    boxes shown;
    bundled_tools tools;
    // A slow export leaves time to end the shot and start another while the program is still at
    // work.
    tools.set_options(QStringLiteral("--export-time 1000"));
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    // One that its shot's end finds not yet handed to the program is dropped: nothing of it is
    // made.
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // The event loop has not run since the start, so nothing was handed over and the export can
    // simply be dropped.
    copier->korvelle_shot_over();
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // Waits until the program has the Export. From here on ending the shot cannot take it back,
    // which is the case this test needs.
    QTRY_VERIFY_WITH_TIMEOUT(record.commands_in().contains("DoAction:Export"), wait_ms);
    copier->korvelle_shot_over();
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // Two are under way, the ended shot's and the new one, but only one belongs to the current
    // shot.
    QCOMPARE(copier->korvelle_exports_under_way(), 2);
    QCOMPARE(copier->korvelle_exports_of_shot(), 1);
    // Only the second shot's report is its own.
    QVERIFY(done.wait(wait_ms));
    // Two exports were finished and one signal came: the ended shot's result is not announced as a
    // success of the new shot.
    QCOMPARE(done.count(), 1);
    QCOMPARE(copier->korvelle_exports_under_way(), 0);

    // Reduces the record to where an export begins and where it is reported. A request going out
    // from the program is its report, and a Reset coming in opens the next export.
    QStringList order;
    for (const QVariantMap& line : record.lines()) {
        const bool in = line.value(QStringLiteral("dir")) == QLatin1String("in");
        const QString kind = line.value(QStringLiteral("kind")).toString();
        if (in && kind == QLatin1String("request")
            && line.value(QStringLiteral("args")).toMap().value("Name") == "Reset")
            order << QStringLiteral("reset");
        else if (!in && kind == QLatin1String("request"))
            order << QStringLiteral("report");
        else if (!in && kind == QLatin1String("reply"))
            QVERIFY2(line.value(QStringLiteral("value")) != QVariant(false),
                qPrintable(line.value(QStringLiteral("id")).toString()));
    }
    // Each Reset is followed by a report before the next Reset. There are two pairs and not three,
    // because the export dropped at the beginning never reached the program.
    QCOMPARE(order, QStringList({ "reset", "report", "reset", "report" }));
    // One folder was moved away, the ended shot's output. The second shot's own output stays in
    // place, as the next check shows.
    QCOMPARE(QDir(workspace + QStringLiteral("/Cleanup"))
                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                 .size(),
        1);
    QVERIFY(QFileInfo::exists(folder("TempHtml360") + QStringLiteral("/korvelle/index.html")));
    // The operator is told where the ended shot's web spin went.
    QCOMPARE(shown.shown,
        QStringList { QStringLiteral("Web spin set aside|360 Korvelle finished the web spin of a "
                                     "shot that has ended. It is no web spin of the shot under "
                                     "way and was moved to\n")
            + QDir::toNativeSeparators(workspace + QStringLiteral("/Cleanup/TempHtml360")) });
    copier->shutdown();
}

// What the cancelled shot's export wrote cannot be moved into the clean-up folder (a file stands
// where that folder would be): the next shot's export is not written over it. It is told as not
// made, nothing more goes to the program, and the earlier output stays as it was.
void tst_web_spin_export::an_ended_shots_output_that_stays_holds_the_next_export()
{
    pictures("TempCamera", { "a.jpg", "b.jpg" });
    QVERIFY(QDir(workspace).exists() || QDir().mkpath(workspace));
    // A plain file with the name of the clean-up folder keeps that folder from being created, so
    // the move has to fail.
    QFile blocker(workspace + QStringLiteral("/Cleanup"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    boxes shown;
    bundled_tools tools;
    tools.set_options(QStringLiteral("--export-time 1000"));
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // As in the test before, the shot must end while the program is already making its export, or
    // there would be no output to move.
    QTRY_VERIFY_WITH_TIMEOUT(record.commands_in().contains("DoAction:Export"), wait_ms);
    copier->korvelle_shot_over();
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // The failure belongs to the second export. It comes once the first has finished and its
    // output could not be moved.
    QVERIFY(failed.wait(wait_ms));
    // Neither export is reported as done: the first has lost its shot and the second was not made.
    QCOMPARE(done.count(), 0);
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    // One Export in the whole record: the second was stopped before it could write over the first.
    QCOMPARE(record.commands_in().count("DoAction:Export"), 1);
    QVERIFY(QFileInfo::exists(folder("TempHtml360") + QStringLiteral("/korvelle/index.html")));
    QCOMPARE(shown.shown,
        QStringList { "360 Korvelle did not finish|The web spin of a shot that has ended lies in "
                      "the folder \"TempHtml360\" and could not be moved into the folder "
                      "\"Cleanup\".\nThis shot's web spin is not made over it: please move what "
                      "the folder \"TempHtml360\" holds away, then start the web-spin processing "
                      "again." });
    copier->shutdown();
}

// The program answers the Export "false": nothing will be made, the shot is told so at once and
// may start its web spin again; no report is waited for.
void tst_web_spin_export::a_refused_export_is_told_and_not_waited_for()
{
    pictures("TempCamera", { "a.jpg" });
    boxes shown;
    bundled_tools tools;
    // The program answers the Export with false and keeps running, unlike in the crash test.
    tools.set_options(QStringLiteral("--refuse DoAction:Export"));
    auto copier = make_copier(tools);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // The failure follows from the reply itself, so it does not depend on the report limit running
    // out.
    QVERIFY(failed.wait(wait_ms));
    // A refused export must leave the count, or a new start would wait behind it for a report that
    // never comes.
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    QCOMPARE(shown.shown,
        QStringList { "360 Korvelle did not finish|360 Korvelle refused the web-spin export of "
                      "this shot.\nPlease check 360 Korvelle, then start the web-spin processing "
                      "again." });
    copier->shutdown();
}

// The connection closes after the program took the Export, its reply lost: the Export sent again
// on the connection taken up again is answered "false" by a program making it. That is no
// refusal: the export's report ends it, and nothing is told.
void tst_web_spin_export::an_export_taken_before_a_drop_is_waited_for()
{
    pictures("TempCamera", { "a.jpg", "b.jpg" });
    boxes shown;
    bundled_tools tools;
    // The long export time keeps the program busy until the connection is back and the Export has
    // been sent again, which is when it answers false.
    tools.set_options(QStringLiteral("--export-time 3000 --drop-after DoAction:Export"));
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // The report arrives on the second connection and has to be matched to the export that began
    // on the first.
    QVERIFY(done.wait(wait_ms));
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    // Confirms that the connection was dropped after the Export, so the test did not pass on an
    // undisturbed run.
    QCOMPARE(record.count_event(QStringLiteral("dropped_after")), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    QCOMPARE(shown.shown, QStringList());
    copier->shutdown();
}

// The program took the Export and wrote the web spin whole, and its report never came (the
// connection that was to carry it closed): the output's index.html, written last, makes it an
// export made. An index.html that lay there before the export counts for nothing.
void tst_web_spin_export::a_whole_output_is_an_export_made_without_its_report()
{
    pictures("TempCamera", { "a.jpg" });
    QVERIFY(QDir().mkpath(folder("TempHtml360") + QStringLiteral("/korvelle")));
    const QString index = folder("TempHtml360") + QStringLiteral("/korvelle/index.html");
    {
        QFile before(index);
        QVERIFY(before.open(QIODevice::WriteOnly));
        // Dated a minute back so that it is clearly older than the export, as the output of an
        // earlier run would be.
        QVERIFY(before.setFileTime(
            QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    boxes shown;
    bundled_tools tools;
    // The program takes the Export but never reports, so the test itself can write the output that
    // an export would leave.
    tools.set_options(QStringLiteral("--endless-export"));
    auto copier = make_copier(tools);
    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));
    QTRY_COMPARE_WITH_TIMEOUT(record.count_event(QStringLiteral("export_endless")), 1, wait_ms);
    // One reply for each of the five commands. They show that the program has answered, not yet
    // that the copier has read the answers.
    QTRY_COMPARE_WITH_TIMEOUT(record.replies_out().size(), 5, wait_ms);
    // Waits for the copier's side of the same fact, since the next call depends on the Export
    // having been accepted.
    QTRY_VERIFY_WITH_TIMEOUT(copier->korvelle_export_answered(), wait_ms);
    // The old index.html is there but predates the export, so nothing is settled and the export
    // stays under way.
    QVERIFY(!copier->settle_korvelle_export_made());
    QCOMPARE(copier->korvelle_exports_under_way(), 1);

    QFile written(index);
    QVERIFY(written.open(QIODevice::WriteOnly));
    QVERIFY(written.write("<html></html>") > 0);
    // Written out before the time is set, because a later write to the file would change its time
    // again.
    written.flush();
    QVERIFY(written.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    written.close();
    // Now the file is newer than the export's start and counts as its result. The signal is sent
    // within this call, so the count below needs no waiting.
    QVERIFY(copier->settle_korvelle_export_made());
    QCOMPARE(done.count(), 1);
    QCOMPARE(copier->korvelle_exports_under_way(), 0);
    QCOMPARE(shown.shown, QStringList());
    copier->shutdown();
}

// Covers shutdown() in two states: with the program never started, and with an export still
// running.
void tst_web_spin_export::shutdown_only_a_connected_tool()
{
    pictures("TempCamera", { "a.jpg" });
    boxes shown;
    bundled_tools tools;
    auto copier = make_copier(tools);
    const sim::record_file record = tools.record(QStringLiteral("korvelle"));

    // Not running: nothing is sent, nothing shown.
    copier->shutdown();
    // No call id was used, so the quit was not even attempted on a program that is not there.
    QCOMPARE(copier->tool_korvelle().next_call_id(), 1);

    QSignalSpy done(copier.get(), &file_copier::korvelle_done);
    QSignalSpy failed(copier.get(), &file_copier::korvelle_failed);
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    // The first export ends normally, which leaves the program running and connected for the
    // second.
    QVERIFY(done.wait(wait_ms));
    // A second export still under way when the application closes: the tool's end is no
    // failure to report.
    QVERIFY(copier->start_korvelle(false, false, nullptr));
    copier->shutdown();
    QTRY_COMPARE_WITH_TIMEOUT(
        copier->tool_korvelle().child().state(), QProcess::NotRunning, wait_ms);
    // Only the second shutdown() reached a program, so exactly one quit is on record.
    QCOMPARE(record.count_event(QStringLiteral("quit")), 1);
    // The export cut off by the close must not raise a failure, since there is no shot left to
    // repeat it for.
    QCOMPARE(failed.count(), 0);
    QVERIFY(shown.shown.isEmpty());
}

// Creates the application object the tests need for their event loop, then runs init() and each
// test in turn.
QTEST_MAIN(tst_web_spin_export)
#include "tst_web_spin_export.moc"
