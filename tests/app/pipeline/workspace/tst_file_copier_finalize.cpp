/*
 * Runs file_copier against real folders in a temporary directory and checks where each file of a
 * shot ends up after finalize() or cleanup(). A test sets the configuration, gets a new workspace
 * from make_copier(), fills its Temp* folders with small files whose content is their own name,
 * runs the copier and compares the resulting trees. Failures are injected by subclasses of
 * file_operations handed over through set_file_operations(), and message boxes are answered by
 * box_recorder instead of a person. Settings, configuration and the box responder are shared by
 * the whole process, so init() resets them before each test row.
 */
#include "pipeline/workspace/file_copier.h"
#include "pipeline/workspace/file_operations.h"
#include "workspace_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "ov/widgets/application_log.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "ov/exiftool/exiftool.h"
#include "support/small_disk.h"
#include "support/event_wait.h"

#include <signal.h>

#include <functional>
#include <memory>

using namespace workspace_test;

namespace {

using files_map = QMap<QString, QByteArray>;

// Every file below `folder`, hidden ones included, as relative path -> content.
files_map tree(const QString& folder)
{
    // A folder that does not exist gives the same empty map as an empty one, so a comparison with
    // files_map() proves that no file is there, not that the folder is. Tests that care about the
    // folder check it separately with QFileInfo.
    files_map files;
    // System is needed for links whose target is gone, which QDir::Files alone does not list.
    // Linked folders are not entered, because FollowSymlinks is not given.
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys let the tree of a temporary folder be compared with the same tree after it
        // was moved into the project.
        files.insert(QDir(folder).relativeFilePath(path), read_file(path));
    }
    return files;
}

// Names that a test folder holds, each with its content "<name>".
bool fill(const QString& folder, const QStringList& names)
{
    // With no names at all this still creates the folder, which some rows use to get an empty one.
    // Names are not split into folders, so a file in a subfolder needs that subfolder as part of
    // `folder`.
    QDir().mkpath(folder);
    for (const QString& name : names) {
        if (!write_file(folder + "/" + name, name.toUtf8()))
            return false;
    }
    // Since the content is the original name, a test can tell after a move and rename which source
    // file arrived under which new name.
    return true;
}

// Reads the comment with a separate exiftool process, so the check does not depend on the instance
// that the copier wrote with. With -s3 only the bare value is printed, and a picture without the
// tag yields an empty string.
QString exif_comment(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"),
        { QStringLiteral("-s3"), QStringLiteral("-charset"), QStringLiteral("UTF8"),
            QStringLiteral("-UserComment"), path });
    // A missing or hanging exiftool must not look like a picture without a comment, because
    // several tests expect exactly the empty string. The placeholder text makes those comparisons
    // fail as well.
    if (!process.waitForFinished(test_support::event_wait_ms()))
        return QStringLiteral("<exiftool did not answer>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The metadata tests need a real JPEG that exiftool can parse, which the name-as-content files of
// fill() are not. Every call writes the same image, so these pictures can be told apart by name
// only, not by content.
bool save_jpeg(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    return image.save(path, "JPG");
}

// File operations whose renames and removals fail where a test says.
class scripted_operations : public file_operations {
public:
    // Called with the step ("no-replace", "replace") and both paths; true makes it fail.
    std::function<bool(const QString& step, const QString& from, const QString& to)> fail_rename;
    // Called with the path to be removed; true makes the removal fail. Either hook may stay unset,
    // and the operation then goes straight to the real one. The renames of a finalisation run on a
    // worker thread, so whatever a hook captures by reference must outlive the finalize() call.
    std::function<bool(const QString& path)> fail_removal;

protected:
    // The hook is asked before the real operation, so an injected failure leaves both paths
    // untouched, as a refused rename would.
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        if (fail_rename && fail_rename(QStringLiteral("no-replace"), from, to))
            return rename_result::failed;
        return file_operations::rename_no_replace(from, to);
    }
    rename_result rename_replace(const QString& from, const QString& to) override
    {
        if (fail_rename && fail_rename(QStringLiteral("replace"), from, to))
            return rename_result::failed;
        return file_operations::rename_replace(from, to);
    }
    bool remove_tree(const QString& path) override
    {
        if (fail_removal && fail_removal(path))
            return false;
        return file_operations::remove_tree(path);
    }
};

// The boxes shown, as "title|text", answered from a list (the last answer repeats).
struct box_recorder {
    // shown, buttons and defaults grow together, one entry per box, so the same index in all three
    // describes the same box.
    QStringList shown;
    QList<int> buttons;
    QList<int> defaults;
    // Must never be empty, since the responder reads first() unconditionally. With { Retry, Cancel
    // } the first box gets Retry, and the second and all later ones get Cancel.
    QList<int> answers { QMessageBox::Yes };

    box_recorder()
    {
        // Takes the place of the responder that init() installed, so boxes shown from here on no
        // longer reach unexpected_boxes; a test with a recorder has to check `shown` itself. The
        // lambda holds `this`, so the recorder must stay where it was constructed.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            shown << box.windowTitle() + "|" + box.text();
            buttons << int(box.standardButtons());
            // standardButton() maps the button object back to its enum value. A box without a
            // default button has a null pointer here and is recorded as NoButton.
            defaults << int(box.defaultButton() ? box.standardButton(box.defaultButton())
                                                : QMessageBox::NoButton);
            const int answer = answers.size() > 1 ? answers.takeFirst() : answers.first();
            return answer;
        });
    }
    // Clears the responder because it points into this object. The one from init() does not come
    // back; the next init() installs it again.
    ~box_recorder() { ov::message_box::set_test_responder({}); }
};

} // namespace

// Lets files_map be a data column for addColumn() and QFETCH. The alias also keeps the comma of
// QMap<QString, QByteArray> out of the macro's argument list. The macro specialises a template of
// Qt, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(files_map)

class tst_file_copier_finalize : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Created once in initTestCase() and shared by all copiers, which receive it by reference; it
    // therefore has to outlive each of them.
    std::unique_ptr<ov::application_log> log;
    // Counts up over the whole run, so no two copiers share a folder and nothing left by one row
    // can influence the next.
    int workspace_number = 0;
    // Path of the workspace that the latest make_copier() created. It stays as it is when a test
    // later takes the workspace away from the copier, so the folders can still be inspected.
    QString workspace;
    // Titles of boxes that appeared while no box_recorder was active; cleanup() fails the test if
    // there are any.
    QStringList unexpected_boxes;

    // A fresh workspace with a copier on project P and product V.
    std::unique_ptr<file_copier> make_copier(const QString& label = QString())
    {
        // The number is advanced before it is used, so after the call workspace_number still
        // belongs to this workspace and can name other folders of the same row.
        workspace = dir.filePath(QStringLiteral("workspace%1").arg(++workspace_number));
        QDir().mkpath(workspace);
        QSettings settings;
        // Stored before the copier is constructed, so the copier finds this row's workspace from
        // its first moment on.
        settings_keys::workspace_dir.set_value(settings, workspace);
        auto copier = std::make_unique<file_copier>(*log);
        copier->set_project_name(QStringLiteral("P"));
        copier->set_project_id(QStringLiteral("V"));
        copier->set_label_name(label);
        return copier;
    }

    // Finalises and tells whether an event posted just before ran before the finalisation
    // returned, as it does only while the GUI thread waits in an event loop for a worker.
    bool finalize_with_events_running(file_copier& copier)
    {
        // The test function does not return to the event loop between posting the call and
        // finalize(), so the queued call can run during finalize() only if that processes events
        // itself. `inside` is true for exactly this stretch, and the lambda copies it at the
        // moment it runs.
        bool inside = true;
        bool handled_inside = false;
        QMetaObject::invokeMethod(
            this, [&] { handled_inside = inside; }, Qt::QueuedConnection);
        const bool finalized = copier.finalize(nullptr);
        inside = false;
        // The result is false both for a failed finalisation and for one that blocked the GUI
        // thread; the warning tells the two apart in the test output.
        if (!finalized)
            qWarning("the finalisation failed");
        return finalized && handled_inside;
    }

    // The rows of camera_pictures_data() show what the values 1 to 4 select: 1 no background
    // removal, 2 masking with one brush per pair, 3 chroma keying, 4 masking with one brush per
    // picture. Methods 2 and 4 also switch the names of the camera pictures to pairs.
    static void set_method(int method)
    {
        QSettings settings;
        settings_keys::postprocessing_method.set_value(settings, method);
    }

    // The new target is not assumed to be in force when the call returns, so this waits until the
    // getter reports it; names built earlier could have the wrong number of digits. On failure the
    // macro returns from this helper only: the test is marked as failed, but its caller goes on.
    static void set_target(file_copier& copier, unsigned target)
    {
        copier.change_signal_on_camera_image_count(target);
        QTRY_COMPARE_WITH_TIMEOUT(
            copier.get_camera_count_target(), int(target), test_support::event_wait_ms());
    }

    // What the photo-only profile's main window does to the folder table.
    static void photo_only_rows(file_copier& copier)
    {
        // The four rows belong to the copier passed in, so this has to be called again for each
        // new copier and before anything is finalised. Afterwards the detail pictures come from
        // TempPhotos and end up in Photos, and the extracted ones go into the folder that normally
        // takes the extracted camera pictures.
        copier.set_path_name(path_type::details, {}, QStringLiteral("Photos"));
        copier.set_path_name(
            path_type::extracted_details, {}, QStringLiteral("Extracted from Background"));
        copier.set_path_name(path_type::temp_details, {}, QStringLiteral("TempPhotos"));
        copier.set_path_name(
            path_type::temp_extracted_details, {}, QStringLiteral("TempExtractedPhotos"));
    }

    // Expected base name for a picture in the default label. For number "01" and half "_B" the
    // result is "P-V_01_B" with methods 2 and 4, and "P-V_01" with the others, which ignore the
    // half.
    static QString paired_name(int method, const QString& number, const QString& half)
    {
        return "P-V_" + number + (method == 2 || method == 4 ? half : QString());
    }

