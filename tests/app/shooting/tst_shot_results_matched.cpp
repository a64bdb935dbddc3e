// Each result of the masking program belongs to its own picture, and what a closed connection did
// not deliver is sent again: through the window's buttons, with the simulated turntable, its
// camera double and the companion-tool simulator on 127.0.0.1. A result missing in the middle, a
// file that is no result, a result written broken, results the export folder cannot take, a
// camera that misses a trigger while the automatic mode waits, and connections that close as a
// command arrives: the shot is filed whole and in order, each pair freed once, and the boxes name
// what they should.
#include "masked_shot_fixture.h"

#include "support/small_disk.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <algorithm>
#include <csignal>

using namespace shooting_test;

namespace {

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The requests the program received after the `nth` (from 1) line of the record with the
// event, as "Command:Name", its busy questions left out.
QStringList requests_after(const sim::record_file& record, const QString& event, int nth)
{
    QStringList names;
    int seen = 0;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() == event)
            ++seen;
        else if (seen >= nth && line.value(QStringLiteral("dir")).toString() == QLatin1String("in")
            && line.value(QStringLiteral("kind")).toString() == QLatin1String("request")) {
            const QString name = tool_test::names_of({ tool_test::request_of(line) }).constFirst();
            if (name != QLatin1String("Query"))
                names << name;
        }
    }
    return names;
}

// Finalize's offer once the camera has missed one trigger of the shot.
const QString missed_one_offer = QStringLiteral(
    "Finalize?|The camera did not deliver 1 of this shot's pictures: it missed a trigger.\nThe "
    "pictures after a missed one may be paired with the wrong position. File the pictures that "
    "came, or cancel the shot and shoot it again.");

} // namespace

class tst_shot_results_matched : public QObject, masked_shot_fixture {
    Q_OBJECT

    // Four positions, one layer, pairs masked by Dolmarin in its automatic mode with the
    // simulator's `options`, no detail shots; the program's start-up answered.
    MainWindow& open_masked(studio& s, const QString& options)
    {
        return open_with_masking_tool(s, true, options, { { "enable_detail_shot", false } });
    }

