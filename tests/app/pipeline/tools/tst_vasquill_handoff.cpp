// The crop-and-resize hand-off against the simulated crop-and-resize tool: the shot-parameters
// map, the label read back from finalised file names, one folder sent with its kind, whether the
// tool accepted it, a tool that is not there, refused folders and names, and a whole project
// walked with the profile's switches and the settings.
#include "pipeline/tools/tessaline_params.h"
#include "pipeline/workspace/file_copier.h"
#include "tool_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "ov/widgets/application_log.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>

using namespace tool_test;

// Drives file_copier's sending functions against a simulated tool that runs as a process of its
// own, and judges them from both ends: the returned bool and logged lines on one side, the
// requests in the tool's record on the other. init() gives every test and every data row fresh
// settings and a workspace folder of its own. A test then starts the tool, builds a copier on the
// tool's port lookup through make_copier() and sends. Where nothing may go out, a next_call_id()
// of still 1 is the proof that no call was made.
Q_DECLARE_METATYPE(path_type)

namespace {

// Makes a one-byte file, enough for tests that look at names alone. The result of mkpath is not
// checked because a folder that could not be made shows up as a failing open.
bool touch(const QString& path)
{
    // mkpath also succeeds on a folder that exists, so several files can go into the same folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// "folder|image_source|product|label" per Enqueue, the folder relative to `root`.
QStringList tasks(const sim::record_file& record, const QString& root)
{
    // Tasks keep the order in which the tool received them, so comparing the list also checks the
    // order of sending.
    QStringList result;
    for (const request& next : requests(record)) {
        const QVariantMap& task = next.arguments;
        // The first root.size() characters are cut off without a check that the path begins with
        // the root. With the root "/w/Acme/" a task for "/w/Acme/X1/Originals" becomes
        // "X1/Originals|0|X1|front". The join binds before the <<, so each task adds one string,
        // not four.
        result
            << QStringList { task.value(QStringLiteral("source_path")).toString().mid(root.size()),
                   QString::number(task.value(QStringLiteral("image_source")).toInt()),
                   task.value(QStringLiteral("product_id")).toString(),
                   task.value(QStringLiteral("label")).toString() }
                   .join(QLatin1Char('|'));
    }
    return result;
}

} // namespace

// The temporary folder and the log serve the whole run, while the workspace path changes with
// every row.
class tst_vasquill_handoff : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Held by pointer because it is created in initTestCase(), after the application names are
    // set. It must exist before make_copier() dereferences it.
    std::unique_ptr<ov::application_log> log;
    QString workspace;

    // The project and product names given here have to match the folders the tests create: "Acme"
    // and "X1" lead to workspace/Acme/X1. A test that wants another product calls set_project_id()
    // again afterwards.
    std::unique_ptr<file_copier> make_copier(const ov::ipc_v2::port_lookup& lookup)
    {
        auto copier = std::make_unique<file_copier>(*log);
        copier->set_tool_port_lookup(lookup);
        copier->set_project_name(QStringLiteral("Acme"));
        copier->set_project_id(QStringLiteral("X1"));
        copier->set_label_name(QStringLiteral("front"));
        return copier;
    }

private slots:
    // Runs once before all tests. A failed check here stops the run, since no test could make its
    // folders.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A default-constructed QSettings picks its store from these two names. They must be set
        // before init() clears that store, so that the clearing hits the test's own settings.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_vasquill_handoff"));
        log = std::make_unique<ov::application_log>(nullptr);
    }

    // Qt Test calls this before each data row too, not just before each test function.
    void init()
    {
        config_test::fresh_config();
        QSettings().clear();
        // The counter is static so that it goes on across rows: workspace1, workspace2 and so on.
        // All of them lie in the one temporary folder, and a reused name would let a row see the
        // files of an earlier one.
        static int number = 0;
        workspace = dir.filePath(QStringLiteral("workspace%1").arg(++number));
        QVERIFY(QDir().mkpath(workspace));
        QSettings settings;
        // Has to follow the clear above, which would wipe it. The copier's check that a source
        // lies inside the workspace depends on this setting.
        settings_keys::workspace_dir.set_value(settings, workspace);
    }

    void params_map();
    void label_search_data();
    void label_search();
    void send_folder_data();
    void send_folder();
    void tool_declines();
    void tool_not_running();
    void refusals_data();
    void refusals();
    void send_all_data();
    void send_all();
    void send_all_outside_the_workspace();
};