private slots:
    void initTestCase()
    {
        // Everything below works inside this directory, so without it no test would mean anything.
        QVERIFY(dir.isValid());
        // A default-constructed QSettings derives its storage from these two names, so they must
        // be set before the first one is created. The name of the test keeps its settings apart
        // from those of the application, which matters because init() clears them.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_file_copier_finalize"));
        // make_copier() dereferences the log, so it has to exist before the first test function
        // runs.
        log = std::make_unique<ov::application_log>(nullptr);
    }

    void init()
    {
        // Runs before every row, not just before every test function. Tests rely on this and set
        // only the options and settings that differ from the defaults.
        config_test::fresh_config();
        QSettings().clear();
        // Most tests move files that are no pictures: no metadata unless a test asks for it.
        QSettings settings;
        settings_keys::exif_write_user_comment.set_value(settings, false);
        // A box that no test expects is answered at once and reported, never left waiting.
        unexpected_boxes.clear();
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            unexpected_boxes << box.windowTitle();
            // Cancel ends a question instead of repeating it; an answer such as Retry could keep a
            // failing step going round for ever.
            return int(QMessageBox::Cancel);
        });
    }

    // Runs after every row, also after one that failed. Boxes caught by a box_recorder do not show
    // up here.
    void cleanup() { QCOMPARE(unexpected_boxes, QStringList()); }

    void naming_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("target");
        // Zero-based position of the picture in the shot, while the number in the name starts at
        // 1.
        QTest::addColumn<int>("index");
        // In a pair two neighbouring pictures share a number: index / 2 + 1 gives the number, an
        // even index gets "_B" and an odd one "_M".
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");

        QTest::newRow("single") << "" << 48 << 0 << false << "jpg"
                                << "P-V_01.jpg";
        QTest::newRow("single, third") << "" << 48 << 2 << false << "jpg"
                                       << "P-V_03.jpg";
        QTest::newRow("pair, first") << "" << 48 << 0 << true << "jpg"
                                     << "P-V_01_B.jpg";
        QTest::newRow("pair, second") << "" << 48 << 1 << true << "jpg"
                                      << "P-V_01_M.jpg";
        QTest::newRow("pair, third") << "" << 48 << 2 << true << "jpg"
                                     << "P-V_02_B.jpg";
        // 5 / 2 + 1 is 3 and 5 is odd, hence 03 and "_M".
        QTest::newRow("pair, sixth") << "" << 48 << 5 << true << "jpg"
                                     << "P-V_03_M.jpg";
        QTest::newRow("label") << "L" << 48 << 0 << true << "jpg"
                               << "P-V_L_01_B.jpg";
        // The number has at least two digits, whether no target is set or a single-digit one as in
        // the next row.
        QTest::newRow("target 0") << "" << 0 << 0 << false << "jpg"
                                  << "P-V_01.jpg";
        QTest::newRow("target 8") << "" << 8 << 7 << false << "jpg"
                                  << "P-V_08.jpg";
        QTest::newRow("target 99") << "" << 99 << 98 << false << "jpg"
                                   << "P-V_99.jpg";
        // The width follows the digits of the target, not those of the picture's own number: with
        // 100 pictures expected even the first is 001, so that the names sort in shooting order.
        QTest::newRow("target 100") << "" << 100 << 0 << false << "jpg"
                                    << "P-V_001.jpg";
        QTest::newRow("target 999") << "" << 999 << 41 << false << "jpg"
                                    << "P-V_042.jpg";
        QTest::newRow("target 1000") << "" << 1000 << 0 << false << "jpg"
                                     << "P-V_0001.jpg";
        // The target gives a minimum width only. Index 150 becomes 151 although a target of 10
        // asks for two digits; cutting it would give two pictures the same name.
        QTest::newRow("longer than the target: not cut") << "" << 10 << 150 << false << "jpg"
                                                         << "P-V_151.jpg";
        // The suffix is appended exactly as given, dots and letter case included.
        QTest::newRow("double suffix") << "" << 48 << 0 << false << "tar.jpg"
                                       << "P-V_01.tar.jpg";
        QTest::newRow("suffix case kept") << "L" << 48 << 3 << true << "JPG"
                                          << "P-V_L_02_M.JPG";
    }

    void naming()
    {
        QFETCH(QString, label);
        QFETCH(int, target);
        QFETCH(int, index);
        QFETCH(bool, paired);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);

        auto copier = make_copier(label);
        // Has to come before the name is built, because the target decides the number of digits.
        set_target(*copier, unsigned(target));
        QCOMPARE(copier->vql_file_name(index, paired, suffix), expected);
    }

    void camera_pictures_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<files_map>("originals");
        QTest::addColumn<files_map>("extracted");

        // Six pictures make three pairs. In numeric order a10 is the last, at index 5, and becomes
        // 03_M; sorted as plain text it would come right after a1 and shift all the others.
        const files_map paired_pictures { { "P-V_01_B.jpg", "a1.jpg" },
            { "P-V_01_M.jpg", "a2.jpg" }, { "P-V_02_B.jpg", "a3.jpg" },
            { "P-V_02_M.jpg", "a4.jpg" }, { "P-V_03_B.jpg", "a5.jpg" },
            { "P-V_03_M.jpg", "a10.jpg" } };
        const files_map single_pictures { { "P-V_01.jpg", "a1.jpg" }, { "P-V_02.jpg", "a2.jpg" },
            { "P-V_03.jpg", "a3.jpg" }, { "P-V_04.jpg", "a4.jpg" }, { "P-V_05.jpg", "a5.jpg" },
            { "P-V_06.jpg", "a10.jpg" } };
        // Extracted pictures are numbered singly with every method, also where the originals are
        // paired.
        const files_map extracted { { "P-V_01.png", "e1.png" }, { "P-V_02.png", "e2.png" } };

        files_map method_2 = paired_pictures;
        // The brush of pair k goes with that pair's second picture.
        method_2.insert("P-V_01_M.brush", "a2.brush");
        // Brushes are numbered by their position among the brushes, not by the picture whose base
        // name they share: a10.brush is the second brush and gets number 02, while a10.jpg is the
        // sixth picture.
        method_2.insert("P-V_02_M.brush", "a10.brush");
        files_map method_4 = paired_pictures;
        // With one brush per picture the brushes are paired just like the pictures, so the first
        // two take the two halves of pair 01.
        method_4.insert("P-V_01_B.brush", "a2.brush");
        method_4.insert("P-V_01_M.brush", "a10.brush");
        files_map single = single_pictures;
        single.insert("P-V_01.brush", "a2.brush");
        single.insert("P-V_02.brush", "a10.brush");

        // The empty map is not compared for this method; the test checks instead that the
        // extracted files stay in their temporary folder.
        QTest::newRow("no background removal") << 1 << single << files_map();
        QTest::newRow("masking, brush with the second picture") << 2 << method_2 << extracted;
        QTest::newRow("chroma keying") << 3 << single << extracted;
        QTest::newRow("masking, brush per picture") << 4 << method_4 << extracted;
    }

    // Pictures in the camera's order (a10 after a5), brush files numbered by the method.
    void camera_pictures()
    {
        QFETCH(int, method);
        QFETCH(files_map, originals);
        QFETCH(files_map, extracted);

        auto copier = make_copier();
        set_method(method);
        set_target(*copier, 48);
        // The names are listed in plain text order, with a10 before a2, so the expected result
        // needs a numeric sort in the copier.
        QVERIFY(fill(workspace + "/TempCamera",
            { "a1.jpg", "a10.jpg", "a2.jpg", "a3.jpg", "a4.jpg", "a5.jpg", "a2.brush",
                "a10.brush" }));
        QVERIFY(fill(workspace + "/TempExtracted", { "e2.png", "e1.png" }));
        box_recorder boxes;

        // Started right before finalize(), so the text holds the messages of this finalisation
        // without those of the preparation.
        stdout_capture out;
        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(tree(workspace + "/P/V/Originals"), originals);
        QCOMPARE(tree(workspace + "/TempCamera"), files_map());
        // Without background removal the extracted files do not belong to the result: both stay
        // where they are and the project folder for them is not even created.
        if (method == 1) {
            QCOMPARE(tree(workspace + "/TempExtracted").size(), 2);
            QVERIFY(!QFileInfo::exists(workspace + "/P/V/Extracted from Background"));
        } else {
            QCOMPARE(tree(workspace + "/P/V/Extracted from Background"), extracted);
        }
        const QString text = out.text();
        // The files are listed in processing order, so these two neighbouring lines show the
        // numeric sort directly, before any renaming.
        QVERIFY2(text.contains("Image file a5.jpg\nImage file a10.jpg\n"), qPrintable(text));
        QVERIFY2(text.contains("Brush file a2.brush\nBrush file a10.brush\n"), qPrintable(text));
        // The first picture is "P-V_01_B" for the paired methods and "P-V_01" for the others; the
        // message must name the complete source and target path.
        const QString first = paired_name(method, "01", "_B");
        QVERIFY2(text.contains("Trying to move " + workspace + "/TempCamera/a1.jpg to " + workspace
                     + "/P/V/Originals/" + first + ".jpg ok!\n"),
            qPrintable(text));
    }

    void details_data()
    {
        QTest::addColumn<bool>("photo_only");
        QTest::newRow("detail shots") << false;
        QTest::newRow("photo-only profile") << true;
    }

    // Detail pictures are never paired; with the masking method their brushes take every other
    // number. In photo-only mode the camera folder is left alone.
    void details()
    {
        QFETCH(bool, photo_only);
        application_config& config = config_test::fresh_config();
        // The configuration is filled in before the copier is created, as in the other tests that
        // enable folders of the profile.
        config.enable_detail_shot = true;
        config.details_only = photo_only;
        auto copier = make_copier();
        if (photo_only)
            photo_only_rows(*copier);
        // Method 2 would pair camera pictures, which makes it the method that shows that details
        // are not paired.
        set_method(2);
        const QString temp = workspace + (photo_only ? "/TempPhotos" : "/TempDetails");
        const QString temp_extracted
            = workspace + (photo_only ? "/TempExtractedPhotos" : "/TempExtractedDetails");
        QVERIFY(fill(temp, { "d1.jpg", "d2.jpg", "d3.jpg", "d1.brush", "d2.brush" }));
        QVERIFY(fill(temp_extracted, { "x1.png" }));
        QVERIFY(fill(workspace + "/TempCamera", { "c1.jpg" }));
        box_recorder boxes;

        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(boxes.shown, QStringList());
        const QString details = workspace + (photo_only ? "/P/V/Photos" : "/P/V/Details");
        // With this method brush k belongs to the second picture of pair k, which is picture 2k
        // when counted singly. So d1.brush gets 02 and d2.brush gets 04, although there are only
        // three detail pictures and no P-V_04.jpg.
        QCOMPARE(tree(details),
            (files_map { { "P-V_01.jpg", "d1.jpg" }, { "P-V_02.jpg", "d2.jpg" },
                { "P-V_03.jpg", "d3.jpg" }, { "P-V_02.brush", "d1.brush" },
                { "P-V_04.brush", "d2.brush" } }));
        const QString extracted = workspace
            + (photo_only ? "/P/V/Extracted from Background" : "/P/V/Extracted Details");
        QCOMPARE(tree(extracted), (files_map { { "P-V_01.png", "x1.png" } }));
        // With detail shots enabled the camera picture is finalised as well; in photo-only mode it
        // is still in its temporary folder.
        QCOMPARE(tree(workspace + "/TempCamera").size(), photo_only ? 1 : 0);
    }

    // The panorama, its tiles and videos go where the profile has them.
    void interior_and_videos()
    {
        application_config& config = config_test::fresh_config();
        config.enable_interior_mode = true;
        config.enable_video_support = true;
        auto copier = make_copier();
        QVERIFY(fill(workspace + "/TempInterior360", { "pano.jpg" }));
        QVERIFY(fill(workspace + "/TempInterior360Tiles", { "config.json" }));
        // A tile two levels down shows that the folder structure is kept, not just the files at
        // the top.
        QVERIFY(fill(workspace + "/TempInterior360Tiles/1/f", { "0_0.jpg" }));
        QVERIFY(fill(workspace + "/TempVideos", { "clip.mp4" }));
        box_recorder boxes;

        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(tree(workspace + "/P/V/Interior 360 Original"),
            (files_map { { "P-V_01.jpg", "pano.jpg" } }));
        // Tiles keep their names and subfolders, unlike the panorama and the video, which are
        // renamed by the usual scheme with their own suffix.
        QCOMPARE(tree(workspace + "/P/V/Interior 360 Tiles"),
            (files_map { { "config.json", "config.json" }, { "1/f/0_0.jpg", "0_0.jpg" } }));
        QCOMPARE(tree(workspace + "/P/V/Videos"), (files_map { { "P-V_01.mp4", "clip.mp4" } }));
        QCOMPARE(boxes.shown, QStringList());
    }

    // A second finalisation of the same product: a non-empty web-spin export replaces the earlier
    // one whole, an empty one leaves it; pictures replace those of their names.
    void replaces_an_earlier_shot()
    {
        auto copier = make_copier();
        QVERIFY(fill(workspace + "/P/V/HTML 360", { "index.html", "old.js" }));
        QVERIFY(fill(workspace + "/P/V/Originals", { "P-V_01.jpg", "P-V_07.jpg" }));
        // Overwrites what fill() wrote, so the earlier picture differs visibly from any content
        // named after a file.
        QVERIFY(write_file(workspace + "/P/V/Originals/P-V_01.jpg", "earlier"));
        QVERIFY(fill(workspace + "/TempHtml360", { "index.html", "new.js" }));
        QVERIFY(fill(workspace + "/TempCamera", { "a.jpg" }));

        QVERIFY(copier->finalize(nullptr));
        // old.js has to be gone: the export is exchanged as a folder, not merged file by file.
        QCOMPARE(tree(workspace + "/P/V/HTML 360"),
            (files_map { { "index.html", "index.html" }, { "new.js", "new.js" } }));
        // Pictures are replaced one name at a time, so P-V_07.jpg of the earlier shot stays
        // although the new shot has only one picture.
        QCOMPARE(tree(workspace + "/P/V/Originals"),
            (files_map { { "P-V_01.jpg", "a.jpg" }, { "P-V_07.jpg", "P-V_07.jpg" } }));
        // Nothing hidden is left beside the folders.
        QCOMPARE(entries(workspace + "/P/V"), (QStringList { "HTML 360", "Originals" }));

        // The first finalisation moved the export folder itself into the project. This creates it
        // again, empty, which is the case the second run needs: an empty export must not wipe the
        // one already in place.
        copier->ensure_temp_folders_exist();
        QVERIFY(fill(workspace + "/TempCamera", { "b.jpg" }));
        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(
            tree(workspace + "/P/V/HTML 360").keys(), (QStringList { "index.html", "new.js" }));
        QCOMPARE(read_file(workspace + "/P/V/Originals/P-V_01.jpg"), QByteArray("b.jpg"));
    }

    // What is no picture of the shot is neither finalised nor counted as one: a temporary
    // ExifTool left in a temporary folder goes into "Cleanup" (it may be the only whole copy of a
    // picture), links stay where they are, a link in the web spin's export moves with it, and
    // each link is told. A finalisation that found nothing else to move says so, so that nothing
    // is queued again for the product.
    void what_is_no_picture_stays_out_of_the_plan_data()
    {
        // Names the kind of foreign item that the test puts into the temporary folders; the test
        // turns each value into files or links.
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("with_pictures");
        // Parts that the one box must contain, with %w standing for the workspace and %o for the
        // folder outside it, since both paths are known only when the row runs. An empty list
        // means that no box may appear.
        QTest::addColumn<QStringList>("told");
        // Expected content of "Cleanup" after the finalisation.
        QTest::addColumn<QStringList>("kept");
        const QStringList none;
        const QString left_text = "file(s) in the temporary folders are links to files "
                                  "elsewhere, not pictures of the shot. They were not finalised "
                                  "and stay where they are:\n";
        QTest::newRow("ExifTool's temporary alone")
            << "temporary" << false << none << QStringList { "a.jpg_exiftool_tmp" };
        QTest::newRow("ExifTool's temporary beside the pictures")
            << "temporary" << true << none << QStringList { "a.jpg_exiftool_tmp" };
        QTest::newRow("a link alone")
            << "link" << false
            << QStringList { "1 " + left_text + "%w/TempCamera/b.jpg -> %o/private.jpg" } << none;
        QTest::newRow("a dangling link alone")
            << "dangling" << false
            << QStringList { "1 " + left_text + "%w/TempCamera/b.jpg -> %o/gone.jpg" } << none;
        QTest::newRow("a dangling link beside the pictures")
            << "dangling" << true
            << QStringList { "1 " + left_text + "%w/TempCamera/b.jpg -> %o/gone.jpg" } << none;
        QTest::newRow("the web spin's folder a link")
            << "web spin folder" << false
            << QStringList { "The folder\n%w/TempHtml360\nis a link to\n%o/export\nThe "
                             "360Korvelle data behind it was neither finalised nor uploaded; "
                             "the link stays where it is." }
            << none;
        QTest::newRow("the web spin's folder a link, beside the pictures")
            << "web spin folder" << true
            << QStringList { "The folder\n%w/TempHtml360\nis a link to\n%o/export\n" } << none;
        QTest::newRow("nothing but a link in the web spin's folder")
            << "link in an empty web spin" << false
            << QStringList { "1 " + left_text + "%w/TempHtml360/korvelle/c.jpg -> %o/private.jpg" }
            << none;
        QTest::newRow("a link in the web spin's export")
            << "link in the web spin" << true
            << QStringList { "1 link(s) in the 360Korvelle data lead to files elsewhere: they "
                             "were moved with the data into\n%w/P/V/HTML 360\nbut are not "
                             "uploaded:\n%w/P/V/HTML 360/korvelle/c.jpg -> %o/private.jpg" }
            << none;
    }

    void what_is_no_picture_stays_out_of_the_plan()
    {
        QFETCH(QString, left);
        QFETCH(bool, with_pictures);
        QFETCH(QStringList, told);
        QFETCH(QStringList, kept);
        auto copier = make_copier();
        // Needs make_copier() to have run first, because that advances workspace_number; each row
        // thus gets its own folder outside its workspace.
        const QString outside = dir.filePath(QStringLiteral("outside%1").arg(workspace_number));
        QVERIFY(fill(outside, { "private.jpg" }));
        QVERIFY(fill(outside + "/export/korvelle", { "index.html" }));
        const QString camera = workspace + "/TempCamera";
        QVERIFY(fill(camera, with_pictures ? QStringList { "a.jpg" } : QStringList()));
        const QString html = workspace + "/TempHtml360";
        // The rows with pictures also have a web spin export, except where the export folder
        // itself is going to be replaced by a link.
        if (with_pictures && left != "web spin folder")
            QVERIFY(fill(html + "/korvelle", { "index.html" }));
        if (left == "temporary") {
            QVERIFY(fill(camera, { "a.jpg_exiftool_tmp" }));
        } else if (left == "link") {
            QVERIFY(QFile::link(outside + "/private.jpg", camera + "/b.jpg"));
        } else if (left == "dangling") {
            QVERIFY(QFile::link(outside + "/gone.jpg", camera + "/b.jpg"));
        } else if (left == "web spin folder") {
            // The real folder has to make way first, since QFile::link() does not overwrite an
            // existing entry.
            QVERIFY(QDir(html).removeRecursively());
            QVERIFY(QFile::link(outside + "/export", html));
        } else {
            // Serves both remaining kinds. In "link in the web spin" the folder already holds
            // index.html, so the link accompanies a real export; in "link in an empty web spin" it
            // is the only entry.
            QVERIFY(QDir().mkpath(html + "/korvelle"));
            QVERIFY(QFile::link(outside + "/private.jpg", html + "/korvelle/c.jpg"));
        }
        // Compared again after the finalisation, to show that nothing behind a link was moved,
        // changed or deleted.
        const files_map outside_before = tree(outside);
        // Only the shot's pictures count, for the notice of the start and the Finalize button.
        QCOMPARE(copier->count_pictures(path_type::temp_camera), with_pictures ? 1 : 0);
        // One file at most: index.html counts, while a link next to it does not.
        QCOMPARE(copier->shot_files(path_type::temp_html_360).size(),
            with_pictures && left != "web spin folder" ? 1 : 0);
        box_recorder boxes;

        // Starts with the opposite of the expected value, so the comparison below also proves that
        // finalize() wrote to it.
        bool planned = !with_pictures;
        // A finalisation that finds nothing to move still succeeds; only `planned` tells the
        // caller that there was nothing in it.
        QVERIFY(copier->finalize(nullptr, &planned));
        QCOMPARE(planned, with_pictures);
        QStringList shown;
        for (const QString& text : told)
            shown << QString(text).replace("%w", workspace).replace("%o", outside);
        if (shown.isEmpty()) {
            QCOMPARE(boxes.shown, QStringList());
        } else {
            // However many parts are expected, they all come in a single box.
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY2(boxes.shown.first().startsWith("Links not finalised|"),
                qPrintable(boxes.shown.first()));
            for (const QString& part : shown)
                QVERIFY2(boxes.shown.first().contains(part), qPrintable(boxes.shown.first()));
        }
        QCOMPARE(entries(workspace + "/Cleanup"), kept);
        QCOMPARE(tree(outside), outside_before);
        QCOMPARE(entries(workspace + "/P/V/Originals"),
            with_pictures ? QStringList { "P-V_01.jpg" } : QStringList());
        // isSymLink() is asked instead of exists(), which follows the link and would report a
        // dangling one as missing.
        if (left == "link" || left == "dangling")
            QVERIFY(QFileInfo(camera + "/b.jpg").isSymLink());
        if (left == "web spin folder") {
            QVERIFY(QFileInfo(html).isSymLink());
            QVERIFY(!QFileInfo::exists(workspace + "/P/V/HTML 360"));
        }
        if (left == "link in an empty web spin")
            QVERIFY(QFileInfo(html + "/korvelle/c.jpg").isSymLink());
        if (left == "link in the web spin") {
            // The link went along with the export as a link; no copy of the outside file took its
            // place.
            QCOMPARE(entries(workspace + "/P/V/HTML 360/korvelle"),
                (QStringList { "c.jpg", "index.html" }));
            QVERIFY(QFileInfo(workspace + "/P/V/HTML 360/korvelle/c.jpg").isSymLink());
        }
    }

    void folder_replacement_failure_data()
    {
        // The step that fails. A replacement renames the old folder aside, to a name with
        // ".replaced-", then renames the new one into place and finally removes the old one. If
        // the second step fails, the old folder is renamed back, which is "restore".
        QTest::addColumn<QString>("failing");
        // How many attempts at that step fail before it works again.
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("finalized");
        QTest::addColumn<int>("questions");
        // Which export HTML 360 holds in the end; "none" means that the folder is missing because
        // the old export could not be brought back.
        QTest::addColumn<QString>("in_project");

        // Where the export is afterwards: "new" or "old" in HTML 360.
        QTest::newRow("old folder cannot go aside, cancelled")
            << "aside" << 1 << int(QMessageBox::Cancel) << false << 1 << "old";
        QTest::newRow("old folder cannot go aside, retried")
            << "aside" << 1 << int(QMessageBox::Retry) << true << 1 << "new";
        QTest::newRow("new folder cannot move in, cancelled")
            << "move" << 1 << int(QMessageBox::Cancel) << false << 1 << "old";
        QTest::newRow("new folder cannot move in, retried")
            << "move" << 1 << int(QMessageBox::Retry) << true << 1 << "new";
        // Two failures, each answered with Retry, make two questions; the third attempt succeeds.
        QTest::newRow("new folder cannot move in twice, retried twice")
            << "move" << 2 << int(QMessageBox::Retry) << true << 2 << "new";
        // The one row that ends without HTML 360: the new export did not get in and the old one
        // did not get back.
        QTest::newRow("old folder cannot come back, cancelled")
            << "restore" << 1 << int(QMessageBox::Cancel) << false << 1 << "none";
        QTest::newRow("old folder cannot come back, retried")
            << "restore" << 1 << int(QMessageBox::Retry) << true << 1 << "new";
        // By then the new export is in place, so the failure is no reason to ask or to stop;
        // Cancel is listed but never used as an answer.
        QTest::newRow("old folder cannot be removed")
            << "removal" << 1 << int(QMessageBox::Cancel) << true << 0 << "new";
    }

    // Whatever step of replacing a project folder fails, no file of either export is lost.
    void folder_replacement_failure()
    {
        QFETCH(QString, failing);
        QFETCH(int, failures);
        QFETCH(int, answer);
        QFETCH(bool, finalized);
        QFETCH(int, questions);
        QFETCH(QString, in_project);

        auto copier = make_copier();
        QVERIFY(fill(workspace + "/P/V/HTML 360", { "index.html", "old.js" }));
        QVERIFY(write_file(workspace + "/P/V/HTML 360/index.html", "old index"));
        QVERIFY(fill(workspace + "/TempHtml360", { "index.html", "new.js" }));
        QVERIFY(write_file(workspace + "/TempHtml360/index.html", "new index"));
        QVERIFY(fill(workspace + "/TempCamera", { "a.jpg" }));
        // Both trees are recorded before the run, so each can be compared as a whole wherever it
        // ends up. The two index.html files differ in content, which reveals a mixture of the
        // exports.
        const files_map old_export = tree(workspace + "/P/V/HTML 360");
        const files_map new_export = tree(workspace + "/TempHtml360");

        auto operations = std::make_shared<scripted_operations>();
        // A failed restore follows a failed move.
        int steps_left = failures;
        int moves_left = failing == "restore" ? failures : 0;
        // Counts down only on a matching call, so unrelated renames do not use up a failure. With
        // left at 2 the first two matches fail and the third goes through.
        const auto once = [](int& left, bool matches) { return matches && left-- > 0; };
        operations->fail_rename = [&](const QString&, const QString& from, const QString& to) {
            // The rename aside is recognised by both ends, because the folder's name alone would
            // not tell the direction.
            if (failing == "aside")
                return once(steps_left, from.endsWith("/HTML 360") && to.contains(".replaced-"));
            if (failing == "move")
                return once(steps_left, from.endsWith("/TempHtml360"));
            // Needs two failures in a row: first the new folder is refused, which makes the copier
            // bring the old one back, and then that rename is refused too. A retry finds both
            // counters used up and succeeds.
            if (failing == "restore")
                return once(moves_left, from.endsWith("/TempHtml360"))
                    || once(steps_left, from.contains(".replaced-"));
            return false;
        };
        operations->fail_removal = [&](const QString& path) {
            return failing == "removal" && once(steps_left, path.contains(".replaced-"));
        };
        copier->set_file_operations(operations);
        box_recorder boxes;
        // A single answer repeats, so the row that fails twice gets Retry both times.
        boxes.answers = { answer };
        config_test::message_log messages;

        QCOMPARE(copier->finalize(nullptr), finalized);
        QCOMPARE(boxes.shown.size(), questions);
        // Every question has the same text, buttons and default, whichever step failed.
        for (int i = 0; i < questions; ++i) {
            QCOMPARE(boxes.shown[i],
                "Moving 360Korvelle data failed|The 360Korvelle data could not be moved from\n"
                    + workspace + "/TempHtml360\nto\n" + workspace
                    + "/P/V/HTML 360\n\nCheck if the folder is currently opened in a file manager "
                      "window or is in use by another application.");
            QCOMPARE(boxes.buttons[i], int(QMessageBox::Retry | QMessageBox::Cancel));
            QCOMPARE(boxes.defaults[i], int(QMessageBox::Retry));
        }

        if (in_project == "new") {
            QCOMPARE(tree(workspace + "/P/V/HTML 360"), new_export);
        } else if (in_project == "old") {
            QCOMPARE(tree(workspace + "/P/V/HTML 360"), old_export);
            // After Cancel the new export is still complete in its temporary folder, so the
            // finalisation can be tried again later.
            QCOMPARE(tree(workspace + "/TempHtml360"), new_export);
        } else {
            // The earlier export waits under a hidden name, and the log says where.
            QCOMPARE(tree(workspace + "/TempHtml360"), new_export);
            QVERIFY(!QFileInfo::exists(workspace + "/P/V/HTML 360"));
            // entries() lists hidden names too, so the single entry found here is the export that
            // was set aside.
            const QStringList hidden = entries(workspace + "/P/V");
            QCOMPARE(hidden.size(), 1);
            QCOMPARE(tree(workspace + "/P/V/" + hidden.first()), old_export);
            QCOMPARE(messages.starting_with("Critical: file_copier: the earlier 360Korvelle data")
                         .size(),
                1);
        }
        // HTML 360, Originals and the old export that could not be removed.
        if (failing == "removal") {
            // Left over, hidden, and said so.
            QCOMPARE(entries(workspace + "/P/V").size(), 3);
            QCOMPARE(messages.starting_with("Warning: file_copier: the replaced 360Korvelle data")
                         .size(),
                1);
        } else if (in_project != "none") {
            // After a cancelled move there is no Originals folder, because the pictures have their
            // turn only after the export.
            QCOMPARE(entries(workspace + "/P/V"),
                finalized ? (QStringList { "HTML 360", "Originals" }) : QStringList { "HTML 360" });
        }
        QCOMPARE(messages
                     .starting_with("Warning: Failed to move 360Korvelle data from '" + workspace
                         + "/TempHtml360' to '" + workspace + "/P/V/HTML 360'")
                     .size(),
            questions);
        // Logged only when the old folder could not be moved away; with the other failures its
        // place was already empty when the new one was to move in.
        QCOMPARE(messages
                     .starting_with("Warning: Target path still/already exists before trying to "
                                    "move 360Korvelle data")
                     .size(),
            failing == "aside" ? failures : 0);
        // A move that was given up moves nothing else.
        QCOMPARE(QFileInfo::exists(workspace + "/TempCamera/a.jpg"), !finalized);
        // The shot's picture and the export; the journal of a finalisation that moved the picture
        // waits for the shot's upload and record, which are the main window's.
        QCOMPARE(QFileInfo::exists(workspace + "/.finalisation-journal"), finalized);
        // Counts every file of the workspace: two of the new export, the finalised picture and the
        // journal make 4. A forgotten remainder of the old export would raise the number.
        if (in_project == "new" && failing != "removal")
            QCOMPARE(tree(workspace).size(), new_export.size() + (finalized ? 2 : 1));
    }

    void failed_files_data()
    {
        QTest::addColumn<bool>("photo_only");
        // Source paths relative to the workspace; the rename of each one fails.
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("named");

        QTest::newRow("nothing fails") << false << QStringList() << QString();
        // Two failures in the same category, which the warning names only once.
        QTest::newRow("two camera pictures")
            << false << QStringList { "TempCamera/a1.jpg", "TempCamera/a2.jpg" } << "Originals";
        QTest::newRow("a brush file")
            << false << QStringList { "TempCamera/a1.brush" } << "Originals";
        // The failing files are listed in a different order than the categories, which shows that
        // the warning has a fixed order of its own.
        QTest::newRow("details before regular results")
            << false
            << QStringList { "TempExtracted/e1.png", "TempDetails/d1.jpg", "TempCamera/a2.jpg" }
            << "Originals, Details, Extracted from Background";
        QTest::newRow("extracted details")
            << false << QStringList { "TempExtractedDetails/x1.png" } << "Extracted Details";
        QTest::newRow("interior only")
            << false << QStringList { "TempInterior360/i1.jpg" } << "Interior Originals";
        QTest::newRow("everything")
            << false
            << QStringList { "TempInterior360/i1.jpg", "TempExtractedDetails/x1.png",
                   "TempExtracted/e1.png", "TempDetails/d1.jpg", "TempCamera/a2.jpg" }
            << "Originals, Details, Extracted from Background, Extracted Details, Interior "
               "Originals";
        // The warning uses the folder names that photo_only_rows() set, not those of the normal
        // profile.
        QTest::newRow("photo-only photos")
            << true << QStringList { "TempPhotos/d1.jpg" } << "Photos";
        QTest::newRow("photo-only extracted photos")
            << true << QStringList { "TempExtractedPhotos/x1.png" } << "Extracted from Background";
    }

    // Pictures that cannot be moved stay where they were, the earlier files of their names stay
    // as they were, the rest is finalised, and one warning names the categories.
    void failed_files()
    {
        QFETCH(bool, photo_only);
        QFETCH(QStringList, failing);
        QFETCH(QString, named);

        application_config& config = config_test::fresh_config();
        config.enable_detail_shot = true;
        config.enable_interior_mode = true;
        config.details_only = photo_only;
        auto copier = make_copier();
        if (photo_only)
            photo_only_rows(*copier);
        set_method(2);
        const QString details = photo_only ? "TempPhotos" : "TempDetails";
        const QString extracted_details
            = photo_only ? "TempExtractedPhotos" : "TempExtractedDetails";
        QVERIFY(fill(workspace + "/TempCamera", { "a1.jpg", "a2.jpg", "a1.brush" }));
        QVERIFY(fill(workspace + "/TempExtracted", { "e1.png" }));
        QVERIFY(fill(workspace + "/" + details, { "d1.jpg" }));
        QVERIFY(fill(workspace + "/" + extracted_details, { "x1.png" }));
        QVERIFY(fill(workspace + "/TempInterior360", { "i1.jpg" }));
        // The earlier finalisation's picture of the name that a1.jpg takes.
        QVERIFY(write_file(workspace + "/P/V/Originals/P-V_01_B.jpg", "earlier"));

        auto operations = std::make_shared<scripted_operations>();
        operations->fail_rename = [&](const QString&, const QString& from, const QString&) {
            for (const QString& name : failing) {
                // The whole source path is compared, so exactly the listed files fail, whichever
                // kind of rename is tried.
                if (from == workspace + "/" + name)
                    return true;
            }
            return false;
        };
        copier->set_file_operations(operations);
        box_recorder boxes;

        // Files left behind do not make the finalisation fail as a whole; the warning is the only
        // sign of them.
        QVERIFY(copier->finalize(nullptr));
        if (named.isEmpty()) {
            QCOMPARE(boxes.shown, QStringList());
        } else {
            QCOMPARE(boxes.shown,
                QStringList { "Moving some files failed|Some files (" + named
                    + ") could not be moved.\n\nPlease make sure they are not currently in use "
                      "by another application." });
            // The box only informs: it has one button and no default.
            QCOMPARE(boxes.buttons.first(), int(QMessageBox::Yes));
            QCOMPARE(boxes.defaults.first(), int(QMessageBox::NoButton));
        }
        // The content is still the original file name, which is the part after the last slash.
        for (const QString& name : failing)
            QCOMPARE(read_file(workspace + "/" + name), name.section('/', -1).toUtf8());
        const bool first_failed = failing.contains("TempCamera/a1.jpg");
        // If a1.jpg could not move, the earlier picture must not have been removed to make room
        // for it.
        if (!photo_only)
            QCOMPARE(read_file(workspace + "/P/V/Originals/P-V_01_B.jpg"),
                first_failed ? QByteArray("earlier") : QByteArray("a1.jpg"));
        int moved = 0;
        for (const char* folder : { "Originals", "Details", "Photos", "Extracted from Background",
                 "Extracted Details", "Interior 360 Original" })
            moved += tree(workspace + "/P/V/" + QString::fromUtf8(folder)).size();
        // Normally two camera pictures, one brush and one file from each of the other four folders
        // make 7. In photo-only mode the photo, the extracted photo and the interior picture make
        // 3.
        const int pictures = photo_only ? 3 : 7;
        // The earlier picture in Originals counts as well unless a1 replaced it.
        const int earlier = photo_only || first_failed ? 1 : 0;
        // For the row with two failing camera pictures this is 7 - 2 + 1 = 6: the brush, the four
        // files of the other folders and the earlier picture, which nothing replaced.
        QCOMPARE(moved, pictures - failing.size() + earlier);
    }

    // A video that cannot be moved stops the finalisation before any picture moves.
    void video_failure()
    {
        application_config& config = config_test::fresh_config();
        config.enable_video_support = true;
        auto copier = make_copier();
        QVERIFY(fill(workspace + "/TempVideos", { "clip.mp4" }));
        QVERIFY(fill(workspace + "/TempCamera", { "a.jpg" }));
        auto operations = std::make_shared<scripted_operations>();
        // Only the video fails. A camera picture that is still in its temporary folder afterwards
        // therefore shows the order: videos go first, and their failure ends the run.
        operations->fail_rename = [](const QString&, const QString& from, const QString&) {
            return from.endsWith("/clip.mp4");
        };
        copier->set_file_operations(operations);
        box_recorder boxes;

        QVERIFY(!copier->finalize(nullptr));
        // No box is shown, so the return value is what reports this failure.
        QCOMPARE(boxes.shown, QStringList());
        QVERIFY(QFileInfo::exists(workspace + "/TempVideos/clip.mp4"));
        QVERIFY(QFileInfo::exists(workspace + "/TempCamera/a.jpg"));
    }

    // The real exiftool writes the shot into every picture that moved, and into nothing else.
    void metadata()
    {
        // The umlaut-like letter in the label checks the whole way of non-ASCII text, into the
        // file name and into the metadata.
        auto copier = make_copier(QStringLiteral("Außen"));
        QSettings settings;
        // init() switches the metadata off, so it has to be switched on again here.
        settings_keys::exif_write_user_comment.set_value(settings, true);
        settings_keys::exif_copyright.set_value(settings, QStringLiteral("Studio C"));
        QVERIFY(save_jpeg(workspace + "/TempCamera/a1.jpg"));
        QVERIFY(save_jpeg(workspace + "/TempCamera/a2.jpg"));
        // The earlier picture of the name a2.jpg would take, which it cannot replace.
        QVERIFY(save_jpeg(workspace + "/P/V/Originals/P-V_Außen_02.jpg"));
        const QByteArray earlier = read_file(workspace + "/P/V/Originals/P-V_Außen_02.jpg");
        auto operations = std::make_shared<scripted_operations>();
        operations->fail_rename = [](const QString&, const QString& from, const QString&) {
            return from.endsWith("/a2.jpg");
        };
        copier->set_file_operations(operations);
        box_recorder boxes;

        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(boxes.shown.size(), 1);
        // The comment consists of project, product and label, separated by spaces.
        QCOMPARE(exif_comment(workspace + "/P/V/Originals/P-V_Außen_01.jpg"),
            QStringLiteral("P V Außen"));
        // Comparing all bytes shows that the earlier picture got no metadata of this shot,
        // although it has the name that was planned for a2.jpg.
        QCOMPARE(read_file(workspace + "/P/V/Originals/P-V_Außen_02.jpg"), earlier);
        QCOMPARE(exif_comment(workspace + "/TempCamera/a2.jpg"), QString());
    }

    // A finalisation cut short (a folder it may not write, a full disk on another file system)
    // and finalised again once the operator mended it: every picture of the shot ends up once,
    // under the name the first run gave or planned for it; none replaces one this shot already
    // finalised. Pictures of an earlier shot of the product may be replaced, as ever.
    void interrupted_finalisation_keeps_every_picture_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("method");
        QTest::newRow("read-only folder") << "rename" << 1;
        QTest::newRow("read-only folder, paired") << "rename" << 2;
        QTest::newRow("full disk on another file system") << "copy" << 1;
    }

    void interrupted_finalisation_keeps_every_picture()
    {
        QFETCH(QString, fault);
        QFETCH(int, method);
        set_method(method);
        auto copier = make_copier();
        constexpr int count = 8;
        // Counts how often each content occurs, so the comparison at the end finds a lost picture
        // as well as a duplicated one.
        QMap<QByteArray, int> taken;
        for (int i = 1; i <= count; ++i) {
            const QByteArray content = QString("shot picture %1").arg(i).toUtf8();
            QVERIFY(write_file(workspace + QString("/TempCamera/capt%1.jpg").arg(i), content));
            taken[content] += 1;
        }
        // An earlier shot of the product: its pictures may give way to this shot's.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(write_file(workspace + QString("/P/V/Originals/old_%1.jpg").arg(i), "old"));

        // From the fourth picture on, the moves fail.
        class faulty : public scripted_operations {
        public:
            QString fault;
            // Counts the attempts to rename something out of TempCamera; the first three go
            // through. Once `mended` is set the counter is no longer touched.
            int moves = 0;
            bool mended = false;

        protected:
            // Any rename into the folder fails alike, whether it would replace a file or not.
            rename_result fault_of(const QString& from)
            {
                // The two results stand for two kinds of trouble: `failed` is a refused rename,
                // while `other_file_system` says that the file has to be copied instead, which
                // copy_and_flush() below then refuses.
                if (!mended && from.contains("/TempCamera/") && ++moves > 3)
                    return fault == "rename" ? rename_result::failed
                                             : rename_result::other_file_system;
                // Here `moved` means only that there is no fault to report; the callers then carry
                // out the real rename and return its result.
                return rename_result::moved;
            }
            rename_result rename_replace(const QString& from, const QString& to) override
            {
                const rename_result result = fault_of(from);
                return result == rename_result::moved
                    ? scripted_operations::rename_replace(from, to)
                    : result;
            }
            rename_result rename_no_replace(const QString& from, const QString& to) override
            {
                const rename_result result = fault_of(from);
                return result == rename_result::moved
                    ? scripted_operations::rename_no_replace(from, to)
                    : result;
            }
            bool copy_and_flush(const QString& from, const QString& to) override
            {
                // The other file system is full.
                if (!mended)
                    return false;
                return file_operations::copy_and_flush(from, to);
            }
        };
        auto operations = std::make_shared<faulty>();
        operations->fault = fault;
        copier->set_file_operations(operations);
        box_recorder boxes;

        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown.first().startsWith("Moving some files failed|"));
        // 8 pictures less the 3 that moved leaves 5 waiting for the next run.
        QCOMPARE(entries(workspace + "/TempCamera").size(), count - 3);

        // Mended; the operator finalises again.
        operations->mended = true;
        // The box of the first run is forgotten, so that the next check concerns the second run
        // alone.
        boxes.shown.clear();
        QVERIFY(copier->finalize(nullptr));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList());
        QMap<QByteArray, int> finalised;
        QStringList names;
        for (const QString& name : entries(workspace + "/P/V/Originals")) {
            if (name.startsWith("old_"))
                continue;
            names << name;
            finalised[read_file(workspace + "/P/V/Originals/" + name)] += 1;
        }
        QCOMPARE(finalised, taken);
        // The names have to run on without a gap: singly 01 to 08, in pairs 01_B to 04_M. A second
        // run that numbered its five pictures from 01 again would collide with the three already
        // finalised.
        QStringList expected;
        for (int i = 0; i < count; ++i)
            expected << copier->vql_file_name(i, method == 2, "jpg");
        // entries() returns sorted names, so the expected ones are sorted as well.
        expected.sort();
        QCOMPARE(names, expected);
        // The picture that was third stays what the first run made it.
        QCOMPARE(
            read_file(workspace + "/P/V/Originals/" + copier->vql_file_name(2, method == 2, "jpg")),
            QByteArray("shot picture 3"));
    }

    // The disk fills up once the pictures are in place: they are finalised without the shot's
    // metadata, and one warning names every picture that lacks it. A real full disk (a filled
    // tmpfs as the project folder) where the machine allows mounting, else the file-size limit
    // under which ExifTool is started again.
    void full_disk_names_the_pictures_without_metadata_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "limit";
    }

    void full_disk_names_the_pictures_without_metadata()
    {
        QFETCH(QString, disk);
        auto copier = make_copier();
        QSettings settings;
        settings_keys::exif_write_user_comment.set_value(settings, true);
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            // Mounted at the project folder before anything is written there, so the temporary
            // folders and the project lie on different file systems and the pictures have to be
            // copied.
            small = std::make_unique<test_support::small_disk>(workspace + "/P", 1024 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        }
        constexpr int count = 4;
        for (int i = 1; i <= count; ++i)
            QVERIFY(save_jpeg(workspace + QString("/TempCamera/capt%1.jpg").arg(i)));

        // The disk runs full when the last picture has arrived.
        class filling : public file_operations {
        public:
            // Set by the test; makes the disk full. It is called at most once, on the picture that
            // brings `arrived` to `count`.
            std::function<void()> full;
            int arrived = 0;

        protected:
            // On the tmpfs a picture arrives by copy, and the removal of its source is the last
            // step of that. Filling the disk any earlier would hit the copying instead of the
            // metadata.
            bool remove_file(const QString& path) override
            {
                const bool removed = file_operations::remove_file(path);
                if (path.contains("/TempCamera/") && ++arrived == count)
                    full();
                return removed;
            }
            rename_result rename_replace(const QString& from, const QString& to) override
            {
                return noted(from, file_operations::rename_replace(from, to));
            }
            rename_result rename_no_replace(const QString& from, const QString& to) override
            {
                return noted(from, file_operations::rename_no_replace(from, to));
            }
            // On the same file system a picture arrives by the rename itself. Only a successful
            // one counts, so a rename refused because of the other file system is not counted in
            // addition to the removal of the source that follows it.
            rename_result noted(const QString& from, rename_result result)
            {
                if (result == rename_result::moved && from.contains("/TempCamera/")
                    && ++arrived == count)
                    full();
                return result;
            }
        };
        auto operations = std::make_shared<filling>();
        // Declared outside the hook because the limit has to stay in force after the hook returns,
        // while the metadata is written.
        std::unique_ptr<test_support::file_size_limit> limit;
        operations->full = [&] {
            if (small) {
                QVERIFY(small->fill());
                return;
            }
            // Smaller than any picture.
            limit = std::make_unique<test_support::file_size_limit>(64);
            // ExifTool starts again under the limit, as it would on the full disk.
            const qint64 pid = ov::exiftool::instance()->process_id();
            // kill() with 0 would signal the whole process group, this test included, so a missing
            // process must not reach the call.
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        };
        copier->set_file_operations(operations);
        box_recorder boxes;

        QVERIFY(copier->finalize(nullptr));
        if (limit) {
            // Lifted before the process is killed, so that an ExifTool started from now on no
            // longer inherits it.
            limit.reset();
            // The ExifTool started under the limit keeps it: the next test gets a fresh one.
            const qint64 pid = ov::exiftool::instance()->process_id();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        if (small)
            small->free_space();
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << copier->vql_file_name(i, false, "jpg");
        // All pictures are in place under their normal names and nothing else is there, such as a
        // half-written temporary file.
        QCOMPARE(entries(workspace + "/P/V/Originals"), names);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(
            boxes.shown.first().startsWith("Metadata missing|"), qPrintable(boxes.shown.first()));
        // The operator has to learn about each picture, not just that some are affected.
        for (const QString& name : names)
            QVERIFY2(boxes.shown.first().contains(name), qPrintable(name));
        for (const QString& name : names)
            QCOMPARE(exif_comment(workspace + "/P/V/Originals/" + name), QString());
    }

    // The metadata of a whole batch is written while the GUI thread goes on with its events:
    // an event posted before Finalize runs before Finalize returns, every picture reports its
    // progress in order, and every picture gets the shot's metadata from the worker.
    void metadata_leaves_the_event_loop_running()
    {
        auto copier = make_copier();
        QSettings settings;
        settings_keys::exif_write_user_comment.set_value(settings, true);
        settings_keys::exif_copyright.set_value(settings, QStringLiteral("Studio C"));
        constexpr int count = 12;
        for (int i = 1; i <= count; ++i)
            QVERIFY(save_jpeg(workspace + QString("/TempCamera/capt%1.jpg").arg(i)));
        // Every signal is recorded in the order of arrival, to check the sequence and not just the
        // last value.
        QList<QPair<int, int>> reported;
        connect(copier.get(), &file_copier::metadata_progress,
            [&reported](int done, int total) { reported << qMakePair(done, total); });
        box_recorder boxes;

        // True only if the finalisation succeeded and the posted event ran during it.
        QVERIFY(finalize_with_events_running(*copier));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(reported.size(), count);
        // Done counts from 1 to the total, so the reports run from (1, 12) to (12, 12) without
        // gaps or repeats.
        for (int i = 0; i < count; ++i)
            QCOMPARE(reported[i], qMakePair(i + 1, count));
        // Pads the number to two digits, matching the names 01 to 12 of unpaired pictures.
        for (int i = 1; i <= count; ++i)
            QCOMPARE(exif_comment(workspace
                         + QString("/P/V/Originals/P-V_%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                QStringLiteral("P V"));
    }

    // The moves and the writes of the plan run on a worker thread as well: without any metadata
    // to write, an event posted before Finalize still runs before Finalize returns, and no file
    // is moved on the GUI thread.
    void moves_leave_the_event_loop_running()
    {
        auto copier = make_copier();
        // Includes a brush file and, below, an export folder, so that renames of different kinds
        // are observed.
        QVERIFY(fill(workspace + "/TempCamera", { "a1.jpg", "a2.jpg", "a3.jpg", "a1.brush" }));
        QVERIFY(fill(workspace + "/TempHtml360", { "index.html" }));
        class noting : public file_operations {
        public:
            // note() is called from the thread that moves the files, and QSet does no locking of
            // its own.
            QMutex mutex;
            QSet<QThread*> threads;

        protected:
            void note()
            {
                QMutexLocker lock(&mutex);
                threads.insert(QThread::currentThread());
            }
            rename_result rename_no_replace(const QString& from, const QString& to) override
            {
                note();
                return file_operations::rename_no_replace(from, to);
            }
            rename_result rename_replace(const QString& from, const QString& to) override
            {
                note();
                return file_operations::rename_replace(from, to);
            }
        };
        auto operations = std::make_shared<noting>();
        copier->set_file_operations(operations);
        box_recorder boxes;

        QVERIFY(finalize_with_events_running(*copier));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(entries(workspace + "/P/V/Originals"),
            (QStringList { "P-V_01.brush", "P-V_01.jpg", "P-V_02.jpg", "P-V_03.jpg" }));
        // Without this check the next line would also pass if no rename had been noted at all.
        QVERIFY(!operations->threads.isEmpty());
        QVERIFY(!operations->threads.contains(QThread::currentThread()));
    }

    // No finalisation without a workspace or with a name that would leave the project folder.
    void refuses_unusable_names()
    {
        // The label becomes part of the file names, so its "../" parts would lead out of the
        // project folder.
        auto copier = make_copier(QStringLiteral("../../elsewhere"));
        QVERIFY(fill(workspace + "/TempCamera", { "a.jpg" }));
        QVERIFY(!copier->finalize(nullptr));
        // Refused before anything is created: there is no project folder "P" next to the temporary
        // folders.
        QCOMPARE(entries(workspace), (QStringList { "TempCamera", "TempHtml360" }));
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList { "a.jpg" });

        // The label is made valid again first, so the second refusal can only come from the
        // missing workspace.
        copier->set_label_name(QString());
        copier->set_workspace_dir(QString());
        QVERIFY(!copier->finalize(nullptr));
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList { "a.jpg" });
    }

    // Safe cleanup: files kept in "Cleanup" under their prefixes, an earlier kept file of the
    // name kept beside the newcomer; tiles and web-spin export gone; subfolders left alone.
    void safe_cleanup()
    {
        application_config& config = config_test::fresh_config();
        config.enable_detail_shot = true;
        config.enable_interior_mode = true;
        config.enable_video_support = true;
        auto copier = make_copier();
        QVERIFY(fill(workspace + "/TempCamera", { "img1.jpg", "img1.brush" }));
        QVERIFY(fill(workspace + "/TempCamera/sub", { "kept.jpg" }));
        QVERIFY(fill(workspace + "/TempExtracted", { "e.png" }));
        QVERIFY(fill(workspace + "/TempDetails", { "d.jpg" }));
        QVERIFY(fill(workspace + "/TempExtractedDetails", { "x.png" }));
        QVERIFY(fill(workspace + "/TempInterior360", { "pano.jpg" }));
        QVERIFY(fill(workspace + "/TempInterior360Tiles/1", { "tile.jpg" }));
        QVERIFY(fill(workspace + "/TempHtml360", { "index.html" }));
        QVERIFY(fill(workspace + "/TempVideos", { "clip.mp4" }));
        // Takes the name that img1.jpg would get in "Cleanup" and forces the copier to find
        // another.
        QVERIFY(write_file(workspace + "/Cleanup/360_img1.jpg", "earlier"));

        QVERIFY(copier->cleanup());
        // The prefix depends on the source folder: "360_" for the camera, "detail_" for details,
        // "interior_" for the panorama, none for the others. As 360_img1.jpg is taken, the
        // newcomer gets "_1" before its suffix. The tile and index.html are missing on purpose.
        QCOMPARE(tree(workspace + "/Cleanup"),
            (files_map { { "360_img1.jpg", "earlier" }, { "360_img1_1.jpg", "img1.jpg" },
                { "360_img1.brush", "img1.brush" }, { "e.png", "e.png" },
                { "detail_d.jpg", "d.jpg" }, { "x.png", "x.png" },
                { "interior_pano.jpg", "pano.jpg" }, { "clip.mp4", "clip.mp4" } }));
        QCOMPARE(tree(workspace + "/TempCamera"), (files_map { { "sub/kept.jpg", "kept.jpg" } }));
        // The folders themselves must still exist afterwards, empty and ready for the next shot.
        for (const char* folder : { "TempExtracted", "TempDetails", "TempExtractedDetails",
                 "TempInterior360", "TempInterior360Tiles", "TempHtml360", "TempVideos" }) {
            QVERIFY2(QFileInfo(workspace + "/" + folder).isDir(), folder);
            QVERIFY2(entries(workspace + "/" + folder).isEmpty(), folder);
        }
    }

    // The cameras number from capt0000001 again at every shot: three clean-ups in a row of the
    // same names keep every picture, under the next free name, whatever the mode of the list.
    void three_cleanups_keep_every_picture_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("cleanup()") << true;
        QTest::newRow("cleanup(list)") << false;
    }

    void three_cleanups_keep_every_picture()
    {
        QFETCH(bool, whole);
        auto copier = make_copier();
        // Maps the hash of each content to the number of files with it. Round and picture number
        // make every content unique, so each count is 1 in the end.
        QMap<QByteArray, int> made;
        for (int round = 0; round < 3; ++round) {
            for (int i = 1; i <= 4; ++i) {
                // Padded to seven digits, so every round produces the same names capt0000001.jpg
                // to capt0000004.jpg.
                const QString name = QString("capt%1.jpg").arg(i, 7, 10, QLatin1Char('0'));
                const QByteArray content
                    = QString("round %1 picture %2").arg(round).arg(i).toUtf8();
                QVERIFY(write_file(workspace + "/TempCamera/" + name, content));
                made[QCryptographicHash::hash(content, QCryptographicHash::Sha256)] += 1;
            }
            QVERIFY(whole ? copier->cleanup() : copier->cleanup({ path_type::temp_camera }));
            QCOMPARE(entries(workspace + "/TempCamera"), QStringList());
        }
        const files_map kept = tree(workspace + "/Cleanup");
        // 3 rounds of 4 pictures; fewer files would mean that one round overwrote another.
        QCOMPARE(kept.size(), 12);
        QMap<QByteArray, int> found;
        for (const QByteArray& content : kept)
            found[QCryptographicHash::hash(content, QCryptographicHash::Sha256)] += 1;
        QCOMPARE(found, made);
        // Only cleanup() without a list adds the prefix of the source folder; with a list the
        // files keep their plain names.
        const QString prefix = whole ? "360_" : "";
        QVERIFY(kept.contains(prefix + "capt0000001.jpg"));
        QVERIFY(kept.contains(prefix + "capt0000001_1.jpg"));
        QVERIFY(kept.contains(prefix + "capt0000001_2.jpg"));
        // The first round keeps the plain name, the second gets "_1" and the third "_2", so this
        // name must hold the content of round 2, counted from 0.
        QCOMPARE(kept.value(prefix + "capt0000004_2.jpg"), QByteArray("round 2 picture 4"));
    }

    // A file that cannot be kept in "Cleanup" is not deleted: it stays, and the cleanup fails.
    void safe_cleanup_keeps_what_it_cannot_move()
    {
        auto copier = make_copier();
        QVERIFY(fill(workspace + "/TempCamera", { "img1.jpg", "img2.jpg" }));
        QVERIFY(fill(workspace + "/TempHtml360", { "index.html" }));
        auto operations = std::make_shared<scripted_operations>();
        operations->fail_rename = [](const QString&, const QString& from, const QString&) {
            return from.endsWith("/img1.jpg");
        };
        copier->set_file_operations(operations);

        QVERIFY(!copier->cleanup());
        // One file that cannot be moved does not stop the rest: the other picture is kept in
        // "Cleanup" and the export folder is emptied, but the result is still false.
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList { "img1.jpg" });
        QCOMPARE(entries(workspace + "/Cleanup"), QStringList { "360_img2.jpg" });
        QCOMPARE(entries(workspace + "/TempHtml360"), QStringList());

        // The variant with a list has to report the same failure and leave the file in place as
        // well.
        QVERIFY(!copier->cleanup({ path_type::temp_camera }));
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList { "img1.jpg" });
    }

    void unsafe_cleanup()
    {
        application_config& config = config_test::fresh_config();
        config.enable_interior_mode = true;
        auto copier = make_copier();
        QSettings settings;
        settings_keys::do_unsafe_cleanup.set_value(settings, true);
        // The file lies in a subfolder, which this mode removes together with everything else;
        // with the setting off such a subfolder stays.
        QVERIFY(fill(workspace + "/TempCamera/sub", { "a.jpg" }));
        QVERIFY(fill(workspace + "/TempExtracted", { "e.png" }));
        QVERIFY(fill(workspace + "/TempInterior360", { "pano.jpg" }));
        QVERIFY(fill(workspace + "/TempInterior360Tiles", { "t.jpg" }));
        QVERIFY(fill(workspace + "/TempHtml360", { "index.html" }));
        // Not used by this profile: left alone.
        QVERIFY(fill(workspace + "/TempDetails", { "d.jpg" }));

        QVERIFY(copier->cleanup());
        for (const char* folder : { "TempCamera", "TempExtracted", "TempInterior360",
                 "TempInterior360Tiles", "TempHtml360" }) {
            QVERIFY2(QFileInfo(workspace + "/" + folder).isDir(), folder);
            QVERIFY2(entries(workspace + "/" + folder).isEmpty(), folder);
        }
        QCOMPARE(entries(workspace + "/TempDetails"), QStringList { "d.jpg" });
        // Nothing is kept in this mode, so the folder for kept files is not created either.
        QVERIFY(!QFileInfo::exists(workspace + "/Cleanup"));
    }

    void cleanup_of_chosen_folders_data()
    {
        QTest::addColumn<bool>("unsafe");
        QTest::newRow("safe") << false;
        QTest::newRow("unsafe") << true;
    }

    void cleanup_of_chosen_folders()
    {
        QFETCH(bool, unsafe);
        auto copier = make_copier();
        QSettings settings;
        settings_keys::do_unsafe_cleanup.set_value(settings, unsafe);
        QVERIFY(fill(workspace + "/TempDetails", { "d.jpg" }));
        QVERIFY(fill(workspace + "/TempExtractedDetails", { "x.png" }));
        QVERIFY(fill(workspace + "/TempCamera", { "c.jpg" }));

        // The detail folders are cleaned because they are listed, although this configuration does
        // not enable detail shots; cleanup() without a list would pass them over. TempCamera is
        // not listed and keeps its file.
        QVERIFY(copier->cleanup({ path_type::temp_details, path_type::temp_extracted_details }));
        QCOMPARE(entries(workspace + "/TempDetails"), QStringList());
        QCOMPARE(entries(workspace + "/TempExtractedDetails"), QStringList());
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList { "c.jpg" });
        // The files arrive without the "detail_" prefix, since a list was given.
        QCOMPARE(entries(workspace + "/Cleanup"),
            unsafe ? QStringList() : (QStringList { "d.jpg", "x.png" }));
    }

    // Removal happens inside the workspace only: never without one, never outside it.
    void unsafe_removal_stays_inside()
    {
        auto copier = make_copier();
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(fill(outside, { "keep.jpg" }));
        QVERIFY(!copier->cleanup_unsafe(outside));
        // The workspace itself is refused too: only what lies below it may be removed.
        QVERIFY(!copier->cleanup_unsafe(workspace));
        // Begins with the workspace's path but resolves to its parent folder, so comparing the
        // beginning of the text would not be enough to refuse it.
        QVERIFY(!copier->cleanup_unsafe(workspace + "/TempCamera/../.."));
        QCOMPARE(entries(outside), QStringList { "keep.jpg" });

        QVERIFY(fill(workspace + "/TempCamera", { "a.jpg" }));
        const QString previous = QDir::currentPath();
        // Qt takes an empty path for the current directory. Standing in TempCamera, a removal that
        // went ahead without a workspace would hit a.jpg and be noticed.
        QVERIFY(QDir::setCurrent(workspace + "/TempCamera"));
        copier->set_workspace_dir(QString());
        QSettings settings;
        settings_keys::do_unsafe_cleanup.set_value(settings, true);
        const bool cleaned = copier->cleanup();
        const bool single = copier->cleanup_unsafe(QString());
        // The results are stored and the directory is restored before they are checked, because a
        // failing QVERIFY returns at once and would leave the following tests in the wrong
        // directory.
        QDir::setCurrent(previous);
        QVERIFY(!cleaned);
        QVERIFY(!single);
        QCOMPARE(entries(workspace + "/TempCamera"), QStringList { "a.jpg" });
    }
};

// Creates the application object before any test runs, which the message boxes and the log need.
// As the Q_OBJECT class is defined in a source file and not in a header, its moc file is included
// right after this.
QTEST_MAIN(tst_file_copier_finalize)
#include "tst_file_copier_finalize.moc"