    // The shot's four pairs are freed, each result written once by the program, and the shot is
    // filed with each result at its own picture's position.
    static void freed_once_and_filed_in_order(MainWindow& w, studio& s, box_log& boxes)
    {
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4 && part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<QString, int> written = results_written(dolmarin);
        QCOMPARE(written.size(), 4);
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
    }

private slots:
    void initTestCase() { init_test_case("tst_shot_results_matched"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // One pair gets no whole result: the program cannot write its result of the second pair
    // (the later pairs are freed), or writes its fourth cut short (a disk that ran full) and
    // reports it saved. The part stays open; Finalize names the pair's picture or its broken
    // result and hands over that pair, and only it; once it is freed every result is filed at
    // its own picture's position, each written once (the broken one twice).
    void a_pair_without_a_whole_result_is_the_one_handed_over_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("handed");
        const QString refused = QStringLiteral(
            "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 1 images are not "
            "freed from their background: ");
        QTest::newRow("a result missing in the middle") << "--skip-result 2"
                                                        << "result_skipped" << 3
                                                        << refused
                + "Dolmarin took them up, but no result of them is in the folder \"TempExtracted\" "
                  "(capt0000003.jpg).\nHand them to Dolmarin again to free them, then try again."
                                                        << "capt0000003.jpg";
        QTest::newRow("a result written broken") << "--truncate-result 4"
                                                 << "result_truncated" << 4
                                                 << refused
                + "the results capt0000007.png are not whole pictures.\nHand them to Dolmarin "
                  "again to free them, then try again."
                                                 << "capt0000007.jpg";
    }

    void a_pair_without_a_whole_result_is_the_one_handed_over()
    {
        QFETCH(QString, options);
        QFETCH(QString, fault);
        QFETCH(int, written);
        QFETCH(QString, told);
        QFETCH(QString, handed);
        studio s;
        MainWindow& w = open_masked(s, options);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return program_done(dolmarin, written); }));
        // Its last pair (a result it skips, or cuts short) is done with too.
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QCOMPARE(dolmarin.count_event(fault), 1);
        QCOMPARE(results_by_picture(extracted).size(), written);
        QVERIFY(!access::part_360_complete(w));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { told });
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        QCOMPARE(handed_photos(dolmarin), QStringList { handed });
        const QMap<QString, QImage> results = results_by_picture(extracted);
        QCOMPARE(results.keys(),
            QStringList({ "capt0000001", "capt0000003", "capt0000005", "capt0000007" }));
        for (auto it = results.begin(); it != results.end(); ++it)
            QVERIFY2(!it.value().isNull(), qPrintable(it.key()));
        const QMap<QString, int> times = results_written(dolmarin);
        for (auto it = times.begin(); it != times.end(); ++it)
            QCOMPARE(
                it.value(), it.key() == QLatin1String("capt0000007.png") && written == 4 ? 2 : 1);

        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
    }

    // A copy of a result lies in the export folder beside the shot's results: it carries no
    // picture's name, so it is no result, counts for nothing and is not filed as a position;
    // Finalize names it. With one pair not freed, that pair is the one handed over.
    void a_file_that_is_no_result_is_not_filed_data()
    {
        QTest::addColumn<bool>("pair_unfreed");
        QTest::newRow("one pair not freed") << true;
        QTest::newRow("every pair freed") << false;
    }

    void a_file_that_is_no_result_is_not_filed()
    {
        QFETCH(bool, pair_unfreed);
        studio s;
        MainWindow& w
            = open_masked(s, pair_unfreed ? QStringLiteral("--skip-result 4") : QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return program_done(dolmarin, pair_unfreed ? 3 : 4); }));
        // Its last pair (a result it skips, or cuts short) is done with too.
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QVERIFY(QFile::copy(extracted + "/capt0000001.png", extracted + "/capt0000001-copy.png"));
        // Read once the camera watch has counted the whole shot, which completes the part when
        // every pair is freed.
        QVERIFY2(wait_for([&] {
            return w.copier().get_camera_count() >= w.copier().get_camera_count_target()
                && (pair_unfreed || part_360_counted(w));
        }),
            qPrintable(part_360_state(w)));
        QCOMPARE(access::part_360_complete(w), !pair_unfreed);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        if (pair_unfreed) {
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown,
                QStringList { QStringLiteral(
                    "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 1 images "
                    "are not freed from their background: Dolmarin took them up, but no result of "
                    "them is in the folder \"TempExtracted\" (capt0000007.jpg).\nHand them to "
                    "Dolmarin again to free them, then try again.") });
            QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
            QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000007.jpg" });
            boxes.shown.clear();
        }
        QMap<QString, QImage> results = results_by_picture(extracted);
        results.remove(QStringLiteral("capt0000001-copy"));
        QCOMPARE(results.size(), 4);

        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(boxes.shown,
            QStringList(
                { QStringLiteral("Finalize?|1 files in the folder \"TempExtracted\" carry the name "
                                 "of no picture of this shot: capt0000001-copy.png.\nThey are not "
                                 "filed with the shot and stay in the folder."),
                    QStringLiteral(
                        "Finalize?|Should the processing of the current shot be finalized?") }));
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
        QCOMPARE(QDir(extracted).entryList(QDir::Files), QStringList { "capt0000001-copy.png" });
    }

    // An earlier product's files are left in the export folder and kept at the next start
    // ("Continue without cleaning up"); the program keeps no names and ends in the shot before
    // any result of it came. The files from before are no results of the shot's pictures: the
    // program's end is told, Finalize starts it, it is handed every pair, and Finalize files its
    // results, naming the files from before, which stay in the folder.
    void files_from_before_the_shot_are_not_its_results()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--numbered-results"));
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(add_pictures(extracted, 4, 1, "B-17_%1.png"));
        const QStringList before = QDir(extracted).entryList(QDir::Files, QDir::Name);
        QList<QByteArray> old_bytes;
        for (const QString& name : before) {
            QFile file(extracted + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            old_bytes << file.readAll();
        }
        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == QLatin1String("Cleanup needed") ? int(QMessageBox::No)
                                                                        : int(QMessageBox::Yes);
        };
        access::fill_name_panel(w, "Autumn", "C-42");
        QVERIFY(a_360_whose_masking_tool_ends(w, s, SIGKILL) >= 0);
        QVERIFY(boxes.titles().contains("Cleanup needed"));
        QVERIFY2(boxes.titles().contains("Dolmarin has ended"), qPrintable(boxes.shown.join("\n")));
        QVERIFY(!access::part_360_complete(w));

        boxes.shown.clear();
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY2(boxes.shown.contains(QStringLiteral(
                     "Finalize?|4 files in the folder \"TempExtracted\" were there before the "
                     "pictures of this shot were taken: B-17_0001.png, B-17_0002.png, "
                     "B-17_0003.png, B-17_0004.png.\nThey are not filed with the shot and stay "
                     "in the folder.")),
            qPrintable(boxes.shown.join("\n")));
        const QString filed = s.path(path_type::extracted);
        const QStringList names = QDir(filed).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 4);
        for (const QString& name : names) {
            QFile file(filed + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!old_bytes.contains(file.readAll()), qPrintable(name));
        }
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QCOMPARE(QDir(extracted).entryList(QDir::Files, QDir::Name), before);
    }

    // A copy of the fourth pair's photo lies in the export folder before the program's result
    // of it: it is no result of the pair. The pair is handed over, and the program's own result
    // is filed at its position; Finalize names the copy as one.
    void a_copy_of_a_camera_picture_is_not_the_pairs_result()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--skip-result 4"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return program_done(dolmarin, 3); }));
        // Its last pair (a result it skips, or cuts short) is done with too.
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QVERIFY(QFile::copy(
            s.path(path_type::temp_camera) + "/capt0000007.jpg", extracted + "/capt0000007.jpg"));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000007.jpg" });
        const QMap<QString, QImage> results = results_by_picture(extracted);
        QCOMPARE(results.size(), 4);

        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(boxes.shown,
            QStringList({ QStringLiteral("Finalize?|1 files in the folder \"TempExtracted\" are "
                                         "copies of camera pictures of this shot, not their "
                                         "results: capt0000007.jpg.\nThey are not filed with the "
                                         "shot and stay in the folder."),
                QStringLiteral("Finalize?|Should the processing of the current shot be "
                               "finalized?") }));
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
    }

    // A disk ran full while the camera wrote: after a restart the camera folder holds a shot
    // whose third picture is empty. It is never handed to the program; Finalize names it and
    // offers to file the rest without its position, which it does once the other pairs are
    // freed, each handed over and written once.
    void an_empty_camera_picture_is_not_handed_over()
    {
        studio s;
        const QString camera = s.workspace + "/TempCamera";
        QVERIFY(add_pictures(camera, 8, 1, "capt000%1.jpg"));
        QVERIFY(QFile(camera + "/capt0000003.jpg").resize(0));
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        const QString left_out = QStringLiteral(
            "Finalize?|1 camera pictures of this shot are empty or cut short: capt0000003.jpg.\n"
            "They cannot be freed from their background and are not handed to Dolmarin.\nThe "
            "shot can be filed without their 1 positions, which stay empty in the project "
            "folders while the pictures stay in the folder \"TempCamera\", or the pictures of "
            "the shot can be cleaned up.");

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList({ "Finalize?", "Can't finalize shot" }));
        QCOMPARE(boxes.shown.first(), left_out);
        QVERIFY2(wait_for([&] { return program_done(dolmarin, 3); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QCOMPARE(handed_photos(dolmarin),
            QStringList({ "capt0000001.jpg", "capt0000005.jpg", "capt0000007.jpg" }));

        // Answered once for the shot: the next press files it without asking again.
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QVERIFY2(!boxes.shown.contains(left_out), qPrintable(boxes.shown.join('\n')));
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));
        QCOMPARE(handed_photos(dolmarin).size(), 3);
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
        QCOMPARE(QDir(s.path(path_type::extracted)).entryList(QDir::Files, QDir::Name).size(), 3);
        const QStringList filed = QDir(s.path(path_type::extracted)).entryList(QDir::Files);
        for (const char* position : { "_01.png", "_03.png", "_04.png" })
            QVERIFY2(
                std::any_of(filed.begin(), filed.end(),
                    [&](const QString& name) { return name.endsWith(QLatin1String(position)); }),
                qPrintable(filed.join(", ")));
        QCOMPARE(image_count(s.path(path_type::originals)), 6);
        QCOMPARE(QDir(camera).entryList(QDir::Files, QDir::Name),
            QStringList({ "capt0000003.jpg", "capt0000004.jpg" }));
    }

    // The same shot, its web spin made automatically: filed without the empty picture's
    // position, the part is complete, its web spin is made of what is filed and filed with it; a
    // press after the filing asks nothing about the filed shot; the next product's shot moves the
    // picture left out to the clean-up folder, says so, and is filed with its own pictures only,
    // each result at its own position.
    void a_shot_filed_without_a_picture_gets_its_web_spin_and_is_asked_no_more()
    {
        studio s;
        const QString camera = s.workspace + "/TempCamera";
        QVERIFY(add_pictures(camera, 8, 1, "capt000%1.jpg"));
        QVERIFY(QFile(camera + "/capt0000003.jpg").resize(0));
        MainWindow& w = open_masked(s, QString());
        s.set(settings_keys::run_kv_automatically, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles().value(0), QStringLiteral("Finalize?"));
        QVERIFY2(wait_for([&] { return program_done(dolmarin, 3); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot yet: all images of this shot are freed "
                "from their background now, and its web spin is being made.\nPlease press "
                "Finalize again once it is done.") });
        QVERIFY(wait_for([&] { return exported.count() == 1; }));
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));
        QCOMPARE(image_count(s.path(path_type::originals)), 6);
        QCOMPARE(image_count(s.path(path_type::extracted)), 3);
        const QStringList spin = files_below(s.path(path_type::html_360));
        QCOMPARE(spin.filter("index.html").size(), 1);
        QCOMPARE(spin.filter(QRegularExpression("/images/img_\\d+")).size(), 3);

        // The filed shot is asked about no more.
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Nothing to finalize|There is nothing to finalize: the last shot was filed "
                "without 2 of its pictures, which stay in the folder \"TempCamera\": "
                "capt0000003.jpg, capt0000004.jpg.\nThe next shot moves them to the folder "
                "\"Cleanup\"; no shot takes their positions.") });
        QCOMPARE(QDir(camera).entryList(QDir::Files, QDir::Name),
            QStringList({ "capt0000003.jpg", "capt0000004.jpg" }));

        s.set(settings_keys::run_kv_automatically, false);
        access::fill_name_panel(w, "Spring", "B-18");
        boxes.shown.clear();
        QVERIFY(take_the_360(w, 8));
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Pictures of no shot|The last shot was filed without 2 of its "
                           "pictures: capt0000003.jpg, capt0000004.jpg.\nThey were moved to the "
                           "folder \"Cleanup\"; no other shot takes their positions."));
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4 && part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 8);
        QString why;
        QVERIFY2(
            filed_in_order(s.workspace + "/Spring/B-18/Extracted from Background", results, &why),
            qPrintable(why));
    }

    // The program saves every result of the fourth pair's photo cut short, into a folder that
    // takes it. Handed over again once, it saves it broken again: it is not handed the pair a
    // third time. Finalize names the picture and files the rest without its position.
    void a_pair_whose_result_comes_back_broken_twice_is_not_handed_over_again()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--truncate-results-of capt0000007.jpg"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return program_done(dolmarin, 4); }));
        // Its last pair (a result it skips, or cuts short) is done with too.
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QCOMPARE(dolmarin.count_event("result_truncated"), 1);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 1 images are "
                "not freed from their background: the results capt0000007.png are not whole "
                "pictures.\nHand them to Dolmarin again to free them, then try again.") });
        QVERIFY(wait_for([&] {
            return dolmarin.count_event("result_truncated") == 2
                && !w.copier().background_removal_tool_busy();
        }));
        QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000007.jpg" });

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.first(),
            QStringLiteral("Finalize?|Dolmarin saved broken results of 1 camera pictures of this "
                           "shot twice: capt0000007.jpg.\nThey cannot be freed from their "
                           "background and are not handed to Dolmarin.\nThe shot can be filed "
                           "without their 1 positions, which stay empty in the project folders "
                           "while the pictures stay in the folder \"TempCamera\", or the pictures "
                           "of the shot can be cleaned up."));
        QVERIFY(!w.copier().background_removal_tool_busy());
        QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000007.jpg" });
        QCOMPARE(dolmarin.count_event("result_truncated"), 2);
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));
        QCOMPARE(image_count(s.path(path_type::extracted)), 3);
        QCOMPARE(image_count(s.path(path_type::originals)), 6);
        QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000007.jpg" });
    }

    // The export folder cannot take the program's results (read-only, or its disk full): the box
    // says so with the system's words, not that the program took the pictures as seen. Handed
    // over again once the folder takes them, the pairs are freed and filed.
    void results_that_cannot_be_written_are_told_with_the_systems_words_data()
    {
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<QString>("words");
        QTest::newRow("read-only") << true << "Read-only file system";
        QTest::newRow("disk full") << false << "No space left on device";
    }

    void results_that_cannot_be_written_are_told_with_the_systems_words()
    {
        QFETCH(bool, read_only);
        QFETCH(QString, words);
        studio s;
        test_support::small_disk disk(s.workspace + "/TempExtracted", 256 * 1024);
        if (!disk.mounted())
            QSKIP("this machine lets no test mount a small disk");
        QVERIFY(read_only ? disk.set_read_only(true) : disk.fill());
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(take_the_360(w));
        // Each pair taken up and its result refused.
        QVERIFY(wait_for([&] {
            return dolmarin.count_event("newcomer") == 8
                && !w.copier().background_removal_tool_busy();
        }));
        QVERIFY(!access::part_360_complete(w));

        box_log boxes;
        const QString told = QStringLiteral(
            "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 4 images are not "
            "freed from their background: their results cannot be written into the folder "
            "\"TempExtracted\" (%1).\nMake room on its disk or make the folder writable, then "
            "hand them to Dolmarin again.")
                                 .arg(words);
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { told });
        QCOMPARE(handed_photos(dolmarin), QStringList());

        // The operator makes the folder writable while the box is open, and hands them over.
        boxes.shown.clear();
        boxes.answer = [&disk, read_only](ov::message_box&) {
            if (read_only)
                disk.set_read_only(false);
            else
                disk.free_space();
            return int(QMessageBox::Yes);
        };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { told });
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin),
            QStringList(
                { "capt0000001.jpg", "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        const QMap<QString, QImage> results = results_by_picture(s.path(path_type::temp_extracted));
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
    }

    // The masking program ends in the turntable steps and is started again while the pictures
    // come (by Finalize's "Start", or by the switch); its automatic mode waits until the shot's
    // pictures are in. The camera misses one trigger, so the target is never reached: the mode
    // goes out once no picture has come for the bound after the sequence's end, the pairs that
    // came are freed, and Finalize names the picture the camera did not deliver and offers to
    // file what came; a Cancel there changes nothing.
    void a_held_automatic_mode_goes_out_when_the_camera_misses_a_trigger_data()
    {
        QTest::addColumn<bool>("by_finalize");
        QTest::newRow("started by Finalize") << true;
        QTest::newRow("started by the switch") << false;
    }

    void a_held_automatic_mode_goes_out_when_the_camera_misses_a_trigger()
    {
        QFETCH(bool, by_finalize);
        studio s;
        MainWindow& w = open_masked(s, QString());
        // A missed picture is told two seconds after the last trigger, not ten.
        w.copier().set_missed_picture_bound(2000);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        // The fifth picture of the shot is not taken.
        turntable.camera->miss_pulse(5);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const int shots = turntable.box.turntable().camera_shots();
        const QString started = started_again_while_pictures_come(w, s, boxes, by_finalize);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        QVERIFY(finish_the_360(w, shots));
        QCOMPARE(turntable.camera->pulses_missed(), 1);
        QCOMPARE(image_count(camera), 7);
        // The three pairs that came are freed; the seventh picture waits for its mask.
        QVERIFY2(wait_for([&] { return image_count(extracted) == 3; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(tool_test::names_of(tool_test::requests_since_start(dolmarin))
                    .contains(QStringLiteral("DoAction:EnableAutoMode")));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QCOMPARE(w.copier().camera_missed_pictures(), 1);

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { missed_one_offer });
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(camera), 7);

        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown.value(0), missed_one_offer);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 7);
        QCOMPARE(image_count(s.path(path_type::extracted)), 3);
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
    }

    // The masking program is in its automatic mode from the start, and the camera misses the
    // fifth trigger: the program pairs what comes in order and holds the last picture as the
    // photo of a pair whose mask never comes, answering "busy" for good. Finalize offers to file
    // what came once the pairs that came are freed, whatever the program answers; the end of
    // that shot, filed or cancelled, leaves the program nothing to pair with the next shot's
    // pictures, and the next shot is filed whole, each result at its own position. With the
    // web spin made automatically, the shot filed with what came gets one of its filed positions.
    void a_missed_trigger_with_the_mode_on_from_the_start_data()
    {
        QTest::addColumn<bool>("file_it");
        QTest::addColumn<bool>("web_spin");
        QTest::newRow("finalize anyway") << true << false;
        QTest::newRow("finalize anyway, web spin") << true << true;
        QTest::newRow("cancel the shot") << false << false;
    }

    void a_missed_trigger_with_the_mode_on_from_the_start()
    {
        QFETCH(bool, file_it);
        QFETCH(bool, web_spin);
        studio s;
        MainWindow& w = open_masked(s, QString());
        s.set(settings_keys::run_kv_automatically, web_spin);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        w.copier().set_missed_picture_bound(2000);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        turntable.camera->miss_pulse(5);
        QVERIFY(take_the_360(w, 8));
        QCOMPARE(turntable.camera->pulses_missed(), 1);
        QVERIFY(wait_for([&] { return image_count(extracted) == 3; }));
        QVERIFY(wait_for([&] { return w.copier().camera_missed_pictures() == 1; }));
        QCOMPARE(image_count(camera), 7);
        // The lone picture keeps it busy.
        QVERIFY(w.copier().background_removal_tool_busy());

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { missed_one_offer });
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        if (file_it && web_spin) {
            boxes.shown.clear();
            boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown,
                QStringList({ missed_one_offer,
                    QStringLiteral("Can't finalize shot|Can't finalize shot yet: its web spin is "
                                   "being made.\nPlease press Finalize again once it is done.") }));
            QVERIFY(wait_for([&] { return exported.count() == 1; }));
            boxes.shown.clear();
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown.value(0),
                QStringLiteral(
                    "Finalize?|Should the processing of the current shot be finalized?"));
            QCOMPARE(image_count(s.path(path_type::originals)), 7);
            QCOMPARE(image_count(s.path(path_type::extracted)), 3);
            const QStringList spin = files_below(s.path(path_type::html_360));
            QCOMPARE(spin.filter("index.html").size(), 1);
            QCOMPARE(spin.filter(QRegularExpression("/images/img_\\d+")).size(), 3);
            s.set(settings_keys::run_kv_automatically, false);
        } else if (file_it) {
            boxes.shown.clear();
            file_the_shot(w, boxes);
            QCOMPARE(boxes.shown.value(0), missed_one_offer);
            QCOMPARE(image_count(s.path(path_type::originals)), 7);
            QCOMPARE(image_count(s.path(path_type::extracted)), 3);
            QCOMPARE(exported.count(), 0);
        } else {
            boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
            access::button_cancel(w)->click();
        }
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(wait_for([&] { return dolmarin.count_event("forgot_photo") == 1; }));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));

        // The next shot: every pair its own.
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w, 8));
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4 && part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));
        QString why;
        QVERIFY2(
            filed_in_order(s.workspace + "/Spring/B-18/Extracted from Background", results, &why),
            qPrintable(why));
    }

    // The camera delivers the shot's last picture after the shot was filed with what came, and
    // the next product's shot follows: the late picture belongs to no shot. It is set aside and
    // told as the next shot starts, the masking program forgets it, and the next product is
    // filed with its own eight pictures, each result at its own position.
    void a_picture_after_its_shot_was_filed_is_no_picture_of_the_next()
    {
        studio s;
        MainWindow& w = open_masked(s, QString());
        w.copier().set_missed_picture_bound(2000);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        turntable.camera->hold_pulse(8);
        QVERIFY(take_the_360(w, 8));
        QVERIFY(wait_for([&] { return image_count(extracted) == 3; }));
        QVERIFY(wait_for([&] { return w.copier().camera_missed_pictures() == 1; }));
        box_log boxes;
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.workspace + "/Spring/B-17/Originals"), 7);

        turntable.camera->write_held_pictures();
        QCOMPARE(image_count(camera), 1);
        const QString late = QDir(camera).entryList(QDir::Files).value(0);
        QVERIFY(wait_for([&] { return dolmarin.count_event("newcomer") == 8; }));

        boxes.shown.clear();
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w, 8));
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Pictures of no shot|1 pictures came into the camera folder after the "
                           "last shot had ended: %1.\nThey belong to no shot and were moved to "
                           "the folder \"Cleanup\"; this shot counts only its own pictures.")
                .arg(late));
        QVERIFY(QFileInfo::exists(s.path(path_type::cleanup) + "/" + late));
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4 && part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 8);
        QString why;
        QVERIFY2(
            filed_in_order(s.workspace + "/Spring/B-18/Extracted from Background", results, &why),
            qPrintable(why));
    }

    // The camera delivers the shot's last picture late, after the sequence has ended and after
    // Finalize was pressed, while the masking program started anew in the shot waits with its
    // automatic mode: the mode stays held until the picture is in, and every pair is freed once
    // and filed at its position, the last one too.
    void a_late_last_picture_is_waited_for_data()
    {
        QTest::addColumn<bool>("by_finalize");
        QTest::newRow("started by Finalize") << true;
        QTest::newRow("started by the switch") << false;
    }

    void a_late_last_picture_is_waited_for()
    {
        QFETCH(bool, by_finalize);
        studio s;
        MainWindow& w = open_masked(s, QString());
        // The picture is late, never missed, however long the loaded machine takes.
        w.copier().set_missed_picture_bound(shot_wait_ms);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        turntable.camera->hold_pulse(8);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const int shots = turntable.box.turntable().camera_shots();
        const QString started = started_again_while_pictures_come(w, s, boxes, by_finalize);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(finish_the_360(w, shots));
        QCOMPARE(turntable.camera->pulses_held(), 1);
        QVERIFY(wait_for([&] { return w.copier().get_camera_count() == 7; }));

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Waiting for images.\nPlease wait for "
                "all remaining (1) images to finish transferring before trying again.") });
        QVERIFY(!requests_after(dolmarin, QStringLiteral("started"), 2)
                     .contains(QStringLiteral("DoAction:EnableAutoMode")));

        turntable.camera->write_held_pictures();
        QCOMPARE(image_count(camera), 8);
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4 && part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return program_done(dolmarin, 4); }));
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
    }

    // The masking program started anew while the pictures come holds its automatic mode until
    // they are in; the mode then goes out with the pairs handed over. The program takes the mode
    // but its reply never comes, and the connection closes after it took the last pair, its
    // reply lost. On the connection taken up again the mode goes out anew; the program is still
    // at work on the pairs it took, and nothing is handed to it again before it answers that it
    // is idle: every pair is freed once and filed at its own position.
    void a_hand_over_whose_mode_reply_a_drop_lost_is_not_sent_twice()
    {
        studio s;
        MainWindow& w = open_masked(s, QString());
        w.copier().set_missed_picture_bound(shot_wait_ms);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        // For the program started anew.
        s.tools.set_options(QStringLiteral("--pairs --image-time 1500 --no-reply "
                                           "DoAction:EnableAutoMode --drop-after DoAction:Save#4"));
        const int shots = turntable.box.turntable().camera_shots();
        const QString started = started_again_while_pictures_come(w, s, boxes, false);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(finish_the_360(w, shots));
        QVERIFY2(wait_for([&] { return dolmarin.count_event("dropped_after") == 1; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        // The mode goes out anew on the connection taken up again.
        QVERIFY2(wait_for([&] {
            return tool_test::names_of(tool_test::requests_since_start(dolmarin))
                       .count(QStringLiteral("DoAction:EnableAutoMode"))
                >= 2;
        }),
            qPrintable(tool_test::record_summary(dolmarin)));
        freed_once_and_filed_in_order(w, s, boxes);
    }

    // Finalize is pressed while the held automatic mode waits for the shot's last picture, and
    // the program answers the press's busy question late: the picture lands within that wait,
    // and the mode goes out with the pairs before the answer, which the program gave before it
    // took them. The press hands nothing again on that answer; it waits for the program, and
    // every pair is freed once and filed at its own position.
    void a_press_acts_only_on_answers_after_its_last_hand_over()
    {
        studio s;
        MainWindow& w = open_masked(s, QString());
        w.copier().set_missed_picture_bound(shot_wait_ms);
        const QString camera = s.path(path_type::temp_camera);
        turntable.camera->hold_pulse(8);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        s.tools.set_options(QStringLiteral("--pairs --image-time 500 --late-on Query --late 3000"));
        const int shots = turntable.box.turntable().camera_shots();
        const QString started = started_again_while_pictures_come(w, s, boxes, false);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(finish_the_360(w, shots));
        QVERIFY(wait_for([&] { return w.copier().get_camera_count() == 7; }));

        boxes.shown.clear();
        QTimer::singleShot(300, [&] { turntable.camera->write_held_pictures(); });
        access::button_finalize(w)->click();
        QCOMPARE(image_count(camera), 8);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.contains("Hand them to") && !box.contains("Hand over"), qPrintable(box));
        freed_once_and_filed_in_order(w, s, boxes);
    }

    // The connection closes as the program's set-up asks it to load the camera folder, before it
    // took it. The connection made again tells it the folder anew, and the shot is freed whole.
    void a_set_up_lost_in_a_drop_is_sent_again()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--drop-on LoadFiles"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QCOMPARE(dolmarin.count_event("dropped_on"), 1);
        QCOMPARE(dolmarin.commands_in().count("LoadFiles"), 2);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(results_written(dolmarin).size(), 4);
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
    }

    // Two pairs left over from a run before are handed over at Finalize; the program saves the
    // first, and the connection closes before its reply. The connection taken up again hands
    // over only what has no result once the program is idle: the second pair. Each pair is freed
    // once.
    void a_hand_over_whose_reply_was_lost_frees_each_pair_once()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        MainWindow& w
            = open_masked(s, QStringLiteral("--image-time 3000 --drop-after \"DoAction:Save\""));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QVERIFY2(wait_for([&] { return image_count(extracted) == 2; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QCOMPARE(dolmarin.count_event("dropped_after"), 1);
        QVERIFY(wait_for([&] { return program_done(dolmarin, 2); }));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QCOMPARE(results_written(dolmarin).keys(),
            QStringList({ "capt0000001.png", "capt0000003.png" }));
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
    }

    // The program is handed pairs while its export folder cannot take their results: it takes
    // them and saves nothing. Once the folder takes them again, every press of Finalize offers
    // the hand-over again, and it frees them.
    void pairs_taken_and_not_saved_are_offered_again()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        // The program's export location is a path it cannot write into.
        QVERIFY(QDir(extracted).removeRecursively());
        QFile blocker(extracted);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QVERIFY(wait_for([&] { return handed_photos(dolmarin).size() == 2; }));
        QVERIFY(wait_for([&] { return replied_to_last_call(w, dolmarin); }));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QCOMPARE(w.copier().background_removal_tool_pictures_handed_over(), 4);

        QVERIFY(QFile::remove(extracted));
        QVERIFY(QDir().mkpath(extracted));
        const QString offer = QStringLiteral(
            "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 2 images are not "
            "freed from their background: Dolmarin took them up, but no result of them is in the "
            "folder \"TempExtracted\" (capt0000001.jpg, capt0000003.jpg).\nHand them to "
            "Dolmarin again to free them, then try again.");
        for (int press = 0; press < 2; ++press) {
            boxes.shown.clear();
            boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY2(boxes.shown.value(0).startsWith(offer), qPrintable(boxes.shown.join('\n')));
        }
        QCOMPARE(handed_photos(dolmarin).size(), 2);
        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY2(wait_for([&] { return image_count(extracted) == 2; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin).size(), 4);
    }

    // The connection closes as EnableAutoMode arrives, before the program took it: the
    // connection made again puts it into its automatic mode anew, and the shot is freed whole,
    // each pair once.
    void an_automatic_mode_the_program_did_not_take_goes_out_again()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--drop-on DoAction:EnableAutoMode"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QCOMPARE(dolmarin.count_event("dropped_on"), 1);
        QCOMPARE(dolmarin.commands_in().count("DoAction:EnableAutoMode"), 2);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        const QMap<QString, int> written = results_written(dolmarin);
        QCOMPARE(written.keys(),
            QStringList(
                { "capt0000001.png", "capt0000003.png", "capt0000005.png", "capt0000007.png" }));
        for (int times : written)
            QCOMPARE(times, 1);
    }

    // Two pairs left over from a run before, taken as old by the program in its automatic mode;
    // Finalize hands them over, and the connection closes as the first save arrives. Neither
    // pair was taken: both are handed over again on the connection made again, and each is freed
    // once.
    void a_hand_over_the_connection_did_not_deliver_goes_out_again()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        MainWindow& w = open_masked(s, QStringLiteral("--drop-on DoAction:Save"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QVERIFY2(wait_for([&] { return image_count(extracted) == 2; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QCOMPARE(dolmarin.count_event("dropped_on"), 1);
        QCOMPARE(handed_photos(dolmarin).first(), QStringLiteral("capt0000001.jpg"));
        QCOMPARE(
            handed_photos(dolmarin, true), QStringList({ "capt0000001.jpg", "capt0000003.jpg" }));
        QVERIFY(wait_for([&] { return program_done(dolmarin, 2); }));
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
    }

    // Finalize asks the program whether it is busy while it still frees a pair, and the
    // connection closes under the question. It is asked again on the connection made again, says
    // it is busy, and nothing is handed over: each pair is freed once, and the shot is filed
    // whole.
    void a_busy_question_cut_by_a_closed_connection_is_asked_again()
    {
        studio s;
        // Its pairs take two seconds each; the first question is the shot start's.
        MainWindow& w = open_masked(s, QStringLiteral("--image-time 2000 --drop-on \"Query#2\""));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        box_log boxes;
        QVERIFY(take_the_360(w));
        QVERIFY(!access::part_360_complete(w));
        access::button_finalize(w)->click();
        QCOMPARE(dolmarin.count_event("dropped_on"), 1);
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is busy processing "
                "images.\nPlease wait for Dolmarin to finish and try again.") });
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
        const QMap<QString, QImage> results = results_by_picture(s.path(path_type::temp_extracted));
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
    }

    // A shot is finalised while the connection to the masking program, which runs on, is lost.
    // The end of the shot reaches the program once the connection is made again, and the next
    // shot's pictures, named as the last one's, are freed as they come, with nothing handed over.
    void the_end_of_a_shot_reaches_a_program_whose_connection_was_lost()
    {
        studio s;
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin listens again"));
        MainWindow& w
            = open_masked(s, QStringLiteral("--drop-after-saved 4 --reopen-when \"%1\"").arg(gate));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        // The poll for the lost connection lasts as long as the test may run: on a loaded machine
        // the shot's end takes longer than its 30 seconds.
        w.copier().tool_dolmarin().set_max_tries(1000000);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return dolmarin.count_event("dropped") == 1; }));
        QVERIFY(wait_for([&] { return w.copier().tool_dolmarin().reconnecting_after_loss(); }));
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
        QVERIFY(!dolmarin.commands_in().contains("DoAction:RefreshNewcomer"));

        QVERIFY(touch(gate));
        QVERIFY(wait_for([&] { return w.copier().background_removal_tool_running(); }));
        QVERIFY(wait_for([&] {
            return tool_test::replied_to(dolmarin, QStringLiteral("DoAction:RefreshNewcomer"));
        }));
        access::fill_name_panel(w, "Spring", "B-18");
        boxes.shown.clear();
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        QCOMPARE(boxes.shown, QStringList());
    }

    // The connection closes after the first saved pair while the program runs on, and is made
    // again while it still frees the others. The connection taken up again finds the program as
    // it left it: it is told its folders, is not put into its automatic mode again, is handed
    // nothing and has nothing it works on emptied; each pair is freed once.
    void a_connection_taken_up_again_sends_nothing_twice()
    {
        studio s;
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin listens again"));
        MainWindow& w = open_masked(s,
            QStringLiteral("--image-time 500 --drop-after-saved 1 --reopen-when \"%1\"").arg(gate));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return dolmarin.count_event("dropped") == 1; }));
        QVERIFY(touch(gate));
        QVERIFY(wait_for([&] { return dolmarin.count_event("connected") == 2; }));
        // The window has taken the connection up and the program has answered what it sent on
        // it: until then the record of the connection holds nothing, or only its first calls.
        const ipc_wrapper& program = w.copier().tool_dolmarin();
        QVERIFY2(wait_for([&] {
            return program.connection_number() >= 2 && program.connection_set_up()
                && replied_to_last_call(w, dolmarin);
        }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(w.copier().auto_mode_active());
        QCOMPARE(requests_after(dolmarin, QStringLiteral("connected"), 2),
            QStringList({ "SetPath:ExportLocation", "DoAction:ActivateWindow" }));
        QCOMPARE(dolmarin.count_event("started"), 1);
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
        QCOMPARE(results_written(dolmarin).size(), 4);
    }

    // Two pairs left over from a run before are kept for the shot ("Continue without cleaning
    // up"): the shot expects them freed with its own, so its part completes only once all six
    // results are there.
    void the_pictures_kept_for_a_shot_are_freed_before_it_completes()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        MainWindow& w = open_masked(s, QStringLiteral("--image-time 300"));
        const QString extracted = s.path(path_type::temp_extracted);
        int results_at_completion = -1;
        QObject::connect(&access::shot_controller_of(w), &shot_controller::part_completion_changed,
            &w, [&](shot_part part, bool complete) {
                if (part == shot_part::turntable && complete && results_at_completion < 0)
                    results_at_completion = image_count(extracted);
            });
        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == QLatin1String("Cleanup needed") ? int(QMessageBox::No)
                                                                        : int(QMessageBox::Yes);
        };
        QVERIFY(take_the_360(w));
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        QCOMPARE(results_at_completion, 6);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 12);
    }

    // The pairs handed over in one shot are forgotten with it: the next shot's pictures, named
    // as the last one's, are handed over to the same program when it takes them as seen.
    void what_was_handed_over_is_forgotten_with_the_shot()
    {
        studio s;
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        // The first shot: the program ends in it, Finalize starts it and hands it the pairs.
        QVERIFY(a_360_whose_masking_tool_ends(w, s, SIGKILL) >= 0);
        access::button_finalize(w)->click();
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        const QStringList first = handed_photos(dolmarin);
        QVERIFY(!first.isEmpty());
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        // The second: its automatic mode switched off while the pictures come and on again
        // after them, the program takes them all as seen; the switch hands every pair over.
        access::fill_name_panel(w, "Spring", "B-18");
        boxes.shown.clear();
        access::button_360_shot(w)->click();
        access::button_automatic_mode(w)->click();
        QVERIFY(!w.copier().auto_mode_active());
        QVERIFY(wait_for(
            [&] { return w.copier().get_camera_count() >= 8 && !access::sequence_running(w); }));
        const int handed_before = int(handed_photos(dolmarin).size());
        access::button_automatic_mode(w)->click();
        QVERIFY2(wait_for([&] {
            return tool_test::replied_to(dolmarin, QStringLiteral("DoAction:EnableAutoMode"))
                && w.copier().auto_mode_active();
        }),
            qPrintable(QStringLiteral("mode active: %1; ").arg(w.copier().auto_mode_active())
                + tool_test::record_summary(dolmarin)));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin).mid(handed_before),
            QStringList(
                { "capt0000001.jpg", "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
    }

    // The automatic mode is switched off in the shot while the program holds the second pair's
    // photo for its mask, and on again after the sequence: the program forgets the photo it
    // held (it would stay busy with it for good and pair it with the next shot's first
    // picture), is handed the three pairs it has not freed once it is idle, and the shot is
    // filed whole, each result written once and filed at its own position.
    void a_mode_switched_off_in_the_shot_and_on_after_it_frees_every_pair()
    {
        studio s;
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const int shots = turntable.box.turntable().camera_shots();
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        // From the fourth picture on (the second pair's mask), the pictures come only once the
        // mode is off.
        for (int pulse = 4; pulse <= 8; ++pulse)
            turntable.camera->hold_pulse(pulse);
        QVERIFY(start_a_slow_360(w, camera));
        QVERIFY2(wait_for([&] { return dolmarin.count_event("newcomer") == 3; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        access::button_automatic_mode(w)->click();
        QVERIFY(!w.copier().auto_mode_active());
        QVERIFY(wait_for([&] {
            return tool_test::replied_to(dolmarin, QStringLiteral("DoAction:DisableAutoMode"));
        }));
        QVERIFY(finish_the_360(w, shots));
        QVERIFY(wait_for([&] { return turntable.camera->pulses_held() == 5; }));
        turntable.camera->write_held_pictures();
        QVERIFY(wait_for([&] { return w.copier().get_camera_count() >= 8; }));
        QCOMPARE(dolmarin.count_event("newcomer"), 3);
        // The photo held keeps it busy.
        QVERIFY(w.copier().background_removal_tool_busy());

        access::button_automatic_mode(w)->click();
        QVERIFY2(wait_for([&] { return dolmarin.count_event("forgot_photo") == 1; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin),
            QStringList({ "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        freed_once_and_filed_in_order(w, s, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
    }

    // The masking program ends in the turntable steps and Finalize starts it again while the
    // pictures come; its automatic mode waits for them. A Cancel ends the wait: the mode goes out
    // at once, and the cancelled shot's pictures are not handed over. A Stop of the switch while
    // it waits sends nothing, then or when the pictures are in.
    void a_held_automatic_mode_at_a_cancel_or_a_stop_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("stop") << false;
    }

    void a_held_automatic_mode_at_a_cancel_or_a_stop()
    {
        QFETCH(bool, cancel);
        studio s;
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const int shots = turntable.box.turntable().camera_shots();
        const QString started = started_again_while_pictures_come(w, s, boxes, true);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(!requests_after(dolmarin, QStringLiteral("started"), 2)
                     .contains(QStringLiteral("DoAction:EnableAutoMode")));

        if (cancel) {
            access::button_cancel(w)->click();
            QCOMPARE(access::current_shot_type(w), shot_type::none);
            QVERIFY(wait_for([&] {
                return tool_test::replied_to(dolmarin, QStringLiteral("DoAction:EnableAutoMode"));
            }));
            QVERIFY(w.copier().auto_mode_active());
        } else {
            access::button_automatic_mode(w)->click();
            QVERIFY(!w.copier().auto_mode_active());
            QVERIFY(finish_the_360(w, shots));
            QVERIFY(wait_for([&] { return w.copier().get_camera_count() >= 8; }));
        }
        // Asked after everything that went before, its answer says the program has had it all.
        QVERIFY(!w.copier().background_removal_tool_busy());
        const QStringList sent = requests_after(dolmarin, QStringLiteral("started"), 2);
        QCOMPARE(sent.count(QStringLiteral("DoAction:EnableAutoMode")), cancel ? 1 : 0);
        QVERIFY(!sent.contains(QStringLiteral("DoAction:DisableAutoMode")));
        QCOMPARE(handed_photos(dolmarin), QStringList());
    }
};

QTEST_MAIN(tst_shot_results_matched)
#include "tst_shot_results_matched.moc"