// Checks the map in both directions: the keys and value types the tool receives, then the way back
// into an equal structure.
void tst_vasquill_handoff::params_map()
{
    tessaline_params task;
    task.source_path = QStringLiteral("/w/Acme/X1/Details");
    task.image_source = 2;
    task.project = QStringLiteral("Acme");
    task.product_id = QStringLiteral("X1");
    // The label and the metadata are left unset on purpose: both keys must still be in the map.
    const QVariantMap map = task.to_map();
    // keys() of a QVariantMap comes sorted by name, so the expected list is alphabetical and not
    // in the order of the fields.
    QCOMPARE(map.keys(),
        QStringList(
            { "image_source", "label", "metadata", "product_id", "project", "source_path" }));
    // The type is checked apart from the value, because the code must travel as an int even though
    // from_map() narrows it to 8 bits.
    QCOMPARE(map.value(QStringLiteral("image_source")).userType(), int(QMetaType::Int));
    QCOMPARE(map.value(QStringLiteral("label")), QVariant(QString()));
    QCOMPARE(map.value(QStringLiteral("metadata")).userType(), int(QMetaType::QVariantMap));

    tessaline_params back;
    back.from_map(map);
    QCOMPARE(back, task);

    // Missing keys read as empty; the code keeps its low 8 bits.
    back.from_map({ { QStringLiteral("image_source"), 260 } });
    // 260 is 256 + 4, so 4 remains. The structure still held the Acme task before this call, so
    // equality with a fresh one also shows that from_map() empties the fields the map does not
    // name.
    tessaline_params expected;
    expected.image_source = 4;
    QCOMPARE(back, expected);
}

// A name counts when it begins with the last folder name of the root, a hyphen, the product id and
// an underscore. The label is what stands between that and the picture number:
// "Acme-X1_front_03_B.jpg" gives "front".
void tst_vasquill_handoff::label_search_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("label");
    const QString root = QStringLiteral("/w/Acme/");
    // The letter after the number marks the kind of picture and must not end up in the label.
    QTest::newRow("backlit picture") << root << QStringList { "Acme-X1_front_03_B.jpg" } << "front";
    QTest::newRow("mask picture") << root << QStringList { "Acme-X1_front_03_M.tif" } << "front";
    // The number follows the product id directly, so there is nothing between them to take as a
    // label.
    QTest::newRow("no label") << root << QStringList { "Acme-X1_03.jpg" } << QString();
    // The label may contain underscores itself, so it cannot be taken as the text up to the next
    // underscore, which would give "side".
    QTest::newRow("label with underscore")
        << root << QStringList { "Acme-X1_side_view_03.jpg" } << "side_view";
    // The project name has to be found with and without a separator at the end of the root.
    QTest::newRow("root without separator")
        << QStringLiteral("/w/Acme") << QStringList { "Acme-X1_rear_01.jpg" } << "rear";
    // "Acme-X10" begins with "Acme-X1", so the underscore after the product id has to be part of
    // the comparison.
    QTest::newRow("another product")
        << root << QStringList { "Acme-X10_front_01.jpg" } << QString();
    QTest::newRow("letter case counts")
        << root << QStringList { "acme-X1_front_01.jpg" } << QString();
    // Sorted by name, "Acme-X1_02.jpg" comes first but has no label and is passed over. "a" then
    // wins over "b", although its file is created last.
    QTest::newRow("first file in name order that has one")
        << root << QStringList { "Acme-X1_02.jpg", "Acme-X1_b_01.jpg", "Acme-X1_a_01.jpg" } << "a";
    // Cutting at the last dot would leave "Acme-X1_top_01.tar", whose end is no picture number.
    QTest::newRow("suffix cut at the first dot")
        << root << QStringList { "Acme-X1_top_01.tar.gz" } << "top";
}

