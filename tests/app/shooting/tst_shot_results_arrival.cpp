// How the masking program's results arrive in the export folder, through the window's buttons with
// the simulated turntable, its camera double and the companion-tool simulator on 127.0.0.1: a
// program that stamps each result with its picture's capture time (older than the picture's file,
// by a fraction of a second or by much more), and a result whose writing has begun but not ended
// when Finalize is pressed. Each pair is freed once, nothing is handed over again, and the shot is
// filed with every result at its own picture's position.
#include "masked_shot_fixture.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QtTest>

using namespace shooting_test;

namespace {

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A box that says a result is missing, or that a file of the export folder is none of the shot's.
bool tells_of_a_result_missing(const QString& box)
{
    return box.startsWith(QLatin1String("Can't finalize shot"))
        || box.contains(QLatin1String("were there before the pictures"))
        || box.contains(QLatin1String("not freed from their background"))
        || box.contains(QLatin1String("- Turntable"));
}

// Each result's modification time against its photo's, for the message of a check that failed.
QString result_times(const QString& camera, const QString& extracted)
{
    QStringList lines;
    for (const QString& name : QDir(extracted).entryList({ "capt*.png" }, QDir::Files)) {
        const QFileInfo result(extracted + "/" + name);
        const QFileInfo photo(camera + "/" + result.completeBaseName() + ".jpg");
        lines << QStringLiteral("%1 %2 ms after its photo")
                     .arg(name)
                     .arg(photo.lastModified().msecsTo(result.lastModified()));
    }
    return lines.join(QStringLiteral(", "));
}

} // namespace

class tst_shot_results_arrival : public QObject, masked_shot_fixture {
    Q_OBJECT

    // Four positions, one layer, pairs masked by Dolmarin in its automatic mode with the
    // simulator's `options`, no detail shots; the program's start-up answered.
    MainWindow& open_masked(studio& s, const QString& options)
    {
        return open_with_masking_tool(s, true, options, { { "enable_detail_shot", false } });
    }

    // The program has written `written` results whole, and the window has taken in its report of
    // each (it answers a report once it has counted the results); the shot's sequence has ended
    // and the camera watch has counted every picture. The window has judged the part at each of
    // these, the last one included: whether it is complete is decided.
    static bool results_taken_in(MainWindow& w, const sim::record_file& record, int written)
    {
        const file_copier& copier = w.copier();
        return results_written_count(record) >= written && record.replies_in().size() >= written
            && !access::sequence_running(w) && copier.get_camera_count_target() > 0
            && copier.get_camera_count() >= copier.get_camera_count_target();
    }

