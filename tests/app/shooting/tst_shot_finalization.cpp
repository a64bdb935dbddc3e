// The end of a shot in the main window: a whole 360-degree shot from the camera's pictures
// through the simulated masking tool and web-spin exporter to the Finalize button, the project
// folders (metadata read back with the real exiftool), projects.db and an upload to s3rver;
// the media-service packages with their revisions across shots against the simulated service;
// the S3 key prefixes; the crop-and-resize gate; the clean-up record and its count-down, also
// for packages restored after a restart; and what keeps the clean-up of old uploads away from
// folders still in use.
#include "end_of_shot_faults_support.h"
#include "finalization_test_support.h"

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/upload_provider.h"
#include "peer_process.h"
#include "s3_test_support.h"
#include "shooting/s3_prefix.h"
#include "sim/media_service/media_service.h"
#include "uploads/media_service/tarsken_media_service_package.h"
#include "uploads/media_service/tarsken_media_service_provider.h"

#include "support/small_disk.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>

#include <cerrno>
#include <cstring>

using namespace shooting_test;

Q_DECLARE_METATYPE(shot_type)

namespace {

// Every message logged while it lives, the informational ones included.
class caught_log {
public:
    caught_log()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
    }
    ~caught_log() { qInstallMessageHandler(previous_); }
    caught_log(const caught_log&) = delete;
    caught_log& operator=(const caught_log&) = delete;
    static QStringList& lines()
    {
        static QStringList caught;
        return caught;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// The paths the clean-up groups of projects.db name.
QStringList clean_up_groups(MainWindow& w)
{
    QStringList paths;
    QSqlQuery query = w.database().handle().run_sql(false, "select path from upload_autoclean;");
    while (query.next())
        paths << query.value(0).toString();
    paths.sort();
    return paths;
}

// A completed clean-up group of `folder`, finished at `timestamp` (seconds since 1970, as text).
void add_completed_group(MainWindow& w, const QString& folder, const std::string& timestamp)
{
    project_database& db = w.database();
    const QString uuid = db.add_auto_clean_path(folder, 1);
    db.set_auto_clean_packages_remaining(uuid, 0);
    db.handle().run_sql(false, "update upload_autoclean set timestamp=%1 where path=%2;", timestamp,
        folder.toStdString());
}

// Presses Finalize, its questions answered as `boxes` answers them, until the camera's pictures
// have left the temporary folder; a box other than Finalize's questions and its busy refusal
// ends the test.
void press_finalize_until_filed(MainWindow& w, const box_log& boxes)
{
    const QDeadlineTimer finalizing(wait_ms);
    while (w.copier().count_files_in_dir(path_type::temp_camera, false) > 0
        && !finalizing.hasExpired()) {
        access::button_finalize(w)->click();
        QCoreApplication::processEvents();
        for (const QString& title : boxes.titles())
            QVERIFY2(title == "Finalize?" || title == "Can't finalize shot",
                qPrintable(boxes.shown.join("; ")));
    }
    QCOMPARE(w.copier().count_files_in_dir(path_type::temp_camera, false), 0);
}

} // namespace

class tst_shot_finalization : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    peer_process s3rver;

    // The media service simulator listening as the testing environment's service, and the
    // studio set up as the dealer D-1042 in Germany.
    static bool serve_dealer(sim::media_service& service, studio& s)
    {
        if (!service.listen())
            return false;
        service.set_credentials(
            tarsken_media_service_provider::testing.username.default_value.toString(),
            tarsken_media_service_provider::testing.password.default_value.toString());
        qputenv("TARSKEN_API_URL", service.base_url().toUtf8());
        s.set(settings_keys::tarsken_api_env, 1u);
        s.set(settings_keys::tarsken_dealer_country, "de");
        s.set(settings_keys::tarsken_dealer_id, "D-1042");
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_shot_finalization"));
        tessaline_init_resources();
        vorbelin_test::keep_discovery_on_loopback();
        QVERIFY2(s3rver.start_s3rver(scratch.filePath("s3rver"), { "shots", "counts", "held" }),
            qPrintable(s3rver.error()));
    }

    void cleanup() { qputenv("TARSKEN_API_URL", "http://127.0.0.1:9"); }