// The files lie in a temporary folder that has nothing to do with the root, so the result can come
// only from the file names and the root's text. No tool and no copier is needed, as the function
// is static.
void tst_vasquill_handoff::label_search()
{
    QFETCH(QString, root);
    QFETCH(QStringList, files);
    QFETCH(QString, label);
    QTemporaryDir folder;
    for (const QString& file : files)
        QVERIFY(touch(folder.filePath(file)));
    QCOMPARE(file_copier::vasquill_label(folder.path(), root, QStringLiteral("X1")), label);
}

void tst_vasquill_handoff::send_folder_data()
{
    // A column of this type, and its QFETCH, need the metatype declared at the top.
    QTest::addColumn<path_type>("type");
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("image_source");
    QTest::addColumn<QString>("kind");
    // An empty subfolder means the folder name follows from the type. The last two columns are
    // what the tool sees: the code in the task, and the folder name under which it files its
    // result.
    QTest::newRow("originals") << path_type::originals << QString() << "Originals" << 0
                               << "originals";
    QTest::newRow("extracted") << path_type::extracted << QString() << "Extracted from Background"
                               << 1 << "extracted";
    QTest::newRow("details") << path_type::details << QString() << "Details" << 2 << "details";
    QTest::newRow("extracted details") << path_type::extracted_details << QString()
                                       << "Extracted Details" << 3 << "extracted_details";
    QTest::newRow("interior") << path_type::interior_360_original << QString()
                              << "Interior 360 Original" << 4 << "interior_360_original";
    QTest::newRow("videos") << path_type::videos << QString() << "Videos" << 5 << "videos";
    // A given subfolder replaces the folder name only: the code 0 and the kind "originals" stay
    // those of the type.
    QTest::newRow("special folder") << path_type::originals << "Original 360"
                                    << "Original 360" << 0 << "originals";
}

// Follows one folder all the way: the request as received, the logged result, and the picture the
// tool makes from it.
void tst_vasquill_handoff::send_folder()
{
    QFETCH(path_type, type);
    QFETCH(QString, subfolder);
    QFETCH(QString, folder);
    QFETCH(int, image_source);
    QFETCH(QString, kind);
    // Each row has its own tool and record, so the count of requests below starts at zero.
    own_sim sim;
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--output"), sim.path(QStringLiteral("out")) }));
    const QString source = workspace + QStringLiteral("/Acme/X1/") + folder;
    // A real picture is written here instead of the one byte of touch(), because the tool goes on
    // to process it.
    QVERIFY(write_picture(source + QStringLiteral("/Acme-X1_front_01.jpg")));
    // Has to exist before the copier sends, as it is searched for the message afterwards.
    config_test::message_log messages;
    auto copier = make_copier(sim.lookup());

    QVERIFY(copier->vasquill_present());
    // The return value is the tool's answer to the task, not just a sign that it was sent:
    // tool_declines() gets false from the same call.
    QVERIFY(copier->send_to_vasquill(type, subfolder));
    const QList<request> sent = requests(sim.record);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].command, QStringLiteral("Enqueue"));
    // The whole map is compared, so a key too many fails as well as a missing one.
    QCOMPARE(sent[0].arguments,
        QVariantMap(
            { { "source_path", source }, { "image_source", image_source }, { "project", "Acme" },
                { "product_id", "X1" }, { "label", "front" }, { "metadata", QVariantMap() } }));
    QVERIFY(messages.contains(
        QStringLiteral("Info: Send '%1' to VQL task queue: Success.").arg(source)));
    // The tool took the task and processed the folder's picture.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sim.path(QStringLiteral("out/Acme/X1/")) + kind
                                 + QStringLiteral("/Acme-X1_front_01.jpg")),
        wait_ms);
}

