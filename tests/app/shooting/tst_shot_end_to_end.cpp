// A shot from end to end in the main window, with every peer real or simulated on 127.0.0.1: the
// 360-degree shot started as the shot button starts it, on the simulated vorbelin turntable and
// light controller with the camera double on its trigger output; the masking-tool simulator in
// automatic mode freeing each picture pair and saying so; the automatic web-spin export to the
// exporter simulator; the Finalize button; the project folders with names and metadata (read
// back with the real exiftool); the shot in projects.db; the packages in s3rver.
#include "finalization_test_support.h"
#include "simulated_turntable.h"

#include "hardware/hardware_interface.h"
#include "ov/widgets/combobox.h"
#include "peer_process.h"
#include "s3_test_support.h"
#include "support/event_wait.h"

#include <QtGui/QImageReader>

using namespace shooting_test;

namespace {

// Well within the test function's own limit, so that a step that never comes is named.
const int shot_wait_ms = test_support::event_wait_ms();

// The ActionDone notices a companion tool sent, by the name they carry.
QStringList notices(const sim::record_file& record)
{
    QStringList names;
    for (const QVariantMap& line : record.requests_out()) {
        if (line.value("command").toString() == "ActionDone")
            names << line.value("args").toMap().value("Name").toString();
    }
    return names;
}

} // namespace

