/*
 * Runs a file_copier against real folders and checks the order and the numbers of the signals it
 * sends for the camera count and the details mode. Each case works in a new workspace whose path
 * is in the settings before a watch starts. The copier lists folders on a scan thread, while its
 * ticks come from a timer on the test's own thread, so the cases wait by polling with the event
 * loop running. watched_operations stands between the copier and the disk: its hook brings files
 * at a chosen listing or holds the scan thread, which fixes what a given tick sees.
 */
#include "pipeline/workspace/file_copier.h"
#include "pipeline/workspace/file_operations.h"
#include "workspace_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "ov/widgets/application_log.h"
#include "support/event_wait.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace workspace_test;

namespace {

// The longest a wait may take, in milliseconds. A wait ends as soon as its condition holds, so a
// large value costs time only when a case fails.
const int patience = test_support::event_wait_ms();

// The real file system, with a hook that runs on the scan thread before every listing (numbered
// from 1), and a move whose copy can be broken.
class watched_operations : public file_operations {
public:
    // Called without a lock, so a case assigns it before it starts a watch and leaves it alone
    // afterwards. Whatever it captures by reference has to outlive the copier.
    std::function<void(int number, const QString& folder)> before_listing;
    // Counts the listings of all folders together. In the details mode a tick lists two folders
    // and so uses up two numbers.
    mutable std::atomic<int> listings { 0 };
    // Atomic because the test switches it while the scan thread may be about to copy.
    std::atomic<bool> copy_broken { false };
    std::atomic<int> copy_attempts { 0 };

    std::vector<folder_entry> list_folder(const QString& folder, bool with_details) const override
    {
        // The number is taken first and the hook runs before the real listing, so files that the
        // hook writes are already found by the listing of that number.
        const int number = ++listings;
        if (before_listing)
            before_listing(number, folder);
        return file_operations::list_folder(folder, with_details);
    }

protected:
    // Every move goes the long way, as onto another disk, so that its copy can fail.
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        // A picture such as p.jpg is reported as lying on another file system, which sends its
        // move through copy_and_flush. Names with a leading dot get the real rename, because the
        // last step of such a move renames the finished hidden copy into place.
        if (!QFileInfo(from).fileName().startsWith(QLatin1Char('.')))
            return rename_result::other_file_system;
        return file_operations::rename_no_replace(from, to);
    }
    bool copy_and_flush(const QString& from, const QString& to) override
    {
        // Counted before the check for a broken copy, so that failed attempts are seen too;
        // failed_move_loses_nothing waits for the second one.
        ++copy_attempts;
        if (copy_broken)
            return false;
        return file_operations::copy_and_flush(from, to);
    }
};

// Holds the scan thread in its first listing until `release` is given; `entered` says it is there.
void hold_first_listing(watched_operations& files, QSemaphore& entered, QSemaphore& release)
{
    // Both semaphores are held by reference. The cases declare them before the copier, so that
    // they are destroyed after it.
    files.before_listing = [&entered, &release](int number, const QString&) {
        if (number == 1) {
            // Given before blocking, so once `entered` is available the listing has begun but has
            // not yet read the folder.
            entered.release();
            release.acquire();
        }
    };
}

} // namespace