// Both overloads are tried, the one that works out the folder from the type and the one that is
// given everything. Each must pass the tool's refusal on as false.
void tst_vasquill_handoff::tool_declines()
{
    own_sim sim;
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--refuse"), QStringLiteral("Enqueue"), QStringLiteral("--output"),
            sim.path(QStringLiteral("out")) }));
    const QString source = workspace + QStringLiteral("/Acme/X1/Originals");
    // Without this folder the copier itself would refuse the first call, and the tool's answer
    // would never be tested.
    QVERIFY(QDir().mkpath(source));
    config_test::message_log messages;
    auto copier = make_copier(sim.lookup());
    QVERIFY(!copier->send_to_vasquill(path_type::originals, QString()));
    QVERIFY(!copier->send_to_vasquill(
        source, QStringLiteral("Acme"), QStringLiteral("X1"), QString(), path_type::originals));
    // Two refusals in the tool's record prove that both calls reached it and that neither false
    // came from a check in the copier.
    QCOMPARE(sim.record.count_event(QStringLiteral("refused")), 2);
    QCOMPARE(messages.lines.count(
                 QStringLiteral("Info: Send '%1' to VQL task queue: Error.").arg(source)),
        2);
}

// The two overloads differ when the tool is absent: the one taking a type stops with a warning,
// the other goes on to log a failed send.
void tst_vasquill_handoff::tool_not_running()
{
    // A port where nothing listens.
    quint16 port = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of
        // this block, which leaves a port number that was free a moment ago.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const QString source = workspace + QStringLiteral("/Acme/X1/Originals");
    QVERIFY(QDir().mkpath(source));
    config_test::message_log messages;
    // Answers with the same port whatever tool is asked for.
    auto copier = make_copier([port](const QString&) { return port; });
    QVERIFY(!copier->vasquill_present());
    QVERIFY(!copier->send_to_vasquill(path_type::originals, QString()));
    QVERIFY(messages.contains(
        QStringLiteral("Warning: bool file_copier::send_to_vasquill(const path_type, const "
                       "QString &) called for type 1 but VQL is not present. Not sending data.")));
    // Not reachable: the task is not sent, and nothing waits for an answer.
    QVERIFY(!copier->send_to_vasquill(
        source, QStringLiteral("Acme"), QStringLiteral("X1"), QString(), path_type::originals));
    // The fully specified call logs the same error line as a refusal by the tool, so the log line
    // alone does not tell the two apart.
    QVERIFY(
        messages.contains(QStringLiteral("Info: Send '%1' to VQL task queue: Error.").arg(source)));
    // Call ids start at 1 and this one is still free after both attempts.
    QCOMPARE(copier->tool_vasquill().next_call_id(), 1);
}

// The first column picks the branch in refusals(), and the last one is a part of the line that has
// to be logged, so each row is refused for its own reason and not by chance for another.
void tst_vasquill_handoff::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");
    QTest::newRow("subfolder leading out") << "subfolder"
                                           << "../../Other"
                                           << "refusing the subfolder '../../Other'";
    QTest::newRow("subfolder with a separator") << "subfolder"
                                                << "Original/360"
                                                << "refusing the subfolder 'Original/360'";
    // The name itself is acceptable, so this row gets past the check on names and fails at the
    // missing folder.
    QTest::newRow("missing subfolder") << "subfolder"
                                       << "Original Einzel"
                                       << "Called for type 1 but folder does not exist";
    QTest::newRow("product id leading out") << "product"
                                            << "../.."
                                            << "Called for type 1 but folder does not exist";
    QTest::newRow("source outside the workspace") << "source"
                                                  << "outside"
                                                  << "it lies outside the workspace";
    QTest::newRow("label with a separator") << "label"
                                            << "a/b"
                                            << "not sending";
    // The number in the message is the value of path_type::temp_camera, which refusals() passes
    // for this row.
    QTest::newRow("folder the tool does not take")
        << "type" << QString() << "Unsupported path_type for Vasquill integration: 9";
}