class tst_shot_end_to_end : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    peer_process s3rver;
    simulated_turntable turntable;

    // Four positions, the masking tool freeing each pair in its automatic mode, the web spin
    // started by itself, uploads to s3rver's bucket "shots".
    void prepare(studio& s)
    {
        // The store was cleared, the loopback broadcast address with it.
        turntable.keep_discovery_on_loopback();
        s.set(settings_keys::positions_per_360_deg, 4);
        s.set(settings_keys::pause_after_trigger, 10);
        s.set(settings_keys::focus_duration, 20);
        s.set(settings_keys::trigger_duration, 50);
        s.set(settings_keys::turntable_speed, 100u);
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 1);
        s.set(settings_keys::korvelle_vertical_layers, 1);
        s.set(settings_keys::start_in_automatic_mode, true);
        s.set(settings_keys::run_kv_automatically, true);
        s.tools.set_options("--pairs");
        configure_s3(s, s3rver.endpoint(), "shots");
    }

    // The S3 studio on the simulated turntable, without lights, its camera double writing into
    // the shot's camera folder.
    MainWindow& open_without_lights(studio& s)
    {
        QJsonObject profile = s3_profile;
        profile["drivers"]
            = QJsonObject { { "turntable", "vorbelin" }, { "light_controller", "" } };
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, profile);
        if (!w.upload_provider())
            qFatal("the S3 studio has no upload provider");
        if (!turntable.attach_camera(s.path(path_type::temp_camera), 64, 48))
            qFatal("the camera double does not listen");
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_shot_end_to_end"));
        tessaline_init_resources();
        QVERIFY(turntable.start());
        QVERIFY2(s3rver.start_s3rver(scratch.filePath("s3rver"), { "shots" }),
            qPrintable(s3rver.error()));
    }

    void cleanup() { turntable.detach_camera(); }

    // Four positions, a picture and its mask at each (light scenes 0 and 1), from the shot button
    // to the bucket.
    void a_360_shot_from_the_turntable_to_the_bucket()
    {
        studio s;
        prepare(s);
        s.set(settings_keys::exif_write_user_comment, true);
        s.set(settings_keys::exif_copyright, "Studio C");
        enable_packet(s, "originals", "/%p/%i");
        enable_packet(s, "extracted_originals", "%p/%i/%l/cut");
        enable_packet(s, "korvelle", "%p/spin/%i");
        QJsonObject profile = s3_profile;
        profile["drivers"]
            = QJsonObject { { "turntable", "vorbelin" }, { "light_controller", "vorbelin" } };
        MainWindow& w = s.open({ { "enable_detail_shot", false } }, profile);
        file_copier& copier = w.copier();
        ov::upload_provider* provider = w.upload_provider();
        QVERIFY(provider);
        QVERIFY(w.hardware()->turntable);
        QVERIFY(w.hardware()->light_controller);
        QVERIFY(turntable.attach_camera(s.path(path_type::temp_camera), 64, 48));

        // The operator's names, as typed into the name panel.
        access::fill_name_panel(w, "Spring", "B-17");
        access::combo_label(w)->setEditText("Side");
        QTRY_VERIFY_WITH_TIMEOUT(w.hardware()->turntable->is_connected(), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(w.hardware()->light_controller->is_connected(), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!w.hardware()->turntable->has_commands_pending(), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(
            !w.hardware()->light_controller->has_commands_pending(), shot_wait_ms);
        // The masking tool, started with the settings, is in automatic mode before the shot.
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QTRY_VERIFY_WITH_TIMEOUT(automatic_mode_answered(dolmarin), wait_ms);

        box_log boxes;
        QSignalSpy reached(&copier, &file_copier::camera_file_count_reached);
        QSignalSpy exported(&copier, &file_copier::korvelle_done);
        turntable.box.clear_records();
        const int shots_before = turntable.box.turntable().camera_shots();
        access::start_regular_shot(w, shot_type::shot_360);
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QTRY_COMPARE_WITH_TIMEOUT(copier.get_camera_count_target(), 8, wait_ms);

        // The turntable turns and the box fires the camera twice per position; the eight
        // pictures reach the count, the tool frees every pair, the part is complete and the web
        // spin starts by itself, once.
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(w), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), shot_wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, shot_wait_ms);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.join("; ")));
        QCOMPARE(turntable.box.turntable().camera_shots() - shots_before, 8);
        QList<int> targets = turntable.move_targets();
        // The table may already stand at 0 when the first step asks.
        if (targets.size() == 5 && targets.first() == 0)
            targets.removeFirst();
        QCOMPARE(targets, QList<int>({ 90, 180, 270, 0 }));
        QCOMPARE(copier.count_files_in_dir(path_type::temp_camera, false), 8);
        QCOMPARE(copier.count_files_in_dir(path_type::temp_extracted, false), 4);
        QCOMPARE(notices(dolmarin),
            QStringList({ "ImageSaved", "ImageSaved", "ImageSaved", "ImageSaved" }));
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QVERIFY(access::sequence_events(w).empty());

        // Finalize, answered Yes.
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(boxes.shown.last(),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));

        // The camera's pictures in the project folder, named after the shot, with metadata.
        const QStringList originals = files_below(s.path(path_type::originals));
        QCOMPARE(originals,
            (QStringList { "Spring-B-17_Side_01_B.jpg", "Spring-B-17_Side_01_M.jpg",
                "Spring-B-17_Side_02_B.jpg", "Spring-B-17_Side_02_M.jpg",
                "Spring-B-17_Side_03_B.jpg", "Spring-B-17_Side_03_M.jpg",
                "Spring-B-17_Side_04_B.jpg", "Spring-B-17_Side_04_M.jpg" }));
        for (const QString& name : { originals.first(), originals.last() }) {
            const QString path = s.path(path_type::originals) + "/" + name;
            QCOMPARE(exif_tag(path, "UserComment"), QStringLiteral("Spring B-17 Side"));
            QCOMPARE(exif_tag(path, "Copyright"), QStringLiteral("Studio C"));
            QCOMPARE(QImageReader(path).size(), QSize(64, 48));
        }
        const QStringList extracted = files_below(s.path(path_type::extracted));
        QCOMPARE(extracted.size(), 4);
        const QStringList spin = files_below(s.path(path_type::html_360));
        QVERIFY2(spin.filter("index.html").size() == 1, qPrintable(spin.join(", ")));
        QCOMPARE(copier.count_files_in_dir(path_type::temp_camera, false), 0);
        QCOMPARE(copier.count_files_in_dir(path_type::temp_extracted, false), 0);

        // projects.db: the names from the panel and the shot.
        QVERIFY(w.database().event_exists("Spring"));
        QVERIFY(w.database().shot_label_exists("Side"));
        QVERIFY(w.database().shot_exists("Spring_B-17_Side"));
        // The watch and the completion start afresh for the next shot.
        QVERIFY(access::current_shot_name(w).isEmpty());
        QCOMPARE(copier.get_camera_count_target(), 0);
        QVERIFY(!access::part_360_complete(w));
        QVERIFY(access::first_shot_since_finalize(w));
        QTRY_VERIFY_WITH_TIMEOUT(commands(dolmarin).contains("DoAction:RefreshNewcomer"), wait_ms);

        // One package per enabled kind, each object under its package's prefix.
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 3), shot_wait_ms);
        QString error;
        const QStringList keys = s3_test::list_bucket(s3rver.endpoint(), "shots", &error).keys();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList expected = prefixed("Spring/B-17/", originals)
            + prefixed("Spring/B-17/Side/cut/", extracted) + prefixed("Spring/spin/B-17/", spin);
        expected.sort();
        QCOMPARE(keys, expected);
        const QList<clean_row> rows = clean_rows(w, s.path(path_type::project_root));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().counter, 0);
        QVERIFY(rows.first().complete);
        // Besides the Finalize question only the busy refusal, which the loop above answers.
        for (const QString& title : boxes.titles())
            QVERIFY2(title == "Finalize?" || title == "Can't finalize shot",
                qPrintable(boxes.shown.join("; ")));
    }

    // A 360-degree shot whose web spin has started by itself is cancelled; the next 360-degree
    // shot ("Clean up and continue") gets its own web spin by itself, and Finalize sends it to
    // the bucket with the shot's pictures.
    void the_web_spin_follows_the_shot_after_a_cancelled_one()
    {
        studio s;
        prepare(s);
        enable_packet(s, "originals", "/%p/%i");
        enable_packet(s, "korvelle", "%p/spin/%i");
        MainWindow& w = open_without_lights(s);
        file_copier& copier = w.copier();
        ov::upload_provider* provider = w.upload_provider();
        access::fill_name_panel(w, "Autumn", "C-3");
        QTRY_VERIFY_WITH_TIMEOUT(w.hardware()->turntable->is_connected(), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!w.hardware()->turntable->has_commands_pending(), shot_wait_ms);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const sim::record_file korvelle = s.tools.record("korvelle");
        QTRY_VERIFY_WITH_TIMEOUT(automatic_mode_answered(dolmarin), wait_ms);

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == "Cleanup needed" ? int(QMessageBox::Yes)
                                                         : int(QMessageBox::Ok);
        };
        QSignalSpy exported(&copier, &file_copier::korvelle_done);
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), shot_wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, shot_wait_ms);
        QVERIFY(access::button_cancel(w)->isEnabled());
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        const int exports_before = commands(korvelle).size();

        // The next shot, after its leftovers are cleaned up: its web spin starts by itself.
        access::fill_name_panel(w, "Autumn", "C-3");
        QTRY_VERIFY_WITH_TIMEOUT(access::button_360_shot(w)->isEnabled(), shot_wait_ms);
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), shot_wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 2, shot_wait_ms);
        QVERIFY(commands(korvelle).size() > exports_before);
        QCOMPARE(copier.count_files_in_dir(path_type::temp_camera, false), 8);
        QVERIFY(copier.count_files_in_dir(path_type::temp_html_360, true) > 0);

        // Finalize: the web spin goes to the bucket with the pictures.
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        for (const QString& title : boxes.titles())
            QVERIFY2(
                title == "Cleanup needed" || title == "Finalize?" || title == "Can't finalize shot",
                qPrintable(boxes.shown.join("; ")));
        const QStringList originals = files_below(s.path(path_type::originals));
        const QStringList spin = files_below(s.path(path_type::html_360));
        QCOMPARE(originals.size(), 8);
        QVERIFY2(spin.filter("index.html").size() == 1, qPrintable(spin.join(", ")));
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 2), shot_wait_ms);
        QString error;
        const QStringList keys = s3_test::list_bucket(s3rver.endpoint(), "shots", &error).keys();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList expected
            = prefixed("Autumn/C-3/", originals) + prefixed("Autumn/spin/C-3/", spin);
        expected.sort();
        QStringList ours = keys.filter(QRegularExpression("^Autumn/"));
        QCOMPARE(ours, expected);
    }

    // A 360-degree shot is cancelled (the product id field is emptied) and the 360 button pressed
    // again is refused for the missing product id; Finalize, its questions answered Yes, files
    // the cancelled shot under the names it was taken with: into the product's folder, its
    // uploads under the product's prefixes, its clean-up group naming the product's folder, and
    // nothing into the project's folder beside its products.
    void a_cancelled_shot_is_finalised_under_its_own_names()
    {
        studio s;
        prepare(s);
        enable_packet(s, "originals", "/%p/%i");
        enable_packet(s, "extracted_originals", "%p/%i/cut");
        enable_packet(s, "korvelle", "%p/%i/spin");
        MainWindow& w = open_without_lights(s);
        file_copier& copier = w.copier();
        ov::upload_provider* provider = w.upload_provider();
        access::fill_name_panel(w, "Harbour", "WX-81");
        const QString product_folder = s.path(path_type::project_root);
        const QString project_folder = s.workspace + "/Harbour";
        QTRY_VERIFY_WITH_TIMEOUT(w.hardware()->turntable->is_connected(), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!w.hardware()->turntable->has_commands_pending(), shot_wait_ms);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QTRY_VERIFY_WITH_TIMEOUT(automatic_mode_answered(dolmarin), wait_ms);

        box_log boxes;
        QSignalSpy exported(&copier, &file_copier::korvelle_done);
        QTRY_VERIFY_WITH_TIMEOUT(access::button_360_shot(w)->isEnabled(), shot_wait_ms);
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), shot_wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 1, shot_wait_ms);
        QVERIFY(access::button_cancel(w)->isEnabled());
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(access::edit_product_id(w)->text().isEmpty());
        QCOMPARE(copier.count_files_in_dir(path_type::temp_camera, false), 8);

        // The start without a product id is refused.
        QTRY_VERIFY_WITH_TIMEOUT(access::button_360_shot(w)->isEnabled(), shot_wait_ms);
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Please fill in all required fields" });
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        // Finalize, every question answered Yes ("Finalize anyway" for the part the cancel left
        // incomplete), pressed again while the tool's idle answer comes late.
        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const QDeadlineTimer finalizing(shot_wait_ms);
        while (copier.count_files_in_dir(path_type::temp_camera, false) > 0
            && !finalizing.hasExpired()) {
            access::button_finalize(w)->click();
            QCoreApplication::processEvents();
            for (const QString& title : boxes.titles())
                QVERIFY2(title == "Finalize?" || title == "Can't finalize shot",
                    qPrintable(boxes.shown.join("; ")));
        }
        QCOMPARE(copier.count_files_in_dir(path_type::temp_camera, false), 0);

        // The pictures, their masks and the web spin are in the product's folder; the project's
        // folder holds nothing but the product's.
        QCOMPARE(
            QDir(project_folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            QStringList { "WX-81" });
        const QStringList originals = files_below(s.path(path_type::originals));
        QCOMPARE(originals.size(), 8);
        for (const QString& name : originals)
            QVERIFY2(name.startsWith("Harbour-WX-81_"), qPrintable(name));
        const QStringList extracted = files_below(s.path(path_type::extracted));
        QCOMPARE(extracted.size(), 4);
        const QStringList spin = files_below(s.path(path_type::html_360));
        QVERIFY2(spin.filter("index.html").size() == 1, qPrintable(spin.join(", ")));

        // In the bucket only under the product's prefixes.
        QTRY_VERIFY_WITH_TIMEOUT(all_done(*provider, 3), shot_wait_ms);
        QString error;
        const QStringList keys = s3_test::list_bucket(s3rver.endpoint(), "shots", &error).keys();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList expected = prefixed("Harbour/WX-81/", originals)
            + prefixed("Harbour/WX-81/cut/", extracted) + prefixed("Harbour/WX-81/spin/", spin);
        expected.sort();
        QCOMPARE(keys.filter(QRegularExpression("^Harbour/")), expected);

        // One clean-up group, naming the product's folder.
        QStringList groups;
        QSqlQuery query
            = w.database().handle().run_sql(false, "select path from upload_autoclean;");
        while (query.next())
            groups << query.value(0).toString();
        QCOMPARE(groups, QStringList { product_folder });
    }
};

QTEST_MAIN(tst_shot_end_to_end)
#include "tst_shot_end_to_end.moc"