// QtTest calls initTestCase once and init before each test function and each data row. The three
// paths are therefore new every time, while the temporary folder and the log last for the whole
// run.
class tst_file_copier_watch : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ov::application_log> log;
    int workspace_number = 0;
    QString workspace;
    QString camera;
    QString details;

    // The file operations are put in before any watch is started; with null the copier keeps its
    // own. They are shared so that the case can still reach the hook and the counters while the
    // copier uses them.
    std::unique_ptr<file_copier> make_copier(std::shared_ptr<file_operations> files = nullptr)
    {
        auto copier = std::make_unique<file_copier>(*log);
        if (files)
            copier->set_file_operations(std::move(files));
        return copier;
    }

    // Waits until everything asked of the scan thread so far has come back.
    static bool drain(file_copier& copier)
    {
        static unsigned marker = 1000;
        // Each call asks for a target that no earlier call used, 1001 and then 1002, and waits
        // until the getter reports it. A repeated value could already be there and end the wait
        // too early. The call overwrites the count target, so it suits cases that no longer depend
        // on that target.
        const int expected = int(++marker);
        copier.change_signal_on_camera_image_count(marker);
        return QTest::qWaitFor(
            [&copier, expected] { return copier.get_camera_count_target() == expected; }, patience);
    }

    static void add_pictures(const QString& folder, int count, const QString& prefix)
    {
        // Number 1 with the prefix "capt" gives capt0000001.jpg. The numbering starts at 1 on each
        // call, so pictures added later to the same folder need another prefix to count as new
        // files.
        for (int i = 1; i <= count; ++i)
            write_file(
                folder + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i, 7, 10, QLatin1Char('0')));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // QSettings without arguments finds its store by these two names. They have to be the
        // test's own, since init clears the whole store before each case.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_file_copier_watch"));
        log = std::make_unique<ov::application_log>(nullptr);
    }

    void init()
    {
        config_test::fresh_config().enable_detail_shot = true;
        QSettings().clear();
        // The number goes up before use, so the first case gets workspace1 and no case meets files
        // left by another. Only the workspace itself is made here; the camera folder appears with
        // the first file written into it.
        workspace = dir.filePath(QStringLiteral("workspace%1").arg(++workspace_number));
        camera = workspace + QStringLiteral("/TempCamera");
        details = workspace + QStringLiteral("/TempDetails");
        QVERIFY(QDir().mkpath(workspace));
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, workspace);
    }

    // Images there at arming count towards the target; the watch ends at the first tick that
    // sees the target, reporting the target last.
    void counts_up_to_the_target()
    {
        auto files = std::make_shared<watched_operations>();
        auto copier = make_copier(files);
        add_pictures(camera, 3, QStringLiteral("capt"));
        QVERIFY(write_file(camera + "/capt0000001.brush"));
        // Before the second tick's listing, 24 more pictures arrive at once.
        files->before_listing = [this](int number, const QString&) {
            // Listing 1 belongs to the arming and listing 2 to the first tick, so these pictures
            // are missing from both.
            if (number == 3)
                add_pictures(camera, 24, QStringLiteral("more"));
        };
        // Made before the arming so that the first report cannot be missed. It keeps the signals
        // as words in the order of their arrival.
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(24);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "update:3" }, patience);
        QCOMPARE(copier->get_camera_count_target(), 27);
        // The target is 3 + 24 = 27, as the brush is not counted. Of the last two updates the
        // first is the count and the second the target; both are 27 here, while more_than_expected
        // shows them apart.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen,
            (QStringList { "update:3", "update:3", "update:27", "update:27", "reached" }),
            patience);
        QCOMPARE(copier->get_camera_count(), 27);
    }

    // The files there counted by the caller as the count is armed: the target is known at once,
    // and pictures that come before the scan thread takes up the folder (a loaded machine) are
    // the shot's, not taken for files that were there. Counted by the scan thread instead, the
    // target would hold them twice and never be reached.
    void files_counted_at_the_arming_keep_the_target()
    {
        auto files = std::make_shared<watched_operations>();
        QSemaphore entered;
        QSemaphore release;
        hold_first_listing(*files, entered, release);
        auto copier = make_copier(files);
        add_pictures(camera, 2, QStringLiteral("kept"));
        signal_recorder recorder(*copier);
        // Three are expected and two are there, so the target is 5 before any listing has
        // finished.
        copier->start_signal_on_camera_image_count(3, 2);
        QCOMPARE(copier->get_camera_count_target(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, patience);
        add_pictures(camera, 2, QStringLiteral("capt"));
        release.release();
        // Four pictures lie in the folder by now, yet the first report gives the two the caller
        // counted. Had the scan thread counted for itself, the target would be 4 + 3 = 7, and only
        // five pictures ever come.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "update:2" }, patience);
        QCOMPARE(copier->get_camera_count_target(), 5);
        add_pictures(camera, 1, QStringLiteral("last"));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.contains(QStringLiteral("reached")), patience);
        QCOMPARE(copier->get_camera_count(), 5);
    }

    // The watch ends when the count is at or above the target, not just when it is equal. Thirty
    // pictures against 27 give update:30 as the count and then update:27 as the closing report of
    // the target.
    void more_than_expected()
    {
        auto files = std::make_shared<watched_operations>();
        auto copier = make_copier(files);
        files->before_listing = [this](int number, const QString&) {
            if (number == 3)
                add_pictures(camera, 30, QStringLiteral("capt"));
        };
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(27);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen,
            (QStringList { "update:0", "update:30", "update:27", "reached" }), patience);
    }

    void nothing_expected_data()
    {
        QTest::addColumn<bool>("with_workspace");
        QTest::newRow("empty folder") << true;
        QTest::newRow("no workspace") << false;
    }

    void nothing_expected()
    {
        QFETCH(bool, with_workspace);
        const QString previous = QDir::currentPath();
        // A failing check returns from the function at once, so the guard is what brings the
        // current folder back on every way out.
        auto restore = qScopeGuard([previous] { QDir::setCurrent(previous); });
        if (!with_workspace) {
            QSettings().clear();
            // Without a workspace in the settings, an empty path must not be taken for the current
            // folder. If it were, the two pictures put here would show up in the count instead of
            // 0.
            QVERIFY(QDir::setCurrent(workspace));
            add_pictures(workspace, 2, QStringLiteral("in-current-folder"));
        }
        auto copier = make_copier();
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(0);
        // A target of 0 is met by an empty folder: the first update is the arming's, the second
        // reports the target as the watch ends.
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.seen, (QStringList { "update:0", "update:0", "reached" }), patience);

        // Ended: the next arming is a run of its own.
        copier->start_signal_on_camera_image_count(1);
        // With a target of 1 and no picture, the new run gives its first report and goes on
        // waiting, which is why it has to be stopped below.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen,
            (QStringList { "update:0", "update:0", "reached", "update:0" }), patience);
        copier->stop_signal_on_camera_image_count();
    }

    void target_changed_while_running()
    {
        auto files = std::make_shared<watched_operations>();
        auto copier = make_copier(files);
        files->before_listing = [this](int number, const QString&) {
            if (number == 3)
                add_pictures(camera, 12, QStringLiteral("capt"));
        };
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(100);
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.seen, (QStringList { "update:0", "update:12" }), patience);
        // The new value is the whole target, not a number of further pictures. The 12 already
        // counted are enough for 10, so the next tick ends the watch without any new file.
        copier->change_signal_on_camera_image_count(10);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen,
            (QStringList { "update:0", "update:12", "update:10", "reached" }), patience);
    }

    void armed_again_while_running()
    {
        auto files = std::make_shared<watched_operations>();
        std::atomic<bool> add_now { false };
        files->before_listing = [this, &add_now](int, const QString&) {
            // The exchange reads and clears the flag in one step, so the pictures are written at
            // exactly one listing. A fixed listing number would not do, because the ticks before
            // the second arming are not counted.
            if (add_now.exchange(false))
                add_pictures(camera, 3, QStringLiteral("capt"));
        };
        auto copier = make_copier(files);
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(5);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "update:0" }, patience);
        copier->start_signal_on_camera_image_count(3);
        QTRY_COMPARE_WITH_TIMEOUT(copier->get_camera_count_target(), 3, patience);
        // Arming again replaces the target of 5 by 3 within the running watch, and the unchanged
        // count of 0 is not reported a second time.
        QCOMPARE(recorder.seen, QStringList { "update:0" });
        add_now = true;
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen,
            (QStringList { "update:0", "update:3", "update:3", "reached" }), patience);
    }

    void stopped_watch_says_nothing()
    {
        add_pictures(camera, 2, QStringLiteral("capt"));
        auto copier = make_copier();
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(1);
        copier->stop_signal_on_camera_image_count();
        // Two pictures are there and one is expected, so a watch left running would have reported.
        // Only after the scan thread has answered does an empty list of signals prove that the
        // stop took effect.
        QVERIFY(drain(*copier));
        QCOMPARE(recorder.seen, QStringList());
    }

    // A picture still being written is counted only once its size has stopped changing.
    void growing_picture_counted_when_done()
    {
        auto files = std::make_shared<watched_operations>();
        std::atomic<int> chunks_left { 4 };
        const QString picture = camera + "/capt0000001.jpg";
        // The writer adds a piece before each of the ticks' listings, then stops.
        files->before_listing = [&chunks_left, picture](int number, const QString&) {
            // The arming's listing finds no picture, hence update:0. Listings 2 to 5 each find
            // 1000 bytes more, up to 4000, and listing 6 is the first to find the size unchanged.
            if (number >= 2 && chunks_left > 0) {
                append_file(picture, QByteArray(1000, 'x'));
                --chunks_left;
            }
        };
        auto copier = make_copier(files);
        signal_recorder recorder(*copier);
        qint64 size_when_counted = -1;
        // update:1 comes twice, as the count and as the target. The check for a negative size
        // keeps what was measured at the first.
        connect(copier.get(), &file_copier::camera_file_count_update, this, [&](int count) {
            if (count == 1 && size_when_counted < 0)
                size_when_counted = QFileInfo(picture).size();
        });
        copier->start_signal_on_camera_image_count(1);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen,
            (QStringList { "update:0", "update:1", "update:1", "reached" }), patience);
        QCOMPARE(chunks_left.load(), 0);
        QCOMPARE(size_when_counted, 4000);
    }

    // The pictures are told in the order they came, as the count takes them: by their last
    // change, the name deciding between those of the same moment; a brush is none.
    void pictures_are_told_in_the_order_they_came()
    {
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-60);
        // The file is opened again without being emptied, because QFile sets a file time only on
        // an open file.
        const auto written_at = [this](const QString& name, const QDateTime& at) {
            QFile file(camera + "/" + name);
            return write_file(file.fileName())
                && file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)
                && file.setFileTime(at, QFileDevice::FileModificationTime);
        };
        // Written in the order 3, 2, 1, with 2 ten seconds older than the other two. Neither the
        // order of writing nor the names alone give the expected 2, 1, 3; the tie between 1 and 3
        // falls to the name.
        QVERIFY(written_at("capt0000003.jpg", earlier.addSecs(10)));
        QVERIFY(written_at("capt0000002.jpg", earlier));
        QVERIFY(written_at("capt0000001.jpg", earlier.addSecs(10)));
        QVERIFY(write_file(camera + "/capt0000002.brush"));
        auto copier = make_copier();
        QList<QStringList> told;
        // The names are read inside the signal, so the list has to be complete by the time the
        // count is told, not some time later.
        connect(copier.get(), &file_copier::camera_file_count_update, this,
            [&](int) { told << copier->camera_pictures_in_order(); });
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(1, 2);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.contains("reached"), patience);
        const QStringList in_order { "capt0000002.jpg", "capt0000001.jpg", "capt0000003.jpg" };
        QVERIFY(!told.isEmpty());
        for (const QStringList& names : told)
            QCOMPARE(names, in_order);
        copier->reset_camera_count();
        QVERIFY(copier->camera_pictures_in_order().isEmpty());
    }

    // A slow folder holds up the scan thread, not the GUI.
    void slow_folder_leaves_the_gui_free()
    {
        auto files = std::make_shared<watched_operations>();
        QSemaphore entered;
        QSemaphore release;
        hold_first_listing(*files, entered, release);
        auto copier = make_copier(files);
        signal_recorder recorder(*copier);
        copier->start_signal_on_camera_image_count(1);
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, patience);
        bool gui_ran = false;
        // The timer fires only if the event loop turns while the listing is still held, so neither
        // the start nor the waiting may depend on the scan thread's answer.
        QTimer::singleShot(0, this, [&gui_ran] { gui_ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(gui_ran, patience);
        QCOMPARE(recorder.seen, QStringList());
        release.release();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "update:0" }, patience);
        copier->stop_signal_on_camera_image_count();
    }

    void details_mode_moves_new_pictures()
    {
        QVERIFY(write_file(camera + "/before1.jpg"));
        QVERIFY(write_file(camera + "/before2.jpg"));
        auto copier = make_copier();
        signal_recorder recorder(*copier);
        // The count to compare with starts at 2, the files in the snapshot. The details folder
        // holds 0 pictures, which differs, so detail:0 is sent. Where both are 0, as in
        // details_mode_waits_for_a_growing_picture, no detail:0 comes.
        copier->start_details_mode();
        QTRY_COMPARE_WITH_TIMEOUT(copier->get_camera_name_snapshot().size(), 2, patience);
        // The count starts from the number of camera files there were.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "detail:0" }, patience);
        // Only img1.jpg may be moved. The other three, with a further suffix, the TEMP_ prefix or
        // the brush ending, stay in the camera folder beside the two snapshot files.
        for (const char* name : { "img1.jpg", "img1.jpg.tmp", "TEMP_img2.jpg", "x.brush" })
            QVERIFY(write_file(camera + "/" + name));
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.seen, (QStringList { "detail:0", "detail:1" }), patience);
        QCOMPARE(entries(details), QStringList { "img1.jpg" });
        QCOMPARE(entries(camera),
            (QStringList {
                "TEMP_img2.jpg", "before1.jpg", "before2.jpg", "img1.jpg.tmp", "x.brush" }));
        copier->stop_details_mode();
    }

    void details_mode_never_replaces()
    {
        QVERIFY(write_file(details + "/img1.jpg", "earlier detail"));
        auto copier = make_copier();
        signal_recorder recorder(*copier);
        copier->start_details_mode();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "detail:1" }, patience);
        QVERIFY(write_file(camera + "/img1.jpg", "new picture"));
        QVERIFY(write_file(camera + "/img2.jpg", "second picture"));
        // img1.jpg is refused because its name is taken, and that must not hold up img2.jpg: the
        // count goes from the one earlier detail to 2.
        QTRY_COMPARE_WITH_TIMEOUT(
            recorder.seen, (QStringList { "detail:1", "detail:2" }), patience);
        QCOMPARE(read_file(details + "/img1.jpg"), QByteArray("earlier detail"));
        QCOMPARE(read_file(camera + "/img1.jpg"), QByteArray("new picture"));
        QCOMPARE(read_file(details + "/img2.jpg"), QByteArray("second picture"));
        copier->stop_details_mode();
    }

    void details_mode_started_twice_keeps_its_snapshot()
    {
        QVERIFY(write_file(camera + "/a.jpg"));
        auto copier = make_copier();
        signal_recorder recorder(*copier);
        copier->start_details_mode();
        QTRY_COMPARE_WITH_TIMEOUT(
            copier->get_camera_name_snapshot(), QSet<QString> { "a.jpg" }, patience);
        QVERIFY(write_file(camera + "/n.jpg"));
        // A second snapshot taken here could include n.jpg, which would then pass for an old file
        // and stay in the camera folder.
        copier->start_details_mode();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.contains("detail:1"), patience);
        QCOMPARE(entries(details), QStringList { "n.jpg" });
        QCOMPARE(entries(camera), QStringList { "a.jpg" });
        QCOMPARE(copier->get_camera_name_snapshot(), QSet<QString> { "a.jpg" });
        copier->stop_details_mode();
    }

    void details_mode_waits_for_a_growing_picture()
    {
        auto files = std::make_shared<watched_operations>();
        std::atomic<int> chunks_left { 3 };
        const QString picture = camera + "/detail.jpg";
        files->before_listing = [&chunks_left, picture, this](int number, const QString& folder) {
            // Listings 1 and 2 belong to the start, so the picture is not in the snapshot. The
            // folder is checked because each tick lists the details folder as well, and a piece is
            // meant to come once a tick, giving 3 * 500 = 1500 bytes.
            if (number > 2 && folder == camera && chunks_left > 0) {
                append_file(picture, QByteArray(500, 'd'));
                --chunks_left;
            }
        };
        auto copier = make_copier(files);
        signal_recorder recorder(*copier);
        copier->start_details_mode();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen, QStringList { "detail:1" }, patience);
        QCOMPARE(chunks_left.load(), 0);
        QCOMPARE(read_file(details + "/detail.jpg"), QByteArray(1500, 'd'));
        copier->stop_details_mode();
    }

    // A move that fails keeps the picture in the camera folder, and it is tried again.
    void failed_move_loses_nothing()
    {
        auto files = std::make_shared<watched_operations>();
        files->copy_broken = true;
        auto copier = make_copier(files);
        signal_recorder recorder(*copier);
        copier->start_details_mode();
        // The snapshot is taken: the picture is new to the details mode.
        QVERIFY(drain(*copier));
        const QByteArray content(50000, 'q');
        QVERIFY(write_file(camera + "/p.jpg", content));
        // The second attempt shows that a failed move is tried again at a later tick.
        QTRY_VERIFY_WITH_TIMEOUT(files->copy_attempts >= 2, patience);
        // An attempt is counted before it has returned, so the scan thread must finish with it
        // before the folders are looked at.
        QVERIFY(drain(*copier));
        QCOMPARE(read_file(camera + "/p.jpg"), content);
        QCOMPARE(entries(details), QStringList());
        QVERIFY(!recorder.seen.contains("detail:1"));

        files->copy_broken = false;
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.contains("detail:1"), patience);
        QCOMPARE(read_file(details + "/p.jpg"), content);
        QCOMPARE(entries(camera), QStringList());
        copier->stop_details_mode();
    }

    // Stopping the details mode while a tick is under way stops its moves.
    void stopped_details_mode_moves_nothing()
    {
        auto files = std::make_shared<watched_operations>();
        QSemaphore entered;
        QSemaphore release;
        // 1, 2: the start; 3, 4: the first tick, which sees the new picture; 5: the second
        // tick's camera listing, held until the mode is stopped.
        files->before_listing = [&, this](int number, const QString&) {
            // A picture is moved only once a later tick finds it unchanged, so this one is due for
            // its move right after listing 5.
            if (number == 3)
                write_file(camera + "/n.jpg");
            if (number == 5) {
                entered.release();
                release.acquire();
            }
        };
        auto copier = make_copier(files);
        signal_recorder recorder(*copier);
        copier->start_details_mode();
        // The ticks come from the GUI thread's timer, so it must go on running meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, patience);
        // The stop has to come before the release. The other way round, the held tick could make
        // its move before it learned of the stop.
        copier->stop_details_mode();
        release.release();
        QVERIFY(drain(*copier));
        QCOMPARE(entries(camera), QStringList { "n.jpg" });
        QCOMPARE(entries(details), QStringList());
        QCOMPARE(recorder.seen, QStringList());
    }
};

// Supplies the application object whose event loop the copier's timer and the waiting macros need.
QTEST_MAIN(tst_file_copier_watch)
#include "tst_file_copier_watch.moc"