void tst_vasquill_handoff::refusals()
{
    QFETCH(QString, call);
    QFETCH(QString, argument);
    QFETCH(QString, message);
    own_sim sim;
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--output"), sim.path(QStringLiteral("out")) }));
    // The regular folder exists, so rows that use it cannot fail because it is missing.
    const QString originals = workspace + QStringLiteral("/Acme/X1/Originals");
    QVERIFY(QDir().mkpath(originals));
    // Lies beside the workspace and exists, so its place is the one thing left to refuse.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    config_test::message_log messages;
    auto copier = make_copier(sim.lookup());
    // Rules out that a row is refused merely because the tool is absent.
    QVERIFY(copier->vasquill_present());

    // Starts as true so that the check below fails unless a branch really got false back.
    bool sent = true;
    if (call == QLatin1String("subfolder")) {
        sent = copier->send_to_vasquill(path_type::originals, argument);
    } else if (call == QLatin1String("product")) {
        copier->set_project_id(argument);
        sent = copier->send_to_vasquill(path_type::originals, QString());
    } else if (call == QLatin1String("source")) {
        sent = copier->send_to_vasquill(
            outside, QStringLiteral("Acme"), QStringLiteral("X1"), QString(), path_type::originals);
    } else if (call == QLatin1String("label")) {
        sent = copier->send_to_vasquill(originals, QStringLiteral("Acme"), QStringLiteral("X1"),
            argument, path_type::originals);
    } else {
        // The folder is not created here, yet the expected message is the one about the type.
        sent = copier->send_to_vasquill(workspace + QStringLiteral("/TempCamera"),
            QStringLiteral("Acme"), QStringLiteral("X1"), QString(), path_type::temp_camera);
    }
    QVERIFY(!sent);
    // The refusal came before a call was made, not from the tool's answer.
    QCOMPARE(copier->tool_vasquill().next_call_id(), 1);
    bool logged = false;
    // The lines carry more text than the expected part, so each is searched for it. If none has
    // it, the failure prints the whole log.
    for (const QString& line : messages.lines)
        logged = logged || line.contains(message);
    QVERIFY2(logged, qPrintable(messages.lines.join(QLatin1Char('\n'))));
}

// Expected tasks are listed in sending order: product by product, and within a product the regular
// folders in the order of their codes.
void tst_vasquill_handoff::send_all_data()
{
    QTest::addColumn<bool>("photo_only");
    QTest::addColumn<bool>("extras");
    QTest::addColumn<QString>("branding");
    QTest::addColumn<bool>("settings_on");
    QTest::addColumn<bool>("declines");
    QTest::addColumn<QStringList>("expected");

    // X2 gets the label "rear" from a picture in its Details folder, since its only original has
    // none. That holds even where the details themselves are not sent.
    const QStringList plain { "X1/Originals|0|X1|front", "X1/Extracted from Background|1|X1|front",
        "X2/Originals|0|X2|rear" };
    QTest::newRow("regular folders") << false << false << QString() << true << false << plain;
    // The branding adds two folders after the regular ones, with the codes 0 and 1 of the
    // originals and the extracted pictures.
    QTest::newRow("special folders of the ryx branding")
        << false << false << "ryx" << true << false
        << QStringList { "X1/Originals|0|X1|front", "X1/Extracted from Background|1|X1|front",
               "X1/Original 360|0|X1|front", "X1/Freisteller 360|1|X1|front",
               "X2/Originals|0|X2|rear" };
    // The label found for a product goes with all its folders: "front" is sent even for Videos,
    // whose file is labelled "clip".
    QTest::newRow("details, interior and videos")
        << false << true << QString() << true << false
        << QStringList { "X1/Originals|0|X1|front", "X1/Extracted from Background|1|X1|front",
               "X1/Details|2|X1|front", "X1/Extracted Details|3|X1|front",
               "X1/Interior 360 Original|4|X1|front", "X1/Videos|5|X1|front",
               "X2/Originals|0|X2|rear", "X2/Details|2|X2|rear" };
    // Photo-only names: the detail results share the folder of the regular ones, and the
    // videos' label replaces the photos'.
    QTest::newRow("photo-only mode")
        << true << true << QString() << true << false
        << QStringList { "X1/Photos|2|X1|photo", "X1/Extracted from Background|3|X1|photo",
               "X1/Interior 360 Original|4|X1|photo", "X1/Videos|5|X1|clip" };
    // Nothing to send counts as success: the list is empty, but send_all() still expects true.
    QTest::newRow("settings off") << false << true << "ryx" << false << false << QStringList();
    // The same list as the first row: a refusal makes the result false but does not keep the
    // remaining folders from being offered.
    QTest::newRow("tool declines") << false << false << QString() << true << true << plain;
}

