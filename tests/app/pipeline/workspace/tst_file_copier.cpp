/*
 * Checks file_copier against real folders under a temporary directory: the paths it builds from
 * workspace, project and product, the names it refuses, the folders it creates, how it lists and
 * counts files, and its work on brush files and EXIF tags. The settings are the main input, and a
 * copier reads them when it is constructed, so tests that rely on the configured workspace call
 * new_workspace() before make_copier(). Before each test and each data row the configuration and
 * the settings are cleared, so cases do not affect each other through them. Results are read back
 * from the disk, from captured output or from a separate exiftool or stat process.
 */
#include "pipeline/workspace/file_copier.h"
#include "workspace_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "ov/widgets/application_log.h"
#include "ov/widgets/message_box.h"
#include "support/event_wait.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <memory>

using namespace workspace_test;

// Needed for the data-driven tests: QTest::addColumn and QFETCH can carry a path_type only if the
// type is known to QVariant.
Q_DECLARE_METATYPE(path_type)

namespace {

// Tags of the file as a separate `exiftool -s` process prints them.
QMap<QString, QString> exif_tags(const QString& path)
{
    QProcess process;
    // With -s exiftool prints the tag names and not their descriptions, which is why the map can
    // be asked for "UserComment". The charset option matches the fromUtf8() below, so umlauts
    // survive the trip.
    process.start(QStringLiteral("exiftool"),
        { QStringLiteral("-s"), QStringLiteral("-charset"), QStringLiteral("UTF8"),
            QStringLiteral("-UserComment"), QStringLiteral("-Copyright"), path });
    if (!process.waitForFinished(test_support::event_wait_ms()))
        return {};
    QMap<QString, QString> tags;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // Splits at the first ": ", so a value that contains the same characters stays whole. The
        // name in front is padded with blanks and therefore trimmed. Lines without the separator
        // give -1 and are skipped.
        const int colon = line.indexOf(QLatin1String(": "));
        if (colon > 0)
            tags.insert(line.left(colon).trimmed(), line.mid(colon + 2));
    }
    return tags;
}

// Keeps the order of the list, as several tests compare the sorting and not just the content.
QStringList file_names(const QFileInfoList& files)
{
    QStringList names;
    for (const QFileInfo& file : files)
        names << file.fileName();
    return names;
}

} // namespace

// Every test slot works on copiers of its own. Shared between slots are the temporary directory,
// the log and the counter for workspace folders.
class tst_file_copier : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Created in initTestCase(), before the first copier: make_copier() dereferences it without
    // asking.
    std::unique_ptr<ov::application_log> log;
    int workspace_number = 0;

    // A fresh workspace folder, configured in the settings; not created on disk unless asked.
    QString new_workspace(bool create = true)
    {
        // Returns the path and also stores it in the settings, so a copier constructed afterwards
        // picks it up by itself. With `create` false the setting names a folder that is not there,
        // which the start check needs for its "missing on disk" case.
        const QString path = dir.filePath(QStringLiteral("workspace%1").arg(++workspace_number));
        if (create)
            QDir().mkpath(path);
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, path);
        return path;
    }

    // Constructing a copier already creates the temporary folders if a workspace is configured, so
    // settings and configuration must be complete before this call.
    std::unique_ptr<file_copier> make_copier() { return std::make_unique<file_copier>(*log); }

