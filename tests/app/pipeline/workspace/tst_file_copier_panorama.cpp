/*
 * Runs file_copier against real files to test two things: cutting an interior panorama into
 * pannellum tiles with nona, and the folder check made before a new panorama. A test makes a
 * numbered workspace in one shared temporary folder and stores its path in QSettings, which is how
 * the copier learns of it. Tile runs are asynchronous, so an outcome object connects to the
 * copier's signals before the run starts and then spins the event loop until a result arrives.
 * Message boxes are answered by a responder that records what was shown.
 */
#include "pipeline/workspace/file_copier.h"
#include "workspace_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "ov/widgets/application_log.h"
#include "ov/widgets/message_box.h"
#include "ov_toolkit/ov/pannellum/synthetic_panorama.h"
#include "support/event_wait.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImageWriter>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>

using namespace workspace_test;

namespace {

struct shown_box {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// QImageWriter does not create missing folders, hence the mkpath first.
bool save_panorama(const QString& path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpg");
    writer.setQuality(95);
    return writer.write(pannellum_test::make_panorama(width, height));
}

// A missing file or broken JSON gives an empty object, in which a yaw reads as 0. A test that
// expects yaw 0 therefore needs a second check, such as the one on "type".
QJsonObject read_config(const QString& folder)
{
    QFile file(folder + QStringLiteral("/config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class tst_file_copier_panorama : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ov::application_log> log;
    // Only ever counts up, so no test or data row meets files that an earlier one left in the
    // shared folder.
    int workspace_number = 0;
    QList<shown_box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

    // Leaves the workspace empty: the panorama folders are up to the test. Call it before making
    // the copier, so that the setting is there whenever the copier reads it.
    QString new_workspace()
    {
        const QString path = dir.filePath(QStringLiteral("workspace%1").arg(++workspace_number));
        QDir().mkpath(path);
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, path);
        return path;
    }

    // The outcome of a tile run as file_copier reports it, and on which thread.
    struct outcome {
        // The lambdas keep this pointer, so an outcome must not be copied or moved. With the
        // copier as context, a signal from a worker thread is queued to the copier's own thread,
        // and the connections end when the copier is destroyed.
        explicit outcome(file_copier& copier)
        {
            QObject::connect(
                &copier, &file_copier::pannellum_multires_done, &copier, [this](bool success) {
                    results << success;
                    on_gui_thread = QThread::currentThread() == qApp->thread();
                });
            QObject::connect(&copier, &file_copier::pannellum_multires_progress, &copier,
                [this](int step, int steps) {
                    progress << step;
                    progress_steps = steps;
                    progress_on_gui_thread = QThread::currentThread() == qApp->thread();
                });
        }
        // nona takes its time on a loaded machine: the limit is generous.
        bool wait()
        {
            // The signals may arrive as queued events, so the wait has to process events; a plain
            // sleep would never see them. True means that some result came, be it success or
            // failure, so callers look at results next.
            return QTest::qWaitFor(
                [this] { return !results.isEmpty(); }, test_support::event_wait_ms());
        }
        // A list and not a flag, so that a run reporting its end twice fails the comparison.
        QList<bool> results;
        bool on_gui_thread = false;
        QList<int> progress;
        int progress_steps = 0;
        bool progress_on_gui_thread = false;
    };

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A default-constructed QSettings takes its location from these two names, so they are set
        // before the first one is used.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_file_copier_panorama"));
        log = std::make_unique<ov::application_log>(nullptr);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("nona")).isEmpty(),
            "nona (Debian's hugin-tools) is not installed");
    }