    static int results_written_count(const sim::record_file& record)
    {
        return record.count_event(QStringLiteral("output"));
    }

private slots:
    void initTestCase() { init_test_case("tst_shot_results_arrival"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // The program stamps each result with its photo's capture time and an offset, cut to whole
    // seconds: a result may be older than its photo's file, by a fraction of a second (the
    // capture time itself) or by far more. Made from the photo after it came, each is that
    // pair's result: the part completes by itself, nothing is handed over, and Finalize files the
    // four results each at its own position without a word of a result missing or older than
    // the pictures.
    void results_stamped_older_than_their_pictures_are_the_shots_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::newRow("two seconds before the photo") << QStringLiteral("-2");
        QTest::newRow("an hour before the photo") << QStringLiteral("-3600");
        QTest::newRow("the photo's own second") << QStringLiteral("0");
    }

    void results_stamped_older_than_their_pictures_are_the_shots()
    {
        QFETCH(QString, offset);
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--result-time=") + offset);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return results_taken_in(w, dolmarin, 4); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        QCOMPARE(results.keys(),
            QStringList({ "capt0000001", "capt0000003", "capt0000005", "capt0000007" }));

        // Read before Finalize, which judges the part again; pressed once, so that a part left
        // open shows what the operator is told and what is handed over.
        const bool completed_by_itself = access::part_360_complete(w);
        const QString state
            = part_360_state(w) + "; the results: " + result_times(camera, extracted);
        access::button_finalize(w)->click();
        QVERIFY(wait_for([&] { return replied_to_last_call(w, dolmarin); }));
        QVERIFY2(completed_by_itself,
            qPrintable(state + "; Finalize showed: " + boxes.shown.join(" / ")
                + "; handed over: " + handed_photos(dolmarin).join(", ")));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        const QMap<QString, int> written = results_written(dolmarin);
        QCOMPARE(written.size(), 4);
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));

        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        for (const QString& box : boxes.shown)
            QVERIFY2(!tells_of_a_result_missing(box), qPrintable(box));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
    }

    // The program has written the first half of the last pair's result, and says it is not busy
    // (it writes in the background, the save long answered). Finalize pressed then waits for the
    // result: it is on its way, not broken, and the pair is not handed over again. Once the write
    // has ended the part completes, and the shot is filed whole, each result written once.
    void a_result_still_being_written_is_waited_for()
    {
        studio s;
        const QString rest = s.dir.filePath(QStringLiteral("dolmarin writes the rest"));
        MainWindow& w = open_masked(s,
            QStringLiteral("--write-time 100 --write-time-result 4 --write-rest-when \"%1\"")
                .arg(rest));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] {
            return dolmarin.count_event("result_writing") == 1 && results_taken_in(w, dolmarin, 3);
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        const QString being_written
            = dolmarin.first_event("result_writing").value(QStringLiteral("file")).toString();
        QCOMPARE(QFileInfo(being_written).fileName(), QStringLiteral("capt0000007.png"));
        QVERIFY(!access::part_360_complete(w));

        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Waiting for images from Dolmarin.\n"
                "Please wait for all remaining (1) images to finish background removal before "
                "trying again.") });
        QCOMPARE(handed_photos(dolmarin), QStringList());
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);

        QVERIFY(touch(rest));
        QVERIFY2(wait_for([&] { return results_taken_in(w, dolmarin, 4); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QVERIFY2(access::part_360_complete(w), qPrintable(part_360_state(w)));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        const QMap<QString, int> written = results_written(dolmarin);
        QCOMPARE(written.size(), 4);
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        for (auto it = results.begin(); it != results.end(); ++it)
            QVERIFY2(!it.value().isNull(), qPrintable(it.key()));

        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        for (const QString& box : boxes.shown)
            QVERIFY2(!tells_of_a_result_missing(box), qPrintable(box));
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
    }

    // A program that numbers its results skips the second pair's: three results for four
    // positions, and nothing in their order says which position lacks its own. Finalize says so,
    // hands nothing over blind and files nothing; the operator keeps the shot with "Cancel". The
    // way on it offers: every position handed over again, the results there set aside whole;
    // the program numbers its results anew as the positions go, and each is filed at its own.
    void a_numbering_program_missing_a_result_hands_over_nothing_blind()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--numbered-results --skip-result 2"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] {
            return results_taken_in(w, dolmarin, 3) && dolmarin.count_event("result_skipped") == 1;
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QVERIFY(!access::part_360_complete(w));

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.text().contains(QLatin1String("their order cannot tell"))
                ? int(QMessageBox::Cancel)
                : int(QMessageBox::Yes);
        };
        access::button_finalize(w)->click();
        QVERIFY(wait_for([&] { return replied_to_last_call(w, dolmarin); }));
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: the folder \"TempExtracted\" holds 3 "
                "results of Dolmarin for the 4 positions of this shot, and they do not carry the "
                "names of its camera pictures: their order cannot tell which position lacks its "
                "result, or which result is a second one. Nothing is filed, so that no result "
                "goes to another position.\nHand every position to Dolmarin again (the results "
                "there now are moved to the folder \"Cleanup\" as they are), give each result "
                "the name of its position's first camera picture, or clean up the pictures of "
                "the shot and shoot it again.") });
        QCOMPARE(handed_photos(dolmarin), QStringList());
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 8);
        QCOMPARE(image_count(s.path(path_type::temp_extracted)), 3);
        QVERIFY(!QFileInfo::exists(s.path(path_type::originals)));

        // Handed over again from an empty folder.
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QCOMPARE(
            QDir(s.path(path_type::cleanup) + "/TempExtracted").entryList(QDir::Files).size(), 3);
        QVERIFY2(wait_for([&] { return part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin),
            QStringList(
                { "capt0000001.jpg", "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<int, QImage> expected
            = numbered_results_by_position(dolmarin, s.path(path_type::temp_extracted));
        QCOMPARE(expected.keys(), QList<int>({ 1, 2, 3, 4 }));
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(
            numbered_results_filed_at_their_positions(expected, s.path(path_type::extracted), &why),
            qPrintable(why));
    }

    // A program that numbers its results writes the fourth broken (a disk that ran full for a
    // moment) and reports it saved. Four results for four positions: the fourth pair is the one
    // handed over again, and its second result, numbered on as the fifth, is filed at the fourth
    // position; no fifth position is filed.
    void a_numbering_programs_broken_result_is_replaced_at_its_own_position()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--numbered-results --truncate-result 4"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] {
            return results_taken_in(w, dolmarin, 4)
                && dolmarin.count_event("result_truncated") == 1;
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QVERIFY(!access::part_360_complete(w));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 1 images are "
                "not freed from their background: the results cut_0004.png are not whole "
                "pictures.\nHand them to Dolmarin again to free them, then try again.") });
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000007.jpg" });
        QMap<QString, QImage> expected;
        for (const auto& [position, name] :
            std::initializer_list<std::pair<const char*, const char*>> { { "1", "cut_0001.png" },
                { "2", "cut_0002.png" }, { "3", "cut_0003.png" }, { "4", "cut_0005.png" } }) {
            expected.insert(QString::fromLatin1(position), QImage(extracted + "/" + name));
            QVERIFY2(!expected.last().isNull(), name);
        }

        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), expected, &why), qPrintable(why));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
    }

    // A program that numbers its results writes the second cut short (a disk that ran full for a
    // moment) and reports it saved. Handed over again, that pair's result is numbered on as the
    // fifth and placed at the second position; the web spin's start moves the broken first try
    // into "Cleanup". The placement holds whatever is set aside: every position is filed with
    // its own pair's cut-out, and the web spin's frames go in the positions' order.
    void a_numbering_programs_result_handed_over_again_keeps_its_pair()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--numbered-results --truncate-result 2"));
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] {
            return results_taken_in(w, dolmarin, 4)
                && dolmarin.count_event("result_truncated") == 1;
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin), QStringList { "capt0000003.jpg" });
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<int, QImage> expected = numbered_results_by_position(dolmarin, extracted);
        QCOMPARE(expected.keys(), QList<int>({ 1, 2, 3, 4 }));

        access::button_start_360korvelle(w)->click();
        QVERIFY(wait_for([&] { return exported.count() >= 1; }));
        QCOMPARE(QDir(s.path(path_type::cleanup)).entryList(QDir::Files),
            QStringList { "cut_0002.png" });
        // The frames in the positions' order.
        const QString spin = s.path(path_type::temp_html_360) + "/korvelle/images";
        const QStringList frames = QDir(spin).entryList(QDir::Files, QDir::Name);
        QCOMPARE(frames.size(), 4);
        for (int position = 1; position <= 4; ++position)
            QVERIFY2(QImage(spin + "/" + frames.at(position - 1)) == expected.value(position),
                qPrintable(QStringLiteral("frame %1").arg(position)));

        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(
            numbered_results_filed_at_their_positions(expected, s.path(path_type::extracted), &why),
            qPrintable(why));
    }

    // A program that numbers its results ends after its first (killed): it worked in order, so
    // what it left is the first position's result and the rest are owed. Finalize starts it
    // again, the rest are handed to it, it numbers on, and each position is filed with its own
    // pair's cut-out.
    void a_numbering_program_that_ended_leaves_its_missing_results_at_its_end()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--numbered-results --image-time 1500"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return results_written_count(dolmarin) >= 1; }));
        QVERIFY(end_masking_tool(w, SIGKILL));
        QCOMPARE(image_count(extracted), 1);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY2(boxes.shown.value(boxes.shown.size() - 1).contains("Start Dolmarin")
                || boxes.titles().contains("Can't finalize shot"),
            qPrintable(boxes.shown.join("\n")));
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.contains("their order cannot tell"), qPrintable(box));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_photos(dolmarin),
            QStringList({ "capt0000003.jpg", "capt0000005.jpg", "capt0000007.jpg" }));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<int, QImage> expected = numbered_results_by_position(dolmarin, extracted);
        QCOMPARE(expected.keys(), QList<int>({ 1, 2, 3, 4 }));
        boxes.shown.clear();
        file_the_shot(w, boxes);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.contains("their order cannot tell"), qPrintable(box));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(
            numbered_results_filed_at_their_positions(expected, s.path(path_type::extracted), &why),
            qPrintable(why));
    }

    // Tessaline restarts before Finalize with the pictures and the program's results of a shot
    // in the folders, the pictures' file times from a camera clock ahead of the computer's (an
    // hour, two minutes) or the results stamped older than their pictures: no comparison of the
    // two clocks decides whose a result is. Each result is its picture's, nothing is handed to
    // the program, and the shot is filed whole at the first press.
    void after_a_restart_no_clock_decides_whose_a_result_is_data()
    {
        QTest::addColumn<int>("pictures_ahead_s");
        QTest::newRow("a camera clock an hour ahead") << 3600;
        QTest::newRow("a camera clock two minutes ahead") << 120;
        QTest::newRow("results 45 s older than their pictures") << 45;
    }

    void after_a_restart_no_clock_decides_whose_a_result_is()
    {
        QFETCH(int, pictures_ahead_s);
        studio s;
        const QString camera = s.workspace + "/TempCamera";
        const QString extracted = s.workspace + "/TempExtracted";
        QVERIFY(add_pictures(camera, 8, 1, "capt000%1.jpg"));
        QVERIFY(QDir().mkpath(extracted));
        QVERIFY(free_by_hand(pictures_in_order(camera), 0, 4, extracted));
        const QDateTime ahead = QDateTime::currentDateTime().addSecs(pictures_ahead_s);
        for (const QString& picture : pictures_in_order(camera)) {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(ahead, QFileDevice::FileModificationTime));
        }
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QMap<QString, QImage> results = results_by_picture(extracted);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
        QCOMPARE(handed_photos(dolmarin), QStringList());
        QCOMPARE(results_written(dolmarin).size(), 0);
    }

    // Beside the program's own results, a camera picture's bytes lie under another position's
    // second picture's name as a PNG, and a copy of the first position's result under a third
    // position's second picture's name (as a program that paired the pictures otherwise names
    // its result). Neither is filed: each position is filed with the program's own result, and
    // Finalize names both files.
    void files_placed_beside_the_programs_results_are_not_filed()
    {
        studio s;
        MainWindow& w = open_masked(s, QString());
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return results_taken_in(w, dolmarin, 4); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        QCOMPARE(results.size(), 4);
        QVERIFY(QFile::copy(camera + "/capt0000003.jpg", extracted + "/capt0000008.png"));
        QVERIFY(QFile::copy(extracted + "/capt0000001.png", extracted + "/capt0000006.png"));

        box_log boxes;
        file_the_shot(w, boxes);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
        QVERIFY2(boxes.shown.contains(QStringLiteral(
                     "Finalize?|1 files in the folder \"TempExtracted\" are copies of camera "
                     "pictures of this shot, not their results: capt0000008.png.\n1 files in the "
                     "folder \"TempExtracted\" are named after the second picture of a pair of "
                     "this shot: made of pictures paired otherwise, they are no results of its "
                     "positions: capt0000006.png.\nThey are not filed with the shot and stay in "
                     "the folder.")),
            qPrintable(boxes.shown.join("\n")));
        QCOMPARE(QDir(extracted).entryList(QDir::Files, QDir::Name),
            QStringList({ "capt0000006.png", "capt0000008.png" }));
    }
};

QTEST_MAIN(tst_shot_results_arrival)
#include "tst_shot_results_arrival.moc"