private slots:
    // The names must be set before the first default-constructed QSettings, because they decide
    // which store it opens. init() clears that store, so the tests need one of their own.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_file_copier"));
        log = std::make_unique<ov::application_log>(nullptr);
    }

    // Qt Test calls this before each test function, and for data-driven tests before each row.
    void init()
    {
        config_test::fresh_config();
        QSettings().clear();
        // The responders set by some tests capture local variables by reference. Removing them
        // here makes sure that a later message box does not call into a test that has already
        // returned.
        ov::message_box::set_test_responder({});
    }

    // The expected strings fix two groups of folders: those inside
    // <workspace>/<project>/<product>, and the temporary and cleanup folders directly under the
    // workspace, which do not depend on project or product.
    void paths_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("product");
        QTest::addColumn<path_type>("type");
        QTest::addColumn<QString>("expected");

        const QString w = QStringLiteral("/w");
        QTest::newRow("originals") << w << "P"
                                   << "V" << path_type::originals << "/w/P/V/Originals";
        // The project root is the one path that ends with a separator.
        QTest::newRow("project root") << w << "P"
                                      << "V" << path_type::project_root << "/w/P/V/";
        QTest::newRow("camera") << w << "P"
                                << "V" << path_type::temp_camera << "/w/TempCamera";
        QTest::newRow("videos") << w << "P"
                                << "V" << path_type::videos << "/w/P/V/Videos";
        QTest::newRow("cleanup") << w << "P"
                                 << "V" << path_type::cleanup << "/w/Cleanup";
        QTest::newRow("tiles") << w << "P"
                               << "V" << path_type::temp_interior_360_tiles
                               << "/w/TempInterior360Tiles";
        // The two empty names act differently: an empty product id drops its level, while an empty
        // project name leaves an empty level behind, hence the doubled separator in the next row.
        QTest::newRow("no product id")
            << w << "P" << QString() << path_type::details << "/w/P/Details";
        QTest::newRow("no project")
            << w << QString() << "V" << path_type::details << "/w//V/Details";
        // The workspace in one form however it was set: its paths are compared and split.
        QTest::newRow("workspace with a separator at its end")
            << "/w/"
            << "P"
            << "V" << path_type::temp_camera << "/w/TempCamera";
        QTest::newRow("workspace with a \".\"")
            << "/w/./"
            << "P"
            << "V" << path_type::originals << "/w/P/V/Originals";
        QTest::newRow("workspace with a doubled separator")
            << "/w//"
            << "P"
            << "V" << path_type::project_root << "/w/P/V/";
        // The path is cleaned as text, so /x does not have to exist for "/x/../w" to become /w.
        QTest::newRow("workspace with a \"..\"") << "/x/../w"
                                                 << "P"
                                                 << "V" << path_type::cleanup << "/w/Cleanup";
        // The root already ends with a separator; joining must not add a second one and give
        // "//TempCamera".
        QTest::newRow("the root as workspace") << "/"
                                               << "P"
                                               << "V" << path_type::temp_camera << "/TempCamera";
        QTest::newRow("names with blanks and umlauts")
            << w << "Autohaus Müller"
            << "WVW ZZZ 1" << path_type::extracted
            << "/w/Autohaus Müller/WVW ZZZ 1/Extracted from Background";

        // Without an absolute workspace the answer is an empty string and not a path such as
        // "/TempCamera" or "w/TempCamera", which would lead to the file system root or into the
        // current directory.
        QTest::newRow("no workspace") << QString() << "P"
                                      << "V" << path_type::temp_camera << QString();
        QTest::newRow("no workspace, project folder") << QString() << "P"
                                                      << "V" << path_type::originals << QString();
        QTest::newRow("relative workspace") << "w"
                                            << "P"
                                            << "V" << path_type::temp_camera << QString();

        // Names that would reach out of their folder make no path inside the project...
        const QStringList refused { "a/b", "..", "../x", "a..b", "x\\y", ".hidden", "a\tb",
            QStringLiteral("a") + QChar(0x85) + "b", QStringLiteral("a\nb") };
        // Each name is tried once as product id and once as project name. Both become folder
        // levels, so both have to pass the same rule.
        for (const QString& name : refused) {
            // Percent encoding turns the tabs, line breaks and non-ASCII characters of the names
            // into plain ASCII, so the row tags stay readable and distinct in the test output.
            const QByteArray tag = "refused product id " + name.toUtf8().toPercentEncoding();
            QTest::newRow(tag.constData()) << w << "P" << name << path_type::originals << QString();
            const QByteArray project_tag = "refused project " + name.toUtf8().toPercentEncoding();
            QTest::newRow(project_tag.constData())
                << w << name << "V" << path_type::project_root << QString();
        }
        // ... but the folders at the workspace root stay usable.
        QTest::newRow("refused project, camera folder")
            << w << "../P"
            << "V" << path_type::temp_camera << "/w/TempCamera";
    }

    // Works on path text alone: nothing is configured in the settings, the three parts come in
    // through the setters, and /w does not have to exist.
    void paths()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, project);
        QFETCH(QString, product);
        QFETCH(path_type, type);
        QFETCH(QString, expected);

        auto copier = make_copier();
        copier->set_workspace_dir(workspace);
        copier->set_project_name(project);
        copier->set_project_id(product);
        QCOMPARE(copier->get_path(type), expected);
    }

    // Shows that rows of the path table can be changed on a living copier. A std::nullopt leaves
    // that part of the row as it was, so name and place can be changed separately.
    void changed_rows()
    {
        auto copier = make_copier();
        copier->set_workspace_dir(QStringLiteral("/w"));
        copier->set_project_name(QStringLiteral("P"));
        copier->set_project_id(QStringLiteral("V"));
        // The photo-only names.
        copier->set_path_name(path_type::details, std::nullopt, QStringLiteral("Photos"));
        copier->set_path_name(path_type::extracted_details, std::nullopt,
            QStringLiteral("Extracted from Background"));
        copier->set_path_name(path_type::temp_details, std::nullopt, QStringLiteral("TempPhotos"));
        QCOMPARE(copier->get_path_name(path_type::details), QStringLiteral("Photos"));
        QCOMPARE(copier->get_path(path_type::temp_details), QStringLiteral("/w/TempPhotos"));
        // Two types may share a folder after a rename. Here cut-out detail pictures go to the same
        // place as the other cut-out pictures.
        QCOMPARE(
            copier->get_path(path_type::extracted_details), copier->get_path(path_type::extracted));

        // The flag moves a folder from the workspace root into the project: /w/Cleanup becomes
        // /w/P/V/Cleanup, with the name unchanged.
        copier->set_path_name(path_type::cleanup, true, std::nullopt);
        QCOMPARE(copier->get_path(path_type::cleanup), QStringLiteral("/w/P/V/Cleanup"));

        // A row that would lead out of the workspace gives no path.
        copier->set_path_name(path_type::temp_camera, std::nullopt, QStringLiteral("../Elsewhere"));
        // The rule against leaving the workspace holds for folder names from the table as well,
        // not just for project and product names.
        QCOMPARE(copier->get_path(path_type::temp_camera), QString());
    }

    // An empty problem text means that the name can be used. An empty name counts as usable here;
    // whether one is allowed is decided in can_start_process().
    void name_problems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("plain") << "WVWZZZ1JZXW000001" << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("inner dot") << "Model 3.5" << QString();
        QTest::newRow("slash") << "a/b"
                               << "The label \"a/b\" cannot be used as a folder name: it contains "
                                  "\"/\".";
        QTest::newRow("backslash") << "a\\b"
                                   << "The label \"a\\b\" cannot be used as a folder name: it "
                                      "contains \"\\\".";
        // ".." breaks two rules, since it also begins with a dot. The row fixes which of the two
        // is reported.
        QTest::newRow("parent") << ".."
                                << "The label \"..\" cannot be used as a folder name: it contains "
                                   "\"..\".";
        QTest::newRow("leading dot") << ".profile"
                                     << "The label \".profile\" cannot be used as a folder name: "
                                        "it begins with \".\".";
        // This message leaves the name out, so no raw control character ends up in the text.
        QTest::newRow("control character")
            << "a\rb"
            << "The label cannot be used as a folder name: it contains a control character.";
    }

    // Asks twice: the static function with the word for the field given by the caller, and a
    // copier whose label carries the name. Project and product are empty there and cause no
    // problem, so both must give the same sentence.
    void name_problems()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        QCOMPARE(file_copier::folder_name_problem(QStringLiteral("label"), name), problem);

        auto copier = make_copier();
        copier->set_label_name(name);
        QCOMPARE(copier->name_problem(), problem);
    }

    // The printed line is part of the expectation, down to the blank before the line break. It
    // shows which condition stopped the start, with slot_name_ok standing for the product id.
    void can_start_process_data()
    {
        QTest::addColumn<int>("workspace"); // 0 unset, 1 relative, 2 missing, 3 exists
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("allow_empty_product");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("result");

        QTest::newRow("ready") << 3 << "P"
                               << "V" << QString() << false
                               << "workspace_dir_ok: 1 workspace_dir_exists: 1 project_name_ok: 1 "
                                  "slot_name_ok: 1 \n"
                               << true;
        // Same input as the next row apart from the flag, which alone turns slot_name_ok from 0 to
        // 1 and the result with it.
        QTest::newRow("product id may be empty")
            << 3 << "P" << QString() << QString() << true
            << "workspace_dir_ok: 1 workspace_dir_exists: 1 project_name_ok: 1 slot_name_ok: 1 \n"
            << true;
        QTest::newRow("product id missing")
            << 3 << "P" << QString() << QString() << false
            << "workspace_dir_ok: 1 workspace_dir_exists: 1 project_name_ok: 1 slot_name_ok: 0 \n"
            << false;
        QTest::newRow("no project") << 3 << QString() << "V" << QString() << false
                                    << "workspace_dir_ok: 1 workspace_dir_exists: 1 "
                                       "project_name_ok: 0 slot_name_ok: 1 \n"
                                    << false;
        QTest::newRow("workspace missing on disk")
            << 2 << "P"
            << "V" << QString() << false
            << "workspace_dir_ok: 1 workspace_dir_exists: 0 project_name_ok: 1 slot_name_ok: 1 \n"
            << false;
        // An unset workspace fails both workspace checks: the empty path is neither valid nor
        // taken for an existing folder.
        QTest::newRow("no workspace")
            << 0 << "P"
            << "V" << QString() << false
            << "workspace_dir_ok: 0 workspace_dir_exists: 0 project_name_ok: 1 slot_name_ok: 1 \n"
            << false;
        QTest::newRow("relative workspace")
            << 1 << "P"
            << "V" << QString() << false
            << "workspace_dir_ok: 0 workspace_dir_exists: 0 project_name_ok: 1 slot_name_ok: 1 \n"
            << false;
        QTest::newRow("project leads out")
            << 3 << "../P"
            << "V" << QString() << false
            << "workspace_dir_ok: 1 workspace_dir_exists: 1 project_name_ok: 0 slot_name_ok: 1 \n"
            << false;
        // The permission covers an empty product id only. One that is given but refused still
        // stops the start.
        QTest::newRow("product id leads out")
            << 3 << "P"
            << "a/b" << QString() << true
            << "workspace_dir_ok: 1 workspace_dir_exists: 1 project_name_ok: 1 slot_name_ok: 0 \n"
            << false;
        // All four printed flags are 1 and the answer is still false, because the label has no
        // flag of its own in the line. A caller therefore has to go by the return value and not by
        // the output.
        QTest::newRow("label leads out")
            << 3 << "P"
            << "V"
            << "..\\x" << false
            << "workspace_dir_ok: 1 workspace_dir_exists: 1 project_name_ok: 1 slot_name_ok: 1 \n"
            << false;
    }

    void can_start_process()
    {
        QFETCH(int, workspace);
        QFETCH(QString, project);
        QFETCH(QString, product);
        QFETCH(QString, label);
        QFETCH(bool, allow_empty_product);
        QFETCH(QString, line);
        QFETCH(bool, result);

        auto copier = make_copier();
        // Only code 3 creates the folder. The copier was built before this call and has not seen
        // the setting, so the workspace reaches it through the setter below, where codes 0 and 1
        // replace the path.
        const QString path = new_workspace(workspace == 3);
        copier->set_workspace_dir(workspace == 0 ? QString()
                : workspace == 1                 ? QStringLiteral("relative/workspace")
                                                 : path);
        copier->set_project_name(project);
        copier->set_project_id(product);
        copier->set_label_name(label);
        // Capturing starts after the setters, so the text compared is what can_start_process()
        // prints and nothing else.
        stdout_capture out;
        QCOMPARE(copier->can_start_process(allow_empty_product), result);
        QCOMPARE(out.text(), line);
    }

    // The parts are joined by "_", and an empty label adds neither text nor a trailing "_".
    void shot_name()
    {
        auto copier = make_copier();
        copier->set_project_name(QStringLiteral("P"));
        copier->set_project_id(QStringLiteral("V"));
        QCOMPARE(copier->get_current_shot_name(), QStringLiteral("P_V"));
        copier->set_label_name(QStringLiteral("L"));
        QCOMPARE(copier->get_current_shot_name(), QStringLiteral("P_V_L"));
        QCOMPARE(copier->get_label_name(), QStringLiteral("L"));
    }

    // The columns are the switches that decide which temporary folders are needed. The expected
    // lists are in alphabetical order and complete, so a folder too many fails as well as a
    // missing one.
    void temp_folders_data()
    {
        QTest::addColumn<bool>("photo_only");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("method_detail");
        QTest::addColumn<bool>("interior");
        QTest::addColumn<bool>("gphoto");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QStringList>("folders");

        QTest::newRow("plain") << false << 1 << false << 1 << false << false << false
                               << QStringList { "TempCamera", "TempHtml360" };
        // Differs from the first row in the method alone, and that adds TempExtracted.
        QTest::newRow("masking") << false << 2 << false << 1 << false << false << false
                                 << QStringList { "TempCamera", "TempExtracted", "TempHtml360" };
        QTest::newRow("details without removal")
            << false << 1 << true << 1 << false << false << false
            << QStringList { "TempCamera", "TempDetails", "TempHtml360" };
        // The detail pictures have a method of their own. With 3 in place of 1 they need
        // TempExtractedDetails, while the regular method stays 1 and asks for no TempExtracted.
        QTest::newRow("details with removal")
            << false << 1 << true << 3 << false << false << false
            << QStringList { "TempCamera", "TempDetails", "TempExtractedDetails", "TempHtml360" };
        // Without a turntable-style set of regular pictures there is no TempCamera and no
        // TempHtml360, although the other rows have both.
        QTest::newRow("photo only") << true << 2 << true << 1 << false << false << false
                                    << QStringList { "TempDetails", "TempExtracted" };
        QTest::newRow("interior") << false << 1 << false << 1 << true << false << false
                                  << QStringList { "TempCamera", "TempHtml360", "TempInterior360",
                                         "TempInterior360Tiles" };
        // The video switch has no effect on its own: TempVideos appears only in the next row,
        // where gphoto is switched on too.
        QTest::newRow("video without cameras") << false << 1 << false << 1 << false << false << true
                                               << QStringList { "TempCamera", "TempHtml360" };
        QTest::newRow("video") << false << 1 << false << 1 << false << true << true
                               << QStringList { "TempCamera", "TempHtml360", "TempVideos" };
    }

    // The order matters: configuration, settings and workspace first, the copier last, since its
    // constructor creates the folders from what it finds at that moment.
    void temp_folders()
    {
        QFETCH(bool, photo_only);
        QFETCH(int, method);
        QFETCH(bool, details);
        QFETCH(int, method_detail);
        QFETCH(bool, interior);
        QFETCH(bool, gphoto);
        QFETCH(bool, video);
        QFETCH(QStringList, folders);

        application_config& config = *application_config::instance();
        config.details_only = photo_only;
        config.enable_detail_shot = details;
        config.enable_interior_mode = interior;
        config.enable_gphoto_support = gphoto;
        config.enable_video_support = video;
        QSettings settings;
        settings_keys::postprocessing_method.set_value(settings, method);
        settings_keys::postprocessing_method_detail.set_value(settings, method_detail);
        const QString workspace = new_workspace();

        // Made when the settings are loaded, that is at construction.
        auto copier = make_copier();
        QCOMPARE(entries(workspace), folders);
        QCOMPARE(copier->get_path(path_type::temp_camera), workspace + "/TempCamera");
    }

    // Without a workspace, paths are empty, and creating folders from them must do nothing. The
    // test moves into an empty directory first, because a folder made by mistake from a relative
    // path would turn up there.
    void no_folders_without_workspace()
    {
        // Asks for one more folder than the basic set, which gives a mistake more chance to show.
        application_config::instance()->enable_detail_shot = true;
        const QString previous = QDir::currentPath();
        const QString current = dir.filePath(QStringLiteral("current"));
        QVERIFY(QDir().mkpath(current));
        QVERIFY(QDir::setCurrent(current));
        auto copier = make_copier();
        copier->ensure_temp_folders_exist();
        copier->ensure_folder_for_type_exists(path_type::originals);
        // The old directory is restored before the comparison, since a failing QCOMPARE returns at
        // once and would leave the later tests in the wrong place.
        QDir::setCurrent(previous);
        QCOMPARE(entries(current), QStringList());
    }

    // The folder mixes what counts with what does not: a.jpg and a.brush at the top and sub/b.jpg
    // below count, while .DS_Store and the content of .hidden do not. That makes 2 files flat and
    // 3 recursively.
    void counting_and_listing()
    {
        const QString folder = dir.filePath(QStringLiteral("count"));
        QVERIFY(write_file(folder + "/a.jpg"));
        QVERIFY(write_file(folder + "/a.brush"));
        QVERIFY(write_file(folder + "/.DS_Store"));
        QVERIFY(write_file(folder + "/sub/b.jpg"));
        QVERIFY(write_file(folder + "/.hidden/c.jpg"));
        // A link back up must not send the recursive count round in circles.
        QVERIFY(QFile::link(folder, folder + "/sub/loop"));

        auto copier = make_copier();
        QCOMPARE(copier->count_files_in_dir(folder, false), 2);
        QCOMPARE(copier->count_files_in_dir(folder, true), 3);
        // A missing folder and an empty path both count as 0. The empty path must not be taken for
        // the current directory.
        QCOMPARE(copier->count_files_in_dir(folder + "/missing", true), 0);
        QCOMPARE(copier->count_files_in_dir(QString(), true), 0);

        const QFileInfoList files = copier->list_files(folder, true);
        QCOMPARE(file_names(files), (QStringList { "a.brush", "a.jpg" }));
        QCOMPARE(files.first().absoluteFilePath(), folder + "/a.brush");
        // The second argument selects the side: 0 keeps the files that are not brushes, 1 keeps
        // the brushes, and a value outside these two, like the 2 below, keeps nothing.
        QCOMPARE(
            file_names(file_copier::filter_by_brush_suffix(files, 0)), QStringList { "a.jpg" });
        QCOMPARE(
            file_names(file_copier::filter_by_brush_suffix(files, 1)), QStringList { "a.brush" });
        QCOMPARE(file_copier::filter_by_brush_suffix(files, 2).size(), 0);
        // Top-level files in the file system's order, then the subfolder's; neither the hidden
        // folder nor the link is entered.
        QStringList all = file_names(copier->list_files_recursive(folder, true));
        // The top-level files come in no fixed order, so b.jpg is first taken off the end, where
        // the subfolder's file must be, and only the remaining two are sorted for the comparison.
        QCOMPARE(all.size(), 3);
        QCOMPARE(all.takeLast(), QStringLiteral("b.jpg"));
        all.sort();
        QCOMPARE(all, (QStringList { "a.brush", "a.jpg" }));
    }

    // The overload for a path type looks the folder up in the copier's own table, here with the
    // workspace from the settings. Nothing was written for the detail type, so it gives 0.
    void counts_a_type_through_its_path()
    {
        const QString workspace = new_workspace();
        auto copier = make_copier();
        QVERIFY(write_file(workspace + "/TempCamera/1.jpg"));
        QVERIFY(write_file(workspace + "/TempCamera/2.jpg"));
        QCOMPARE(copier->count_files_in_dir(path_type::temp_camera, false), 2);
        QCOMPARE(copier->count_files_in_dir(path_type::temp_details, false), 0);
    }

    // A folder's own files come before those of its subfolders, so b/b1.jpg precedes b/a/ba.jpg.
    // The subfolders are sorted without regard to case: a, b, C. By character code "C" would come
    // first.
    void recursive_listing_order()
    {
        const QString folder = dir.filePath(QStringLiteral("tree"));
        QVERIFY(write_file(folder + "/top.jpg"));
        QVERIFY(write_file(folder + "/b/b1.jpg"));
        QVERIFY(write_file(folder + "/b/a/ba.jpg"));
        QVERIFY(write_file(folder + "/a/a1.jpg"));
        QVERIFY(write_file(folder + "/C/c1.jpg"));
        auto copier = make_copier();
        QStringList paths;
        // Cuts off the folder and the separator behind it, which leaves paths such as
        // "b/a/ba.jpg".
        for (const QFileInfo& file : copier->list_files_recursive(folder, true))
            paths << file.absoluteFilePath().mid(folder.size() + 1);
        QCOMPARE(
            paths, (QStringList { "top.jpg", "a/a1.jpg", "b/b1.jpg", "b/a/ba.jpg", "C/c1.jpg" }));
        // Without recursion just top.jpg is left.
        QCOMPARE(copier->list_files_recursive(folder, false).size(), 1);
    }

    // Sorting by language rules can differ with the locale, so the same file set has to give the
    // same order in each of these rows.
    void natural_order_data()
    {
        QTest::addColumn<QString>("locale");
        // The C locale is where a program started without a language runs.
        QTest::newRow("C") << "C";
        QTest::newRow("German") << "de_DE";
        QTest::newRow("French") << "fr_FR";
    }

    void natural_order()
    {
        QFETCH(QString, locale);
        const QString folder = dir.filePath(QStringLiteral("natural"));
        // The names hold both traps of picture numbering: img10 must follow img2 although "1"
        // sorts before "2", and IMG3 must stand between them in spite of its capitals.
        for (const char* name : { "img10.jpg", "img2.jpg", "img1.jpg", "IMG3.jpg",
                 "capt0000011.jpg", "capt0000009.jpg" })
            QVERIFY(write_file(folder + "/" + name));
        const QLocale previous;
        // Set before the copier is built, so that a comparison object created in its constructor
        // would see the locale too. The previous default is put back before the check, because a
        // failing check ends the function.
        QLocale::setDefault(QLocale(locale));
        auto copier = make_copier();
        const QStringList names = file_names(copier->list_files(folder, true));
        QLocale::setDefault(previous);
        QCOMPARE(names,
            (QStringList { "capt0000009.jpg", "capt0000011.jpg", "img1.jpg", "img2.jpg", "IMG3.jpg",
                "img10.jpg" }));
    }

    // The check also tidies up, so the rows state what remains: files not listed in "left" must be
    // gone from the disk afterwards.
    void temp_folders_empty_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("left");

        QTest::newRow("nothing") << QStringList() << true << QStringList();
        // Brushes without a picture are leftovers. They are removed whatever the case of their
        // suffix, and the folders then count as empty.
        QTest::newRow("only brushes")
            << QStringList { "TempCamera/x.brush", "TempCamera/Y.BRUSH" } << true << QStringList();
        // Next to a picture a brush is work to be kept, so neither file is touched.
        QTest::newRow("picture and brush")
            << QStringList { "TempCamera/img1.jpg", "TempCamera/x.brush" } << false
            << QStringList { "TempCamera/img1.jpg", "TempCamera/x.brush" };
        QTest::newRow("placeholder brush goes in any case") << QStringList { "TempCamera/img1.jpg",
            "TempCamera/no_mask.brush" } << false << QStringList { "TempCamera/img1.jpg" };
        // The file lies one level down in a subfolder and still makes the answer false, so the
        // search has to go below the top level.
        QTest::newRow("file in a subfolder")
            << QStringList { "TempHtml360/export/index.html" } << false
            << QStringList { "TempHtml360/export/index.html" };
        // The picture in TempCamera already settles the answer, but the remaining folders must
        // still be visited, or z.brush would stay.
        QTest::newRow("later folders still lose their brushes")
            << QStringList { "TempCamera/img1.jpg", "TempVideos/z.brush" } << false
            << QStringList { "TempCamera/img1.jpg" };
        // Hidden files are neither counted nor deleted.
        QTest::newRow("hidden file does not count")
            << QStringList { "TempDetails/.DS_Store" } << true
            << QStringList { "TempDetails/.DS_Store" };
    }

    void temp_folders_empty()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, empty);
        QFETCH(QStringList, left);
        const QString workspace = new_workspace();
        auto copier = make_copier();
        for (const QString& file : files)
            QVERIFY(write_file(workspace + "/" + file));
        QCOMPARE(copier->check_temp_folders_empty(), empty);
        // Compares existence with membership in the list, so a file deleted by mistake fails just
        // like one left over by mistake.
        for (const QString& file : files)
            QCOMPARE(QFile::exists(workspace + "/" + file), left.contains(file));
    }

    // A counter that ran past its end leaves a name with "9999" next to one with "0000", and then
    // name order no longer matches shooting order. One of the two alone is no sign of it, as the
    // first part shows.
    void overflow_check()
    {
        const QString folder = dir.filePath(QStringLiteral("overflow"));
        QVERIFY(write_file(folder + "/capt0000001.jpg"));
        auto copier = make_copier();
        int boxes = 0;
        ov::message_box::set_test_responder([&boxes](ov::message_box&) {
            ++boxes;
            return int(QMessageBox::Yes);
        });

        file_copier::overflow_info info = copier->check_file_names_for_possible_overflow(folder);
        QVERIFY(!info.found);
        // The name is filled in even though nothing was found, so callers have to test `found` and
        // not the names.
        QCOMPARE(info.name_0000, folder + "/capt0000001.jpg");
        // With nothing found the answer is to go on, and no box is opened; the counter would show
        // one.
        QVERIFY(copier->show_overflow_warning(info, nullptr));
        QCOMPARE(boxes, 0);

        // Only the base name (up to the first dot) counts.
        QVERIFY(write_file(folder + "/frame.9999.jpg"));
        // The base name of frame.9999.jpg is "frame", so the digits in the middle part do not
        // complete the pair.
        QVERIFY(!copier->check_file_names_for_possible_overflow(folder).found);

        QVERIFY(write_file(folder + "/capt0009999.jpg"));
        info = copier->check_file_names_for_possible_overflow(folder);
        QVERIFY(info.found);
        QCOMPARE(info.name_9999, folder + "/capt0009999.jpg");
        QVERIFY(!copier->check_file_names_for_possible_overflow(folder + "/missing").found);
    }

    // Only Yes goes on. Closing the box gives neither of the two answers, here -1, and must count
    // as an abort.
    void overflow_warning_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("go_on");
        QTest::newRow("continue") << int(QMessageBox::Yes) << true;
        QTest::newRow("abort") << int(QMessageBox::No) << false;
        QTest::newRow("closed") << -1 << false;
    }

    void overflow_warning()
    {
        QFETCH(int, answer);
        QFETCH(bool, go_on);
        auto copier = make_copier();
        QString title;
        QString text;
        QStringList buttons;
        // The box is open only during the call, so its texts are copied out here and compared
        // afterwards. QCOMPARE could not be used inside anyway, as it returns without a value and
        // this function has to return the answer.
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            title = box.windowTitle();
            text = box.text();
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            return answer;
        });
        // Filled in by hand: the warning just shows the names, so no such files are needed.
        file_copier::overflow_info info;
        info.found = true;
        info.name_0000 = QStringLiteral("/w/TempCamera/capt0000001.jpg");
        info.name_9999 = QStringLiteral("/w/TempCamera/capt0009999.jpg");
        QCOMPARE(copier->show_overflow_warning(info, nullptr), go_on);
        QCOMPARE(title, QStringLiteral("Possible filename overflow detected"));
        QCOMPARE(text,
            QStringLiteral("A filename containing \"0000\" and a filename contining \"9999\" were "
                           "detected.\nThis could be an indication that some files might not be "
                           "in the correct order.\nThe detected filenames are:\n"
                           "/w/TempCamera/capt0000001.jpg\n/w/TempCamera/capt0009999.jpg"));
        // Sorted because the order of the buttons in a message box depends on the platform style.
        buttons.sort();
        QCOMPARE(buttons, (QStringList { "Abort", "Continue" }));
    }

    // get_first_n_images() gives exactly the number asked for or an empty list. The callers thus
    // never get a shorter list than they wanted.
    void first_images()
    {
        const QString workspace = new_workspace();
        application_config::instance()->enable_detail_shot = true;
        auto copier = make_copier();
        for (const char* name : { "img10.jpg", "img2.jpg", "img1.jpg", "img1.brush" })
            QVERIFY(write_file(workspace + "/TempDetails/" + name));
        QCOMPARE(copier->get_first_n_images(2, folder_set::details, false, nullptr),
            (QStringList {
                workspace + "/TempDetails/img1.jpg", workspace + "/TempDetails/img2.jpg" }));
        // There are four files but only three pictures, as img1.brush does not count, so a request
        // for four fails as a whole.
        QCOMPARE(copier->get_first_n_images(4, folder_set::details, false, nullptr), QStringList());
        QCOMPARE(copier->get_first_n_images(0, folder_set::details, false, nullptr), QStringList());
        QCOMPARE(copier->get_first_n_images(1, folder_set::regular, false, nullptr), QStringList());

        // These two names form the pair that the overflow check looks for. From here on the third
        // argument decides: false gives up without asking, true opens the box and goes on after
        // Yes.
        QVERIFY(write_file(workspace + "/TempDetails/x0000.jpg"));
        QVERIFY(write_file(workspace + "/TempDetails/x9999.jpg"));
        int boxes = 0;
        ov::message_box::set_test_responder([&boxes](ov::message_box&) {
            ++boxes;
            return int(QMessageBox::Yes);
        });
        QCOMPARE(copier->get_first_n_images(1, folder_set::details, false, nullptr), QStringList());
        QCOMPARE(boxes, 0);
        QCOMPARE(copier->get_first_n_images(1, folder_set::details, true, nullptr),
            QStringList { workspace + "/TempDetails/img1.jpg" });
        QCOMPARE(boxes, 1);
    }

    // The suffix is matched in any case, and it has to be a suffix: the file named just "brush"
    // stays.
    void delete_brushes()
    {
        const QString workspace = new_workspace();
        auto copier = make_copier();
        for (const char* name : { "a.brush", "B.BRUSH", "a.jpg", "brush" })
            QVERIFY(write_file(workspace + "/TempCamera/" + name));
        // Starts collecting before the deletion, since the messages are written while it runs.
        // They name the files relative to the workspace.
        config_test::message_log messages;
        copier->delete_brush_files(folder_set::regular);
        QCOMPARE(entries(workspace + "/TempCamera"), (QStringList { "a.jpg", "brush" }));
        QVERIFY(
            messages.contains(QStringLiteral("Debug: Removing brush file TempCamera/a.brush: Ok")));
        QVERIFY(
            messages.contains(QStringLiteral("Debug: Removing brush file TempCamera/B.BRUSH: Ok")));
    }

    // The brush has to be named after the picture it belongs to, so the target depends on the
    // natural order of the pictures and on the method. An empty target means that no copy is
    // expected.
    void copy_brush_data()
    {
        QTest::addColumn<QString>("brush"); // "" none set, "missing", "ok"
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("output");

        // In natural order img2 comes before img10, so the first picture gives img2.brush. Plain
        // text order would give img10.brush.
        QTest::newRow("first picture")
            << "ok" << 3 << QStringList { "img10.jpg", "img2.jpg" } << true << "img2.brush"
            << "ok!";
        // Same pictures, but with method 2 the brush goes to the second one, img10.
        QTest::newRow("masking: second picture")
            << "ok" << 2 << QStringList { "img10.jpg", "img2.jpg" } << true << "img10.brush"
            << "ok!";
        // Method 4 needs a second picture just like method 2. A single one is refused and its
        // count reported.
        QTest::newRow("masking needs two pictures")
            << "ok" << 4 << QStringList { "img1.jpg" } << false << QString()
            << "Not enough files in camera path. Bug? entry_list.size(): 1 ";
        QTest::newRow("no pictures")
            << "ok" << 1 << QStringList() << false << QString()
            << "Not enough files in camera path. Bug? entry_list.size(): 0 ";
        QTest::newRow("no brush set")
            << QString() << 1 << QStringList { "img1.jpg" } << false << QString()
            << "Brush file name is empty... This should have been "
               "checked before";
        QTest::newRow("brush missing") << "missing" << 1 << QStringList { "img1.jpg" } << false
                                       << QString() << "Set brush file does not exists.";
        // The copy is reported as failed and the result is still true: a brush that is already
        // there counts as good enough and keeps its content.
        QTest::newRow("existing brush not overwritten")
            << "ok" << 1 << QStringList { "img1.jpg", "img1.brush" } << true << "img1.brush"
            << "failed!";
    }

    void copy_brush()
    {
        QFETCH(QString, brush);
        QFETCH(int, method);
        QFETCH(QStringList, pictures);
        QFETCH(bool, result);
        QFETCH(QString, target);
        QFETCH(QString, output);

        const QString workspace = new_workspace();
        const QString brush_path = dir.filePath(QStringLiteral("brushes/car.brush"));
        QVERIFY(write_file(brush_path, "brush strokes"));
        // A key made up for this test. The copier gets the key from its caller, so it does not
        // matter which setting holds the brush.
        const ov::settings_key::entry key(QStringLiteral("test/brush"), QString());
        QSettings settings;
        key.set_value(settings,
            brush == QLatin1String("ok")            ? brush_path
                : brush == QLatin1String("missing") ? dir.filePath("brushes/none.brush")
                                                    : QString());
        settings_keys::postprocessing_method.set_value(settings, method);
        auto copier = make_copier();
        // Everything is written with the content "old", including an img1.brush from the last row,
        // so the content tells later whether a brush was replaced.
        for (const QString& picture : pictures)
            QVERIFY(write_file(workspace + "/TempCamera/" + picture, "old"));

        stdout_capture out;
        QCOMPARE(copier->copy_brush_file(key, folder_set::regular), result);
        // The log line begins with changing text, so the test looks for the sender's tag somewhere
        // in it and compares only the end. Both sides are trimmed because some messages end with a
        // blank.
        QVERIFY2(out.text().contains(" [FileCopier] "), qPrintable(out.text()));
        QVERIFY2(out.text().trimmed().endsWith(output.trimmed()), qPrintable(out.text()));
        if (!target.isEmpty()) {
            // True when the row did not create the target beforehand. Then the brush content must
            // have arrived; otherwise the old content must still be there.
            const bool overwritten = !pictures.contains(target);
            QCOMPARE(read_file(workspace + "/TempCamera/" + target),
                overwritten ? QByteArray("brush strokes") : QByteArray("old"));
        }
    }

    // The real exiftool writes the tags; a separate exiftool reads them back.
    void metadata()
    {
        const QString workspace = new_workspace();
        auto copier = make_copier();
        const QString picture = workspace + "/TempCamera/img1.jpg";
        // A real JPEG is needed, as exiftool has to be able to parse the file before it can add
        // tags.
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(picture, "JPG"));

        QSettings settings;
        // The "©" here and the "ü" below are not ASCII, so a wrong character set on the way to
        // exiftool would change the tags read back.
        settings_keys::exif_copyright.set_value(settings, QStringLiteral("© Studio C"));
        copier->set_project_name(QStringLiteral("Autohaus Müller"));
        copier->set_project_id(QStringLiteral("V"));
        copier->set_label_name(QStringLiteral("L"));
        QVERIFY(copier->write_exif_info(picture));
        QMap<QString, QString> tags = exif_tags(picture);
        QCOMPARE(tags.value("UserComment"), QStringLiteral("Autohaus Müller V L"));
        QCOMPARE(tags.value("Copyright"), QStringLiteral("© Studio C"));

        // Nothing to write: the picture keeps what it has.
        settings_keys::exif_write_user_comment.set_value(settings, false);
        settings_keys::exif_copyright.set_value(settings, QString());
        copier->set_label_name(QString());
        QVERIFY(copier->write_exif_info(picture));
        tags = exif_tags(picture);
        QCOMPARE(tags.value("UserComment"), QStringLiteral("Autohaus Müller V L"));

        // Switched on again, the comment is replaced and not extended, and the empty label leaves
        // no blank at the end.
        settings_keys::exif_write_user_comment.set_value(settings, true);
        QVERIFY(copier->write_exif_info(picture));
        QCOMPARE(exif_tags(picture).value("UserComment"), QStringLiteral("Autohaus Müller V"));

        // A file that does not exist is a failure, unlike having nothing to write.
        QVERIFY(!copier->write_exif_info(workspace + "/TempCamera/missing.jpg"));
    }

    void disk_space()
    {
        const QString workspace = new_workspace();
        auto copier = make_copier();
        copier->set_workspace_dir(workspace);
        QProcess df;
        // Asks the file system itself: %a is the number of blocks free for ordinary users and %S
        // the size of a block in bytes.
        df.start(QStringLiteral("stat"), { "-f", "-c", "%a %S", workspace });
        QVERIFY(df.waitForFinished(test_support::event_wait_ms()));
        const QStringList numbers = QString::fromLatin1(df.readAllStandardOutput()).split(' ');
        QCOMPARE(numbers.size(), 2);
        // Converts to units of 1048576 bytes: 262144 free blocks of 4096 bytes would give 1024.
        // The multiplication comes first, so the integer division loses less than one unit.
        const qint64 expected = numbers[0].toLongLong() * numbers[1].toLongLong() / 1048576;
        // The volume may change a little between the two readings.
        QVERIFY(qAbs(copier->get_disk_space_on_workspace_dir_volume() - expected) <= 64);

        // -1 stands for "cannot be told" and is distinct from a full volume, which would give 0. A
        // missing folder gets the same answer; its existing parent is not used instead.
        copier->set_workspace_dir(QString());
        QCOMPARE(copier->get_disk_space_on_workspace_dir_volume(), -1);
        copier->set_workspace_dir(workspace + "/missing/deeper");
        QCOMPARE(copier->get_disk_space_on_workspace_dir_volume(), -1);
    }

    // project_has_folders() looks at the disk, not just at the names: it is false until the first
    // folder of the project has been created.
    void project_folders()
    {
        const QString workspace = new_workspace();
        auto copier = make_copier();
        copier->set_project_name(QStringLiteral("P"));
        copier->set_project_id(QStringLiteral("V"));
        QVERIFY(!copier->project_has_folders());
        copier->ensure_folder_for_type_exists(path_type::originals);
        QVERIFY(QFileInfo(workspace + "/P/V/Originals").isDir());
        QVERIFY(copier->project_has_folders());
        // Taken literally, "P/.." is the workspace itself, which exists and has folders. The
        // refused id must therefore answer false, and asking for its Originals must not create
        // that folder in the workspace, as the last comparison shows.
        copier->set_project_id(QStringLiteral(".."));
        QVERIFY(!copier->project_has_folders());
        copier->ensure_folder_for_type_exists(path_type::originals);
        QCOMPARE(entries(workspace), (QStringList { "P", "TempCamera", "TempHtml360" }));
    }
};

// Supplies main() with an application object for the log and the message boxes. The moc output
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_file_copier)
#include "tst_file_copier.moc"