    void init()
    {
        config_test::fresh_config();
        // Wipes the workspace path too: a test that does not call new_workspace() starts with
        // none.
        QSettings().clear();
        boxes.clear();
        answer = QMessageBox::Ok;
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << shown_box { box.windowTitle(), box.text(), box.standardButtons() };
            // The answer is read when a box appears, so a test can still change it after init().
            return int(answer);
        });
    }

    void cleanup() { ov::message_box::set_test_responder({}); }

    // The first panorama in natural order is cut, and the viewer looks where the settings say.
    void tiles_in_the_workspace_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<int>("rotate_by");
        QTest::addColumn<int>("yaw");
        QTest::newRow("not turned") << false << 90 << 0;
        QTest::newRow("turned by 90") << true << 90 << 90;
        // -1 leaves the angle unset, so this row checks the default of 180. The first row stores
        // 90 with turning switched off and expects 0: the angle alone has no effect.
        QTest::newRow("turned by the default") << true << -1 << 180;
    }
    void tiles_in_the_workspace()
    {
        QFETCH(bool, rotate);
        QFETCH(int, rotate_by);
        QFETCH(int, yaw);
        const QString workspace = new_workspace();
        QSettings settings;
        settings_keys::rotate_interior_panorama.set_value(settings, rotate);
        if (rotate_by >= 0)
            settings_keys::rotate_interior_panorama_by.set_value(settings, rotate_by);
        // pano10 sorts after pano2 only by the value of its number; it is no picture at all.
        QVERIFY(save_panorama(workspace + QStringLiteral("/TempInterior360/pano2.jpg"), 1000, 500));
        // Plain text order would put pano10 first, as '1' sorts before '2', and the run would then
        // be given a file that cannot be cut.
        QVERIFY(
            write_file(workspace + QStringLiteral("/TempInterior360/pano10.jpg"), "no picture"));

        file_copier copier(*log);
        outcome result(copier);
        // True only says that the run has started; its success comes later through the signal.
        QVERIFY(copier.generate_pannellum_multires());
        QVERIFY(result.wait());
        QCOMPARE(result.results, QList<bool>({ true }));
        QVERIFY(result.on_gui_thread);
        // nona, the six faces and the configuration, in order, before the end is told.
        QCOMPARE(result.progress, QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8 }));
        QCOMPARE(result.progress_steps, 8);
        QVERIFY(result.progress_on_gui_thread);

        const QString tiles = workspace + QStringLiteral("/TempInterior360Tiles");
        // The whole listing is compared, so an intermediate file left behind by the run fails the
        // test as well.
        QCOMPARE(entries(tiles), QStringList({ "1", "config.json", "fallback" }));
        const QJsonObject config = read_config(tiles);
        QCOMPARE(config.value("yaw").toInt(), yaw);
        QCOMPARE(config.value("type").toString(), QStringLiteral("multires"));
        QVERIFY(!config.contains("hotSpots"));
    }

    void failed_run_reported()
    {
        const QString workspace = new_workspace();
        // 1002 is not twice 500, unlike the 1000 by 500 picture that is cut successfully. The run
        // still starts, and the failure arrives through the signal.
        QVERIFY(save_panorama(workspace + QStringLiteral("/TempInterior360/pano.jpg"), 1002, 500));
        file_copier copier(*log);
        outcome result(copier);
        QVERIFY(copier.generate_pannellum_multires());
        QVERIFY(result.wait());
        QCOMPARE(result.results, QList<bool>({ false }));
        QVERIFY(result.on_gui_thread);
    }

    void nothing_to_cut()
    {
        new_workspace();
        file_copier copier(*log);
        outcome result(copier);
        QVERIFY(!copier.generate_pannellum_multires());
        // No workspace at all.
        QSettings().clear();
        file_copier without_workspace(*log);
        QVERIFY(!without_workspace.generate_pannellum_multires());
        // Gives a signal that was queued by mistake the chance to arrive before results is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(result.results.isEmpty());
    }

    void no_nona()
    {
        const QString workspace = new_workspace();
        QVERIFY(save_panorama(workspace + QStringLiteral("/TempInterior360/pano.jpg"), 1000, 500));
        const QByteArray path = qgetenv("PATH");
        // This folder is never created, so the search through PATH finds nothing.
        qputenv("PATH", dir.filePath(QStringLiteral("nowhere")).toUtf8());
        config_test::message_log messages;
        file_copier copier(*log);
        const bool started = copier.generate_pannellum_multires();
        // PATH belongs to the whole process and a failing QVERIFY leaves the function at once, so
        // it is restored before the first check. That is why the return value is kept in a
        // variable.
        qputenv("PATH", path);
        QVERIFY(!started);
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/nona");
        // Two places are tried in this order: beside the program, then PATH, where a failed search
        // yields the empty name in the second message.
        QCOMPARE(messages.starting_with(QStringLiteral("Critical: Specified nona executable")),
            QStringList({ "Critical: Specified nona executable '" + beside + "' could not be found",
                "Critical: Specified nona executable '' could not be found" }));
    }

    // The program may close while nona runs: the tile thread ends and takes nona with it.
    void destroyed_during_a_run()
    {
        const QString workspace = new_workspace();
        // Sixteen times the pixels of the 1000 by 500 picture, so that nona is likely to be still
        // at work when the copier goes.
        QVERIFY(save_panorama(workspace + QStringLiteral("/TempInterior360/pano.jpg"), 4000, 2000));
        auto copier = std::make_unique<file_copier>(*log);
        outcome result(*copier);
        QVERIFY(copier->generate_pannellum_multires());
        copier.reset();
        QCoreApplication::processEvents();
        QVERIFY(result.results.isEmpty());
    }

    // With the camera an empty folder is what is wanted; by hand the picture must already be
    // there. An empty box title means that no box may appear.
    void interior_folders_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("picture_left");

        QTest::newRow("camera, nothing there")
            << true << false << int(QMessageBox::Ok) << true << QString() << false;
        QTest::newRow("by hand, nothing there")
            << false << false << int(QMessageBox::Ok) << false << "No image present" << false;
        QTest::newRow("by hand, picture there")
            << false << true << int(QMessageBox::Ok) << true << QString() << true;
        QTest::newRow("camera, earlier picture removed")
            << true << true << int(QMessageBox::Ok) << true << "Remove existing interior panorama?"
            << false;
        QTest::newRow("camera, earlier picture kept")
            << true << true << int(QMessageBox::Cancel) << false
            << "Remove existing interior panorama?" << true;
    }
    void interior_folders()
    {
        QFETCH(bool, camera);
        QFETCH(bool, picture);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QString, box);
        QFETCH(bool, picture_left);
        // The fetched local hides the member of the same name, which is the one the responder
        // reads.
        this->answer = QMessageBox::StandardButton(answer);
        const QString workspace = new_workspace();
        const QString interior = workspace + QStringLiteral("/TempInterior360");
        QDir().mkpath(interior);
        if (picture)
            QVERIFY(write_file(interior + QStringLiteral("/pano.jpg")));

        file_copier copier(*log);
        QCOMPARE(copier.check_360_interior_folders(nullptr, camera), result);
        QCOMPARE(QFile::exists(interior + QStringLiteral("/pano.jpg")), picture_left);
        // Leaves before boxes[0] is touched, as the list is empty here.
        if (box.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            return;
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, box);
        if (box == QLatin1String("No image present")) {
            // Box texts are compared word for word, so a change of wording in the copier has to be
            // repeated here.
            QCOMPARE(boxes[0].text,
                "No images found.\nPlease put your equirectangular 360° interior panorama image in "
                    + interior + " and try again.");
            QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        } else {
            QCOMPARE(boxes[0].text,
                QStringLiteral("You can only shot a single 360° interior panorama at one time.\n"
                               "Delete previous shot and take a new one?"));
            QCOMPARE(boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        }
    }

    // Tiles of an earlier run go, however deep they lie; the folder itself stays.
    void earlier_tiles_removed_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("finished run") << QStringList({ "config.json", "1/f0_0.jpg" });
        QTest::newRow("failed run, only level folders") << QStringList({ "2/f0_0.jpg" });
        QTest::newRow("empty") << QStringList();
    }
    void earlier_tiles_removed()
    {
        QFETCH(QStringList, files);
        const QString workspace = new_workspace();
        // With a picture present the check by hand passes, so the result depends on no question to
        // the user.
        QVERIFY(write_file(workspace + QStringLiteral("/TempInterior360/pano.jpg")));
        const QString tiles = workspace + QStringLiteral("/TempInterior360Tiles");
        QDir().mkpath(tiles + QStringLiteral("/3"));
        for (const QString& file : files)
            QVERIFY(write_file(tiles + QLatin1Char('/') + file));

        file_copier copier(*log);
        QVERIFY(copier.check_360_interior_folders(nullptr, false));
        QVERIFY(QFileInfo(tiles).isDir());
        // Folder 3 is made in each row and holds no file. Without any files in the tiles folder it
        // stays; as soon as one file exists at any depth, everything goes, folder 3 included.
        if (files.isEmpty())
            QCOMPARE(entries(tiles), QStringList({ "3" }));
        else
            QCOMPARE(entries(tiles), QStringList());
        QVERIFY(boxes.isEmpty());
    }

    void no_workspace_no_check()
    {
        QSettings().clear();
        file_copier copier(*log);
        // The camera check passes in an empty workspace, so the refusal here comes from the
        // missing workspace path.
        QVERIFY(!copier.check_360_interior_folders(nullptr, true));
        QVERIFY(!copier.check_360_interior_folders(nullptr, false));
        QVERIFY(boxes.isEmpty());
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and not in a
// header.
QTEST_MAIN(tst_file_copier_panorama)
#include "tst_file_copier_panorama.moc"