    // The queue sends none of a shot's packages before the journal of the shot's end says that
    // the queue holds it: a package sent and done in between (its state file gone) and a kill
    // before the journal's save would make the next start queue it a second time. Here the
    // journal's save after the first package is slow (the upload tick fires several times
    // meanwhile) and the provider is enabled: no package of the shot has started at that step,
    // and the queue goes on sending once the end of the shot has noted every package.
    void packages_are_sent_only_after_the_journal_holds_them()
    {
        studio s;
        s.set(settings_keys::exif_write_user_comment, false);
        configure_s3(s, s3rver.endpoint(), "held");
        enable_packet(s, "originals", "%p/%i/originals");
        enable_packet(s, "korvelle", "%p/%i/korvelle");
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, s3_profile);
        QVERIFY(w.upload_provider()->is_enabled());
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 4));
        QVERIFY(add_pictures(s.path(path_type::temp_html_360), 2));
        access::set_current_shot_type(w, shot_type::shot_360);
        access::current_shot_name(w) = w.copier().get_current_shot_name();

        box_log boxes;
        QStringList started_at_first_package;
        int queued_at_first_package = -1;
        finalisation_journal::set_step_hook([&](const QString& step) {
            if (step != QLatin1String("queued 1"))
                return;
            // A slow disk under the journal's save: the event loop runs on meanwhile.
            QTest::qWait(4 * ov::upload_provider::tick_interval_ms);
            queued_at_first_package = int(w.upload_provider()->get_packages().size());
            for (const auto& package : w.upload_provider()->get_packages()) {
                if (package->get_state() != ov::upload_package_state::waiting)
                    started_at_first_package << package->get_id();
            }
        });
        access::run_finalize(w);
        finalisation_journal::set_step_hook({});
        QCOMPARE(queued_at_first_package, 1);
        QVERIFY2(started_at_first_package.isEmpty(),
            qPrintable(started_at_first_package.join(QLatin1String(", "))));
        QCOMPARE(int(w.upload_provider()->get_packages().size()), 2);
        QVERIFY(!w.upload_provider()->starts_held());
        QTRY_COMPARE_WITH_TIMEOUT(int(w.upload_provider()->get_completed().size()), 2, wait_ms);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.join(QLatin1String("; "))));
    }

    // The app-data disk (projects.db and the upload queue) is full at the end of a shot: the
    // pictures are finalised, the operator is told once that the database was not written (the
    // shot and its upload group named), once that the queue could not save the package (named,
    // with the system's cause) and once which kinds of results are not queued; the package is
    // not queued, and no row and no state file claims what is not there. A real full disk (a
    // filled tmpfs) where the machine allows mounting, else the file-size limit.
    void full_app_data_disk_at_the_end_of_a_shot_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "limit";
    }

    void full_app_data_disk_at_the_end_of_a_shot()
    {
        QFETCH(QString, disk);
        studio s;
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            small = std::make_unique<test_support::small_disk>(
                s.dir.filePath(QStringLiteral("data")), 1024 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        }
        s.set(settings_keys::exif_write_user_comment, false);
        configure_s3(s, "http://127.0.0.1:9", "full");
        enable_packet(s, "originals", "%p/%i");
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, s3_profile);
        w.upload_provider()->disable();
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 4));
        access::set_current_shot_type(w, shot_type::shot_360);
        access::current_shot_name(w) = w.copier().get_current_shot_name();
        const QString db = w.database().file_name();

        box_log boxes;
        {
            std::unique_ptr<test_support::file_size_limit> limit;
            if (small) {
                QVERIFY(small->fill());
            } else {
                // The limit holds for the whole process, the workspace too, where the
                // finalisation writes its plan before the first picture moves and the shot's
                // upload group before the first package (without which nothing is queued): it
                // comes once the group is saved. Smaller than a state file and a page of the
                // database's journal.
                finalisation_journal::set_step_hook([&limit](const QString& step) {
                    if (step == QLatin1String("uploads planned"))
                        limit = std::make_unique<test_support::file_size_limit>(100);
                });
            }
            access::run_finalize(w);
            finalisation_journal::set_step_hook({});
        }
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.titles().size(), 3, wait_ms);
        QCoreApplication::processEvents();
        QStringList titles = boxes.titles();
        titles.sort();
        QCOMPARE(titles,
            QStringList({ "Project database not updated", "Upload queue not saved",
                "Uploads not queued" }));
        const QString queue_box = boxes.shown.filter("Upload queue not saved").first();
        const QString cause = QString::fromLocal8Bit(std::strerror(small ? ENOSPC : EFBIG));
        QVERIFY2(queue_box.contains(QFileInfo(db).absolutePath() + "/amazon-s3\n" + cause),
            qPrintable(queue_box));
        QVERIFY2(queue_box.contains("Not queued, so not uploaded:\nOriginals for Spring/B-17"),
            qPrintable(queue_box));
        const QString kinds_box = boxes.shown.filter("Uploads not queued").first();
        QVERIFY2(kinds_box.contains("not queued for upload:\nOriginals\n"), qPrintable(kinds_box));
        const QString database_box = boxes.shown.filter("Project database not updated").first();
        QVERIFY2(
            database_box.contains("the finished shot \"Spring_B-17\""), qPrintable(database_box));
        QVERIFY2(database_box.contains("the upload group of " + s.path(path_type::project_root)),
            qPrintable(database_box));
        if (small)
            small->free_space();

        QCOMPARE(files_below(s.path(path_type::originals)).size(), 4);
        QCOMPARE(files_below(s.path(path_type::temp_camera)), QStringList());
        QVERIFY(!w.database().shot_exists("Spring_B-17"));
        QCOMPARE(w.database().get_auto_clean_entries().size(), 0);
        // Not queued: it could not be kept across a restart.
        QCOMPARE(w.upload_provider()->get_packages().size(), std::size_t(0));
        QCOMPARE(QDir(QFileInfo(db).absolutePath() + "/amazon-s3")
                     .entryList({ "*.item" }, QDir::Files)
                     .size(),
            0);
    }

    // A projects.db that was made new (moved away or lost) beside a workspace with finalised
    // products: the operator is told at start. A database that was there, or an empty
    // workspace, says nothing.
    void new_database_beside_finalised_products_is_told()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/Spring/B-17/Originals", 1));
        box_log boxes;
        MainWindow& w = s.open();
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes.titles(), QStringList { "Project database is new" }, wait_ms);
        QVERIFY(boxes.shown.first().contains(w.database().file_name()));
        QVERIFY(boxes.shown.first().contains("1 finalised product"));

        boxes.shown.clear();
        s.window.reset();
        s.open();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown, QStringList());

        studio empty;
        box_log quiet;
        empty.open();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(quiet.shown, QStringList());
    }

    void s3_prefix_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading delimiter dropped, trailing added") << "/%p/%i"
                                                                   << "/"
                                                                   << "A/7/";
        QTest::newRow("already closed") << "%p/%i/"
                                        << "/"
                                        << "A/7/";
        QTest::newRow("empty") << ""
                               << "/"
                               << "/";
        QTest::newRow("no delimiter") << "/%p/%i"
                                      << ""
                                      << "/A/7";
        QTest::newRow("label") << "%p-%l/%i"
                               << "/"
                               << "A-front/7/";
        QTest::newRow("only one leading delimiter goes") << "//%p"
                                                         << "/"
                                                         << "/A/";
        QTest::newRow("longer delimiter") << "::%i"
                                          << "::"
                                          << "7::";
        QTest::newRow("case-sensitive") << "%P/%I/%i"
                                        << "/"
                                        << "%P/%I/7/";
    }

    void s3_prefix()
    {
        QFETCH(QString, setting);
        QFETCH(QString, delimiter);
        QFETCH(QString, expected);
        QCOMPARE(expand_s3_prefix(setting, delimiter, "A", "7", "front"), expected);
    }

    // A 360-degree shot from the camera's pictures to the bucket.
    void end_to_end_s3()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 1);
        s.set(settings_keys::positions_per_360_deg, 3);
        s.set(settings_keys::korvelle_vertical_layers, 1);
        s.set(settings_keys::run_kv_automatically, true);
        s.set(settings_keys::exif_write_user_comment, true);
        s.set(settings_keys::exif_copyright, "Studio C");
        // The masking tool takes a picture and its mask at each position.
        s.tools.set_options("--pairs");
        configure_s3(s, s3rver.endpoint(), "shots");
        enable_packet(s, "originals", "/%p/%i");
        enable_packet(s, "extracted_originals", "%p/%i/%l/cut");
        enable_packet(s, "korvelle", "%p/spin/%i");
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, s3_profile,
            QStringLiteral("Spring"), QStringLiteral("B-17"), QStringLiteral("Side"));
        file_copier& copier = w.copier();
        ov::upload_provider* provider = w.upload_provider();
        QVERIFY(provider);

        // What the shot start and the sequence engine do before the pictures come.
        QVERIFY(copier.start_background_removal_tool(folder_set::regular));
        access::button_automatic_mode(w)->click();
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QTRY_VERIFY_WITH_TIMEOUT(automatic_mode_answered(dolmarin), wait_ms);
        access::set_current_shot_type(w, shot_type::shot_360);
        access::current_shot_name(w) = copier.get_current_shot_name();
        access::first_shot_since_finalize(w) = false;
        QObject::connect(&copier, &file_copier::camera_file_count_reached, &w,
            [&w] { access::enable_postprocess_panel(w); });
        QSignalSpy reached(&copier, &file_copier::camera_file_count_reached);
        QSignalSpy exported(&copier, &file_copier::korvelle_done);
        copier.start_signal_on_camera_image_count(6);
        QTRY_COMPARE_WITH_TIMEOUT(copier.get_camera_count_target(), 6, wait_ms);

        // The camera: a picture and its mask at each of three positions.
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 6));
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, wait_ms);
        // The masking tool frees every pair and says so; the part is complete and the web
        // spin starts by itself, once.
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, wait_ms);
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QCOMPARE(copier.count_files_in_dir(path_type::temp_extracted, false), 3);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(boxes.shown.last(),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));

        // The project folders, with names and metadata.
        const QStringList originals = files_below(s.path(path_type::originals));
        QCOMPARE(originals,
            (QStringList { "Spring-B-17_Side_01_B.jpg", "Spring-B-17_Side_01_M.jpg",
                "Spring-B-17_Side_02_B.jpg", "Spring-B-17_Side_02_M.jpg",
                "Spring-B-17_Side_03_B.jpg", "Spring-B-17_Side_03_M.jpg" }));
        const QString first = s.path(path_type::originals) + "/" + originals.first();
        QCOMPARE(exif_tag(first, "UserComment"), QStringLiteral("Spring B-17 Side"));
        QCOMPARE(exif_tag(first, "Copyright"), QStringLiteral("Studio C"));
        const QStringList extracted = files_below(s.path(path_type::extracted));
        QCOMPARE(extracted.size(), 3);
        const QStringList spin = files_below(s.path(path_type::html_360));
        QVERIFY2(spin.filter("index.html").size() == 1, qPrintable(spin.join(", ")));
        QCOMPARE(copier.count_files_in_dir(path_type::temp_camera, false), 0);
        QCOMPARE(copier.count_files_in_dir(path_type::temp_extracted, false), 0);

        // The shot is recorded; the watch and the completion start afresh.
        QVERIFY(w.database().shot_exists("Spring_B-17_Side"));
        QVERIFY(access::current_shot_name(w).isEmpty());
        QCOMPARE(copier.get_camera_count_target(), 0);
        QCOMPARE(copier.get_camera_count(), 0);
        QVERIFY(!access::part_360_complete(w));
        QVERIFY(!access::auto_kv_triggered(w));
        QVERIFY(access::first_shot_since_finalize(w));
        // The tool kept its brush and forgot the shot's pictures.
        QTRY_VERIFY_WITH_TIMEOUT(commands(dolmarin).contains("DoAction:RefreshNewcomer"), wait_ms);
        QVERIFY(commands(dolmarin).contains("SaveBrush"));

        // One package per enabled kind, each under its prefix.
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 3), wait_ms);
        QString error;
        const QStringList keys = s3_test::list_bucket(s3rver.endpoint(), "shots", &error).keys();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Each object lies under its package's prefix with the file's path below its folder (the
        // S3 client leaves no empty segment between prefix and path).
        QStringList expected = prefixed("Spring/B-17/", originals)
            + prefixed("Spring/B-17/Side/cut/", extracted) + prefixed("Spring/spin/B-17/", spin);
        expected.sort();
        QCOMPARE(keys, expected);
        // Every package done: the folder's clean-up group is complete.
        const QList<clean_row> rows = clean_rows(w, s.path(path_type::project_root));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, 0);
        QVERIFY(rows.first().complete);
    }

    // The media service: exterior and details go, an empty interior does not; the revisions
    // follow the service across shots of one VIN.
    void media_service_revisions()
    {
        sim::media_service service;
        studio s;
        QVERIFY(serve_dealer(service, s));
        const QString vin = QStringLiteral("WVWZZZ1JZ3W386752");
        MainWindow& w = s.open(
            { { "enable_interior_mode", true } }, media_profile, QStringLiteral("D-1042"), vin);
        ov::upload_provider* provider = w.upload_provider();
        QVERIFY(provider);

        auto shoot = [&](int shot) {
            access::set_current_shot_type(w, shot_type::shot_360);
            access::current_shot_name(w) = w.copier().get_current_shot_name();
            const QString html = s.path(path_type::temp_html_360) + "/korvelle";
            QVERIFY(add_files(html, { "index.html" }));
            QVERIFY(add_pictures(html + "/images", 2));
            QVERIFY(add_pictures(s.path(path_type::temp_details), 1, shot));
            access::run_finalize(w);
            QCOMPARE(access::current_shot_type(w), shot_type::none);
        };
        auto revisions = [&service] {
            QList<int> sent;
            for (const auto& request : service.requests_to("360")) {
                // The first request of a connection meets the authentication challenge.
                if (request.status != 401
                    && request.json().value("viewType").toString() == "EXTERIOR")
                    sent << request.json().value("revision").toInt();
            }
            return sent;
        };

        shoot(1);
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 2), wait_ms);
        QCOMPARE(w.database().get_current_exterior_revision(vin), 1);
        QCOMPARE(w.database().get_current_interior_revision(vin), 0);
        QList<clean_row> rows = clean_rows(w, s.path(path_type::project_root));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, 0);
        QVERIFY(rows.first().complete);
        QCOMPARE(service.objects().keys().filter(vin + "/EXTERIOR/1/").size(), 3);
        QCOMPARE(service.objects().keys().filter(vin + "/images/").size(), 1);

        // Another studio raised the exterior revision meanwhile: the package takes the one the
        // service names, and the next shot builds on it.
        service.set_revision(vin, "EXTERIOR", 2);
        shoot(2);
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 4), wait_ms);
        QCOMPARE(w.database().get_current_exterior_revision(vin), 3);
        shoot(3);
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 6), wait_ms);
        QCOMPARE(revisions(), (QList<int> { 1, 2, 3, 4 }));
        QCOMPARE(w.database().get_current_exterior_revision(vin), 4);
        rows = clean_rows(w, s.path(path_type::project_root));
        QCOMPARE(rows.size(), 3);
        for (const clean_row& row : rows)
            QVERIFY(row.complete);
    }

    // Packages that a restart restored finish their revision and clean-up bookkeeping.
    void restored_packages_finish_their_bookkeeping()
    {
        sim::media_service service;
        studio s;
        QVERIFY(serve_dealer(service, s));
        const QString vin = QStringLiteral("1M8GDM9AXKP042788");

        // The earlier run: its queue on disk, its clean-up group in the database.
        QString upload_dir;
        QString folder;
        {
            MainWindow& before = s.open({}, media_profile, QStringLiteral("D-1042"), vin);
            upload_dir = before.upload_dir();
            folder = s.path(path_type::project_root);
            const QString uuid = before.database().add_auto_clean_path(folder, 2);
            before.upload_provider()->disable();
            const QString html = s.path(path_type::html_360) + "/korvelle";
            QVERIFY(add_pictures(html, 2));
            QVERIFY(add_pictures(s.path(path_type::details), 1));
            auto exterior = std::make_shared<tarsken_media_service_package>(vin, "EXTERIOR", 1);
            exterior->add_dir(html, true, QString());
            auto details = std::make_shared<tarsken_media_service_package>(vin, "DETAILS", 0);
            details->add_dir(s.path(path_type::details), true, QString());
            for (const auto& package : { exterior, details }) {
                package->set_auto_clean_uuid(uuid);
                QVERIFY(before.upload_provider()->enqueue_package(package));
            }
            QVERIFY(before.upload_provider()->save_state(upload_dir));
            s.window.reset();
        }
        service.set_revision(vin, "EXTERIOR", 4);

        MainWindow& after = s.open({}, media_profile, QStringLiteral("D-1042"), vin);
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*after.upload_provider(), 2), wait_ms);
        QCOMPARE(after.database().get_current_exterior_revision(vin), 5);
        const QList<clean_row> rows = clean_rows(after, folder);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, 0);
        QVERIFY(rows.first().complete);
    }

    // Packages per enabled kind and the clean-up record they count towards; the count-down
    // takes only packages that are done.
    void clean_up_counts_data()
    {
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("packages");
        QTest::newRow("originals; extracted folder empty")
            << QStringList { "originals", "extracted_originals" } << QStringList { "originals" };
        QTest::newRow("originals and web spin")
            << QStringList { "originals", "korvelle" } << QStringList { "originals", "korvelle" };
        QTest::newRow("details not shot") << QStringList { "details" } << QStringList {};
        QTest::newRow("nothing enabled") << QStringList {} << QStringList {};
    }

    void clean_up_counts()
    {
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, packages);
        studio s;
        configure_s3(s, s3rver.endpoint(), "counts");
        for (const QString& id : enabled)
            enable_packet(s, id, "%p/%i/" + id);
        MainWindow& w = s.open({}, s3_profile);
        w.upload_provider()->disable();
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        QVERIFY(add_files(s.path(path_type::temp_html_360) + "/korvelle", { "index.html" }));
        access::set_current_shot_type(w, shot_type::double_shot);
        access::run_finalize(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        QStringList queued;
        for (const auto& package : w.upload_provider()->get_packages())
            queued << package->get_id().section(' ', 0, 0).toLower();
        QStringList expected_ids;
        for (const QString& id : packages)
            expected_ids << (id == "korvelle" ? "360" : id);
        QCOMPARE(queued, expected_ids);
        const QString folder = s.path(path_type::project_root);
        QList<clean_row> rows = clean_rows(w, folder);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, packages.size());
        QVERIFY(!rows.first().complete);
        if (packages.isEmpty())
            return;

        // An error is no completion; each done package counts once.
        const auto& all = w.upload_provider()->get_packages();
        all.front()->change_state(ov::upload_package_state::error);
        QCOMPARE(clean_rows(w, folder).first().counter, packages.size());
        for (const auto& package : all)
            package->change_state(ov::upload_package_state::done);
        rows = clean_rows(w, folder);
        QCOMPARE(rows.first().counter, 0);
        QVERIFY(rows.first().complete);
    }

    // The crop-and-resize tool is asked for every time; it must run only when pictures are to
    // go to it.
    void crop_and_resize_gate_data()
    {
        QTest::addColumn<bool>("details_only");
        QTest::addColumn<QStringList>("switched_on");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("sent");
        const QStringList none;
        QTest::newRow("originals, not running")
            << false << QStringList { "originals" } << false << true << none;
        QTest::newRow("nothing to send, not running") << false << none << false << false << none;
        QTest::newRow("originals and extracted details, running")
            << false << QStringList { "originals", "extracted_details" } << true << false
            << QStringList { "Originals", "Extracted Details" };
        QTest::newRow("photos only, originals switched on")
            << true << QStringList { "originals" } << false << false << none;
        QTest::newRow("photos only, details, not running")
            << true << QStringList { "details" } << false << true << none;
        QTest::newRow("photos only, details, running")
            << true << QStringList { "details" } << true << false << QStringList { "Photos" };
    }

    void crop_and_resize_gate()
    {
        QFETCH(bool, details_only);
        QFETCH(QStringList, switched_on);
        QFETCH(bool, running);
        QFETCH(bool, refused);
        QFETCH(QStringList, sent);
        studio s;
        const QMap<QString, ov::settings_key::entry> keys {
            { "originals", settings_keys::send_originals_to_vql },
            { "details", settings_keys::send_details_to_vql },
            { "extracted_details", settings_keys::send_extracted_details_to_vql },
        };
        for (const QString& key : switched_on)
            s.set(keys.value(key), true);
        QJsonObject features;
        if (details_only) {
            for (const char* key :
                { "enable_single_shot", "enable_double_shot", "enable_360deg_shot" })
                features[key] = false;
        }
        MainWindow& w = s.open(features);
        tool_test::own_sim vasquill;
        if (running) {
            // Started by the test with options of its own, not those of the bundled tools.
            qunsetenv("COMPANION_SIM_OPTIONS");
            const bool started = vasquill.start("vasquill", { "--output", vasquill.path("out") });
            s.tools.set_options();
            QVERIFY(started);
            w.copier().set_tool_port_lookup(vasquill.lookup());
        }
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        QVERIFY(add_pictures(s.path(path_type::temp_details), 1));
        QVERIFY(add_pictures(s.path(path_type::temp_extracted_details), 1));
        access::set_current_shot_type(w, shot_type::double_shot);
        box_log boxes;
        access::run_finalize(w);

        if (refused) {
            QCOMPARE(boxes.shown,
                QStringList { "Can't communicate with Vasquill|Communication with Vasquill "
                              "failed.\nPlease make sure it's running and try finalizing your "
                              "shot again\nor disable the Vasquill integration in the settings "
                              "dialog." });
            QCOMPARE(access::current_shot_type(w), shot_type::double_shot);
            QCOMPARE(w.copier().count_files_in_dir(path_type::temp_camera, false), 2);
            QVERIFY(access::first_shot_since_finalize(w)); // as at program start
            return;
        }
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.join("; ")));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        if (!running)
            return;
        QStringList folders;
        for (const tool_test::request& next : tool_test::requests(vasquill.record)) {
            if (next.command == "Enqueue")
                folders << QFileInfo(next.arguments.value("source_path").toString()).fileName();
        }
        QCOMPARE(folders, sent);
    }

    // A failed move into the project folders leaves the shot open.
    void failed_finalisation_keeps_the_shot()
    {
        studio s;
        MainWindow& w = s.open({}, s3_profile);
        w.upload_provider()->disable();
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 1));
        access::set_current_shot_type(w, shot_type::shot_360);
        access::part_360_complete(w) = true;
        access::last_brush_preset_id(w) = 101;
        // A product id that cannot become a folder: no project folder can be made.
        w.copier().set_project_id("../elsewhere");
        access::run_finalize(w);
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(access::part_360_complete(w));
        QCOMPARE(access::last_brush_preset_id(w), 101);
        QVERIFY(w.upload_provider()->get_packages().empty());
        QVERIFY(w.database().get_auto_clean_entries().isEmpty());
    }

    void duplicate_shot_recorded_once()
    {
        studio s;
        MainWindow& w = s.open();
        w.database().add_shot("Spring_B-17");
        access::set_current_shot_type(w, shot_type::single);
        access::current_shot_name(w) = "Spring_B-17";
        access::ask_existing_shot(w) = false;
        access::run_finalize(w);
        QSqlQuery query = w.database().handle().run_sql(
            false, "select count(*) from shoots where name=%1;", QByteArray("Spring_B-17"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(access::current_shot_name(w).isEmpty());
        QVERIFY(access::ask_existing_shot(w));
    }

    // A product finalised again finds a package of its first finalisation in the queue: the
    // rule that takes such a package out (the new package of the kind sends what the kind's
    // folder holds now) takes only one that would send this kind's files to the same place, and
    // is not done. It goes whether it waits, failed, stopped half way or came back from a
    // restart in the uploading state (nothing of it is on its way), its clean-up group counted
    // down; anything else stays as it was, its group still counting it.
    void supersede_takes_only_what_it_replaces_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<bool>("superseded");
        QTest::newRow("waiting") << "waiting"
                                 << "" << true;
        QTest::newRow("failed") << "error"
                                << "" << true;
        QTest::newRow("paused half way") << "paused"
                                         << "" << true;
        QTest::newRow("restored while it sent") << "uploading"
                                                << "" << true;
        QTest::newRow("done") << "done"
                              << "" << false;
        QTest::newRow("a file outside the kind's folder") << "waiting"
                                                          << "outside" << false;
        QTest::newRow("another prefix") << "waiting"
                                        << "prefix" << false;
        QTest::newRow("another kind") << "waiting"
                                      << "kind" << false;
    }

    void supersede_takes_only_what_it_replaces()
    {
        QFETCH(QString, state);
        QFETCH(QString, difference);
        QFETCH(bool, superseded);
        studio s;
        configure_s3(s, s3rver.endpoint(), "counts");
        enable_packet(s, "originals", "%p/%i");
        enable_packet(s, "korvelle", "%p/spin/%i");
        MainWindow& w = s.open({}, s3_profile);
        ov::upload_provider* provider = w.upload_provider();
        provider->disable();

        // What the product's first finalisation left: its web spin and a picture, and its
        // package of the web spin, not sent yet.
        const QString spin = s.path(path_type::html_360);
        QVERIFY(add_files(spin + "/korvelle", { "page0.html", "page1.html" }));
        QVERIFY(add_pictures(s.path(path_type::originals), 1, 1, "first_%1.jpg"));
        const QString group = QStringLiteral("{first-finalisation}");
        QVERIFY(w.database().add_auto_clean_group(group, s.path(path_type::project_root), 1));
        auto earlier = std::make_shared<ov::amazon_s3_upload_package>(
            difference == "prefix" ? "Spring/spin/B-17-old/" : "Spring/spin/B-17/", "360 first");
        QVERIFY(earlier->add_dir(spin, true, QString()));
        if (difference == "outside")
            QVERIFY(earlier->add_file(
                s.path(path_type::originals) + "/first_0001.jpg", s.path(path_type::originals)));
        earlier->set_userdata(
            { { "kind", difference == "kind" ? QStringLiteral("originals") : "korvelle" } });
        earlier->set_auto_clean_uuid(group);
        QVERIFY(provider->enqueue_package(earlier));
        const QMap<QString, ov::upload_package_state> states {
            { "waiting", ov::upload_package_state::waiting },
            { "error", ov::upload_package_state::error },
            { "paused", ov::upload_package_state::paused },
            { "uploading", ov::upload_package_state::uploading },
            { "done", ov::upload_package_state::done },
        };
        if (state != "waiting")
            earlier->change_state(states.value(state));
        QCoreApplication::processEvents();
        QVERIFY(!earlier->transfer_under_way());

        // The second shot, with a web spin of other names.
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        QVERIFY(add_files(s.path(path_type::temp_html_360) + "/korvelle", { "spin0.html" }));
        access::set_current_shot_type(w, shot_type::double_shot);
        access::run_finalize(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        const auto& all = provider->get_packages();
        const bool kept = std::find(all.begin(), all.end(), earlier) != all.end();
        QCOMPARE(kept, !superseded);
        QCOMPARE(earlier->get_state(), states.value(state));
        // This shot's package of the web spin sends to the place the earlier one did.
        std::shared_ptr<ov::amazon_s3_upload_package> own;
        for (const auto& package : all) {
            if (package != earlier && package->get_id().startsWith("360"))
                own = std::dynamic_pointer_cast<ov::amazon_s3_upload_package>(package);
        }
        QVERIFY(own);
        QCOMPARE(own->get_prefix(), QByteArray("Spring/spin/B-17/"));
        QCOMPARE(w.database().get_auto_clean_packages_remaining(group), superseded ? 0 : 1);
        // Nothing of it stays on the disk once it is out of the queue.
        int state_files = 0;
        const QDir folder(provider->get_state_folder());
        for (const QString& name : folder.entryList({ "*.item" })) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            state_files
                += QJsonDocument::fromJson(file.readAll()).object().value("id") == "360 first";
        }
        QCOMPARE(state_files, superseded || state == "done" ? 0 : 1);
    }

    // The same at the media service, where the place is a vehicle's view: an earlier exterior
    // package of this vehicle goes once this finalisation's is queued; one of another vehicle,
    // or of another view, whose files lie in the same folder, stays. One that came back from a
    // restart in the uploading state has nothing on its way and goes at once; one whose request
    // is on its way stays until its answer came, then starts no file and goes. An answer that
    // refuses its revision and names another is not followed by a request with that revision:
    // the service would take it for files the package no longer sends.
    void supersede_takes_only_the_same_vehicle_and_view_data()
    {
        QTest::addColumn<QString>("vin");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("superseded");
        QTest::newRow("this vehicle's exterior") << "1M8GDM9AXKP042788"
                                                 << "EXTERIOR"
                                                 << "waiting" << true;
        QTest::newRow("another vehicle") << "1M8GDM9AXKP042799"
                                         << "EXTERIOR"
                                         << "waiting" << false;
        QTest::newRow("another view") << "1M8GDM9AXKP042788"
                                      << "INTERIOR"
                                      << "waiting" << false;
        QTest::newRow("this vehicle's exterior, restored while it sent") << "1M8GDM9AXKP042788"
                                                                         << "EXTERIOR"
                                                                         << "uploading" << true;
        QTest::newRow("this vehicle's exterior, its request on its way") << "1M8GDM9AXKP042788"
                                                                         << "EXTERIOR"
                                                                         << "sending" << true;
        QTest::newRow("this vehicle's exterior, its request on its way, its revision refused")
            << "1M8GDM9AXKP042788"
            << "EXTERIOR"
            << "refused" << true;
    }

    void supersede_takes_only_the_same_vehicle_and_view()
    {
        QFETCH(QString, vin);
        QFETCH(QString, view);
        QFETCH(QString, state);
        QFETCH(bool, superseded);
        sim::media_service service;
        studio s;
        QVERIFY(serve_dealer(service, s));
        const QString shot_vin = QStringLiteral("1M8GDM9AXKP042788");
        MainWindow& w = s.open({}, media_profile, QStringLiteral("D-1042"), shot_vin);
        ov::upload_provider* provider = w.upload_provider();
        provider->disable();
        const QString html = s.path(path_type::html_360) + "/korvelle";
        QVERIFY(add_files(html, { "page0.html" }));
        const QString group = QStringLiteral("{first-finalisation}");
        QVERIFY(w.database().add_auto_clean_group(group, s.path(path_type::project_root), 1));
        auto earlier = std::make_shared<tarsken_media_service_package>(vin, view, 1);
        QVERIFY(earlier->add_dir(html, true, QString()));
        // The kind is what the finalisation queued it as; its place is the vehicle and view.
        earlier->set_userdata({ { "kind", QStringLiteral("EXTERIOR") } });
        earlier->set_auto_clean_uuid(group);
        QVERIFY(provider->enqueue_package(earlier));
        if (state == "uploading") {
            earlier->change_state(ov::upload_package_state::uploading);
            QCoreApplication::processEvents();
        } else if (state == "sending" || state == "refused") {
            // The service has issued revisions up to 3 of the view meanwhile: it answers the
            // package's revision 1 with a refusal that names 4.
            if (state == "refused")
                service.set_revision(vin, view, 3);
            // Its request for the upload addresses waits for its answer.
            service.set_holding(true);
            provider->enable();
            QTRY_VERIFY_WITH_TIMEOUT(service.requests_to("360").size() == 1, wait_ms);
            provider->disable();
        }

        // The second shot's web spin, of the same name.
        QVERIFY(add_files(s.path(path_type::temp_html_360) + "/korvelle", { "page0.html" }));
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        access::set_current_shot_type(w, shot_type::shot_360);
        access::run_finalize(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        const auto& all = provider->get_packages();
        const auto held
            = [&all, &earlier] { return std::find(all.begin(), all.end(), earlier) != all.end(); };
        int exterior = 0;
        for (const auto& package : all) {
            const auto* media = qobject_cast<const tarsken_media_service_package*>(package.get());
            exterior += package != earlier && media && media->get_vin() == shot_vin
                && media->get_view_type() == "EXTERIOR";
        }
        QCOMPARE(exterior, 1);
        if (state == "sending" || state == "refused") {
            // Marked, in its state file too, and left to end what is on its way.
            QVERIFY(held());
            QVERIFY(earlier->get_userdata().value("superseded").toBool());
            QCOMPARE(w.database().get_auto_clean_packages_remaining(group), 1);
            // Its answer comes: no file of it is sent after, and it leaves.
            service.set_holding(false);
            QTRY_VERIFY_WITH_TIMEOUT(!held() || !service.requests_to("upload").isEmpty(), wait_ms);
            QCOMPARE(service.requests_to("upload").size(), 0);
            QCOMPARE(earlier->get_state(), ov::upload_package_state::paused);
        }
        if (state == "refused") {
            // Refused, and not asked again with the revision the service named.
            const QList<sim::media_service::request_record> requests = service.requests_to("360");
            QCOMPARE(requests.last().status, 409);
            for (const sim::media_service::request_record& request : requests)
                QCOMPARE(request.json().value("revision").toInt(), 1);
            QCOMPARE(service.revision(vin, view), 3);
        }
        QCOMPARE(held(), !superseded);
        QCOMPARE(w.database().get_auto_clean_packages_remaining(group), superseded ? 0 : 1);
    }

    // The product is finalised again while a package of its first finalisation (its details,
    // which this shot has none of) waits in the queue, and the end of this shot cannot be
    // completed: its Originals turned read-only half way. The earlier package waits, as it would
    // send a mix of both shots. Once the folder takes files again the next Finalize completes the
    // end in the same run, and the earlier package, which nothing of this shot replaces, is sent
    // then: it does not wait for the next start of the program.
    void an_earlier_package_waits_only_until_the_interrupted_end_is_completed()
    {
        studio s;
        s.set(settings_keys::exif_write_user_comment, false);
        s.set(settings_keys::postprocessing_method, 1);
        configure_s3(s, s3rver.endpoint(), "shots");
        enable_packet(s, "originals", "%p/%i/originals");
        enable_packet(s, "details", "%p/%i/details");
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, s3_profile, "P", "V");
        access::fill_name_panel(w, "P", "V");
        ov::upload_provider* provider = w.upload_provider();
        provider->disable();

        // What the first finalisation of V left: its details, and their package, not sent yet.
        QVERIFY(add_pictures(s.path(path_type::details), 2, 1, "first_%1.jpg"));
        const QString group = QStringLiteral("{first-finalisation}");
        QVERIFY(w.database().add_auto_clean_group(group, s.path(path_type::project_root), 1));
        auto earlier = std::make_shared<ov::amazon_s3_upload_package>(
            QStringLiteral("P/V/details/"), QStringLiteral("Details for P/V, first"));
        QVERIFY(earlier->add_dir(s.path(path_type::details), false, QString()));
        earlier->set_userdata({ { "kind", QStringLiteral("details") } });
        earlier->set_auto_clean_uuid(group);
        QVERIFY(provider->enqueue_package(earlier));

        // The second shot: Originals turns read-only after two of its four pictures.
        auto turning = std::make_shared<end_of_shot_test::read_only_folders>();
        turning->turn_read_only_after(s.path(path_type::originals), 2);
        w.copier().set_file_operations(turning);
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 4));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize(w);
        QVERIFY2(boxes.titles().contains("Moving some files failed"),
            qPrintable(boxes.shown.join('\n')));

        // Finalize again while the folder is still read-only: the end is not completed, and the
        // earlier package is held back.
        boxes.shown.clear();
        press_finalize(w);
        const QStringList held = boxes.shown.filter("Interrupted finalisation not completed|");
        QCOMPARE(held.size(), 1);
        QVERIFY2(held.first().contains("Until then, 1 upload package(s) of an earlier "
                                       "finalisation of P / V wait in the upload queue."),
            qPrintable(held.first()));
        QVERIFY(provider->is_held(earlier.get()));
        provider->enable();

        // The folder takes files again: the next Finalize completes the end, and the earlier
        // package goes with this shot's own.
        w.copier().set_file_operations(std::make_shared<file_operations>());
        boxes.shown.clear();
        press_finalize(w);
        QVERIFY2(boxes.titles().contains("Interrupted finalisation completed"),
            qPrintable(boxes.shown.join('\n')));
        QVERIFY(!QFileInfo::exists(s.workspace + "/.finalisation-journal"));
        const auto& all = provider->get_packages();
        QVERIFY(std::find(all.begin(), all.end(), earlier) != all.end());
        QVERIFY(!provider->is_held(earlier.get()));
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 2), wait_ms);
        QString error;
        const QStringList keys = s3_test::list_bucket(s3rver.endpoint(), "shots", &error).keys();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(keys.filter(QRegularExpression("^P/V/details/")),
            QStringList({ "P/V/details/first_0001.jpg", "P/V/details/first_0002.jpg" }));
        QCOMPARE(keys.filter(QRegularExpression("^P/V/originals/")).size(), 4);
    }

    // The disk takes the shot's pictures but not their tagged copies: Finalize files them without
    // their metadata, and their package is sent so. Once the disk takes them, the start of the
    // next shot in the same run writes the metadata and queues the pictures again in a package of
    // their own. That package is of the same finalisation as the one that was sent: the supersede,
    // which takes out the packages of other finalisations, leaves it, and the bucket gets the
    // pictures with their metadata.
    void pictures_tagged_after_their_package_was_sent_are_sent_again()
    {
        studio s;
        s.set(settings_keys::exif_write_user_comment, true);
        s.set(settings_keys::postprocessing_method, 1);
        s.set(settings_keys::photos_in_manual_mode, 1);
        configure_s3(s, s3rver.endpoint(), "shots");
        enable_packet(s, "originals", "%p/%i/originals");
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, s3_profile, "P", "T");
        access::fill_name_panel(w, "P", "T");
        ov::upload_provider* provider = w.upload_provider();
        const QString originals = s.path(path_type::originals);
        auto full = std::make_shared<end_of_shot_test::read_only_folders>();
        full->refuse_replacing_in(originals, ENOSPC);
        w.copier().set_file_operations(full);
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 3));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize(w);
        QVERIFY2(boxes.titles().contains("Metadata missing"), qPrintable(boxes.shown.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 1), wait_ms);
        const QStringList pictures = QDir(originals).entryList(QDir::Files, QDir::Name);
        QCOMPARE(pictures.size(), 3);
        for (const QString& name : pictures)
            QCOMPARE(exif_tag(originals + "/" + name, "UserComment"), QString());

        w.copier().set_file_operations(std::make_shared<file_operations>());
        boxes.shown.clear();
        access::fill_name_panel(w, "P", "U");
        QVERIFY(access::button_manual_shot(w)->isEnabled());
        access::button_manual_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QCOMPARE(access::current_shot_type(w), shot_type::manual);
        access::button_cancel(w)->click();
        QTRY_VERIFY_WITH_TIMEOUT(provider->get_pending().empty(), wait_ms);
        QCOMPARE(int(provider->get_packages().size()), 2);
        QVERIFY(all_done(*provider, 2));
        QString error;
        const QMap<QString, s3_test::object_info> objects
            = s3_test::list_bucket(s3rver.endpoint(), "shots", &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString& name : pictures) {
            const QString path = originals + "/" + name;
            QCOMPARE(exif_tag(path, "UserComment"), QStringLiteral("P T"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(objects.value("P/T/originals/" + name).etag,
                QString::fromLatin1(
                    QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
        }
    }

    // Finalize files and uploads a shot only under a project and a product id, those the
    // workspace holds: the pictures an unfinished run left in the temporary folders are not
    // moved into the project's folder (or the workspace's) while a name is missing.
    void finalize_needs_the_shots_names_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("product");
        QTest::newRow("no product id") << "Spring"
                                       << "";
        QTest::newRow("no project") << ""
                                    << "B-17";
        QTest::newRow("neither") << ""
                                 << "";
    }

    void finalize_needs_the_shots_names()
    {
        QFETCH(QString, project);
        QFETCH(QString, product);
        studio s;
        configure_s3(s, "http://127.0.0.1:9", "none");
        enable_packet(s, "originals", "%p/%i");
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, s3_profile, project, product);
        w.upload_provider()->disable();
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 4));
        const QStringList before = files_below(s.workspace);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { "Please fill in all required fields|\"Project\" and \"Product ID\" "
                          "mustn't be empty.\nAlso make sure you have a workspace directory "
                          "set." });
        QCOMPARE(files_below(s.workspace), before);
        QVERIFY(w.upload_provider()->get_packages().empty());
        QCOMPARE(clean_up_groups(w), QStringList());
    }

    // The end of a shot begun without a product id by an earlier version, cut short after its
    // pictures were moved, is completed at the next start: its files stay where they went, but
    // nothing is sent under the project's prefix and no clean-up group names the project's
    // folder with its products in it.
    void a_shot_without_a_product_id_is_not_queued()
    {
        studio s;
        configure_s3(s, "http://127.0.0.1:9", "none");
        enable_packet(s, "originals", "%p/%i");
        s.set(settings_keys::photos_in_manual_mode, 1);
        MainWindow& w = s.open(
            { { "enable_detail_shot", false } }, s3_profile, QStringLiteral("Spring"), QString());
        w.upload_provider()->disable();
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        // The pictures moved and the journal left before the queueing, as a kill leaves them.
        QVERIFY(w.copier().finalize(&w));
        const QString journal = s.workspace + "/.finalisation-journal";
        QVERIFY(QFileInfo::exists(journal));
        QCOMPARE(files_below(s.workspace + "/Spring/Originals").size(), 2);

        access::fill_name_panel(w, "Spring", "B-17");
        box_log boxes;
        caught_log log;
        QVERIFY(access::button_manual_shot(w)->isEnabled());
        access::button_manual_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Interrupted finalisation completed" });
        QCOMPARE(access::current_shot_type(w), shot_type::manual);
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(w.upload_provider()->get_packages().empty());
        QCOMPARE(clean_up_groups(w), QStringList());
        QVERIFY2(log.lines().contains("MainWindow: the shot 'Spring/' lacks its project or product "
                                      "id; its results are not queued for upload"),
            qPrintable(log.lines().join('\n')));
        access::button_cancel(w)->click();
    }

    // The car studio with the media service. A manual shot of a dealer's vehicle is cancelled
    // (the VIN field emptied) and the next start is refused for the missing VIN; Finalize, its
    // questions answered Yes, files the shot under the dealer and VIN it was taken with and sends
    // it as that VIN, its clean-up group naming the vehicle's folder. At the next start the
    // clean-up of old uploads removes the folder of an old group of another vehicle, but keeps
    // the dealer's folder, with every vehicle in it, that an old group names (as an earlier
    // version recorded a shot without a VIN), and says why.
    void a_cancelled_shot_keeps_its_vehicle_and_no_group_takes_the_dealer()
    {
        sim::media_service service;
        studio s;
        QVERIFY(serve_dealer(service, s));
        s.set(settings_keys::postprocessing_method, 1);
        s.set(settings_keys::postprocessing_method_detail, 1);
        s.set(settings_keys::photos_in_manual_mode, 2);
        s.set(settings_keys::exif_write_user_comment, false);
        const QString dealer = QStringLiteral("D-1042");
        const QString vin = QStringLiteral("1M8GDM9AXKP042788");
        MainWindow& w = s.open({}, media_profile, QString(), QString());
        file_copier& copier = w.copier();
        ov::upload_provider* provider = w.upload_provider();
        QVERIFY(provider);
        access::fill_name_panel(w, dealer, vin);
        const QString dealer_folder = s.workspace + "/" + dealer;
        const QString vehicle_folder = s.path(path_type::project_root);

        box_log boxes;
        QVERIFY(access::button_manual_shot(w)->isEnabled());
        access::button_manual_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::manual);
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        // The web spin's export, as the exporter leaves it.
        const QString html = s.path(path_type::temp_html_360) + "/korvelle";
        QVERIFY(add_files(html, { "index.html" }));
        QVERIFY(add_pictures(html + "/images", 2));
        QTRY_COMPARE_WITH_TIMEOUT(copier.get_camera_count(), 2, wait_ms);
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(access::edit_product_id(w)->text().isEmpty());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.join("; ")));

        access::button_manual_shot(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { "Please fill in all required fields|\"Dealer ID\" and \"VIN\" mustn't "
                          "be empty.\nAlso make sure you have a workspace directory set." });
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize_until_filed(w, boxes);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(boxes.titles().contains("Finalize?"));
        QCOMPARE(
            QDir(dealer_folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList { vin });
        QCOMPARE(files_below(s.path(path_type::originals)).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 1), wait_ms);
        for (const auto& package : provider->get_packages()) {
            const auto* media = qobject_cast<const tarsken_media_service_package*>(package.get());
            QVERIFY(media);
            QCOMPARE(media->get_vin(), vin);
        }
        QCOMPARE(service.objects().keys().filter(vin + "/EXTERIOR/1/").size(), 3);
        QCOMPARE(clean_up_groups(w), QStringList { vehicle_folder });

        // Old groups: one of another vehicle's folder, one of the dealer's folder.
        const QString other_vehicle = dealer_folder + "/WAUZZZ8K9BA000001";
        QVERIFY(add_pictures(other_vehicle + "/Originals", 1));
        add_completed_group(w, other_vehicle, "999");
        add_completed_group(w, dealer_folder, "1000");
        s.set(settings_keys::upload_remove_old, true);
        s.set(settings_keys::upload_remove_old_after, 10080);

        access::fill_name_panel(w, dealer, vin);
        boxes.shown.clear();
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == "Shot already exists" ? int(QMessageBox::No)
                                                              : int(QMessageBox::Yes);
        };
        caught_log log;
        access::button_manual_shot(w)->click();
        QCOMPARE(boxes.titles(), (QStringList { "Clean up old uploads?", "Shot already exists" }));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!QFileInfo::exists(other_vehicle));
        QCOMPARE(
            QDir(dealer_folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList { vin });
        QCOMPARE(files_below(s.path(path_type::originals)).size(), 2);
        QCOMPARE(clean_up_groups(w), (QStringList { dealer_folder, vehicle_folder }));
        QVERIFY2(log.lines().contains(
                     QString("Keeping '%1': it is not the folder of one product (a project and a "
                             "product id inside the workspace '%2') and may hold the folders of "
                             "other products")
                         .arg(dealer_folder, s.workspace)),
            qPrintable(log.lines().join('\n')));
    }

    // The clean-up of old uploads removes a folder only inside the workspace, when no queued
    // package sends from it and no later shot of the product still uploads.
    void clean_up_guard()
    {
        studio s;
        MainWindow& w = s.open({}, s3_profile);
        w.upload_provider()->disable();
        const QString folder = s.path(path_type::project_root);
        QVERIFY(add_pictures(folder + "Originals", 2));
        const QString outside = s.dir.filePath("elsewhere/P/V");
        QVERIFY(add_pictures(outside, 1));
        const QString link = s.workspace + "/Linked";
        QVERIFY(QFile::link(s.dir.filePath("elsewhere"), link));

        QVERIFY(access::auto_clean_folder_removable(w, folder));
        QVERIFY(!access::auto_clean_folder_removable(w, outside));
        QVERIFY(!access::auto_clean_folder_removable(w, link + "/P/V"));
        QVERIFY(!access::auto_clean_folder_removable(w, s.workspace));
        QVERIFY(!access::auto_clean_folder_removable(w, s.workspace + "/../elsewhere/P/V"));
        // A folder above a product's own: the project's, with the product's folder in it, and
        // one beside the projects; also when named through a link inside the workspace.
        QVERIFY(!access::auto_clean_folder_removable(w, s.workspace + "/Spring"));
        QVERIFY(!access::auto_clean_folder_removable(w, s.workspace + "/Spring/B-17/.."));
        QVERIFY(QDir().mkpath(s.workspace + "/Cleanup"));
        QVERIFY(!access::auto_clean_folder_removable(w, s.workspace + "/Cleanup"));
        QVERIFY(QDir().mkpath(s.workspace + "/Other"));
        QVERIFY(QFile::link(s.workspace + "/Spring", s.workspace + "/Other/Named"));
        QVERIFY(!access::auto_clean_folder_removable(w, s.workspace + "/Other/Named"));

        // A later shot of the same product is still uploading.
        const QString later = w.database().add_auto_clean_path(folder, 1);
        QVERIFY(!access::auto_clean_folder_removable(w, folder));
        w.database().set_auto_clean_packages_remaining(later, 0);
        QVERIFY(access::auto_clean_folder_removable(w, folder));

        // A queued package sends from it.
        auto package = std::make_shared<ov::amazon_s3_upload_package>("P/V/", "originals");
        package->add_dir(folder + "Originals", false, QString());
        QVERIFY(w.upload_provider()->enqueue_package(package));
        QVERIFY(!access::auto_clean_folder_removable(w, folder));
        // The completed group of the earlier shot, as the clean-up finds it.
        w.database().add_auto_clean_path(folder, 0);
        int id = 0;
        for (const auto& entry : w.database().get_auto_clean_entries())
            id = std::max(id, entry.id);
        QVERIFY(!access::remove_auto_clean_folder(w, id, folder));
        QVERIFY(QFileInfo(folder + "Originals").isDir());

        package->change_state(ov::upload_package_state::done);
        QVERIFY(access::remove_auto_clean_folder(w, id, folder));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo(outside).isDir());
    }
};

QTEST_MAIN(tst_shot_finalization)
#include "tst_shot_finalization.moc"