// The same tree is made for every row, so a folder missing from the tasks was left out by a switch
// or a setting and not because it was not there.
void tst_vasquill_handoff::send_all()
{
    QFETCH(bool, photo_only);
    QFETCH(bool, extras);
    QFETCH(QString, branding);
    QFETCH(bool, settings_on);
    QFETCH(bool, declines);
    QFETCH(QStringList, expected);
    application_config& config = *application_config::instance();
    config.details_only = photo_only;
    config.enable_detail_shot = extras;
    config.enable_interior_mode = extras;
    config.enable_video_support = extras;
    config.branding_id = branding;
    QSettings settings;
    // All six settings change together, so the rows do not show which setting governs which
    // folder.
    for (const settings_keys::entry* key :
        { &settings_keys::send_originals_to_vql, &settings_keys::send_extracted_originals_to_vql,
            &settings_keys::send_details_to_vql, &settings_keys::send_extracted_details_to_vql,
            &settings_keys::send_interior_equirectangular_to_vql,
            &settings_keys::send_videos_to_vql })
        key->set_value(settings, settings_on);

    const QString root = workspace + QStringLiteral("/Acme/");
    for (const char* file :
        { "X1/Originals/Acme-X1_front_01.jpg", "X1/Originals/Acme-X1_front_02_B.jpg",
            "X1/Extracted from Background/Acme-X1_front_01.png", "X1/Details/Acme-X1_detail_01.jpg",
            "X1/Extracted Details/Acme-X1_detail_01.png",
            "X1/Interior 360 Original/Acme-X1_pano_01.jpg", "X1/Videos/Acme-X1_clip_01.mp4",
            "X1/Photos/Acme-X1_photo_01.jpg", "X1/Original 360/Acme-X1_front_01.jpg",
            "X1/Freisteller 360/Acme-X1_front_01.png", "X2/Originals/Acme-X2_01.jpg",
            "X2/Details/Acme-X2_rear_01.jpg" })
        QVERIFY(touch(root + QLatin1String(file)));
    // A product folder with nothing in it must produce no task and no failure.
    QVERIFY(QDir().mkpath(root + QStringLiteral("X3")));

    own_sim sim;
    QStringList options { QStringLiteral("--output"), sim.path(QStringLiteral("out")) };
    if (declines)
        options << QStringLiteral("--refuse") << QStringLiteral("Enqueue");
    QVERIFY(sim.start(QStringLiteral("vasquill"), options));
    auto copier = make_copier(sim.lookup());
    if (photo_only) {
        // As the main window names the folders in photo-only mode.
        copier->set_path_name(path_type::details, std::nullopt, QStringLiteral("Photos"));
        // The detail results now share a folder with the regular extracted ones. The expected task
        // for it carries code 3, that of the extracted details, and the folder is sent once.
        copier->set_path_name(path_type::extracted_details, std::nullopt,
            QStringLiteral("Extracted from Background"));
    }
    QVERIFY(copier->vasquill_present());
    // True means that no task was declined, so it holds for the row that sends nothing as well.
    QCOMPARE(copier->send_all_to_vasquill(root), !declines);
    QCOMPARE(tasks(sim.record, root), expected);
}

// The tree has the right shape and its setting is on, so its place beside the workspace is the
// sole reason for sending nothing.
void tst_vasquill_handoff::send_all_outside_the_workspace()
{
    QSettings settings;
    settings_keys::send_originals_to_vql.set_value(settings, true);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/"));
    // The file name begins with the name of its root folder, as the label search expects.
    QVERIFY(touch(elsewhere + QStringLiteral("X1/Originals/elsewhere-X1_01.jpg")));
    own_sim sim;
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--output"), sim.path(QStringLiteral("out")) }));
    auto copier = make_copier(sim.lookup());
    QVERIFY(!copier->send_all_to_vasquill(elsewhere));
    QCOMPARE(copier->tool_vasquill().next_call_id(), 1);
}

// With the widgets module in use this main creates a QApplication. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_vasquill_handoff)
#include "tst_vasquill_handoff.moc"
