// A picture the camera delivers late belongs to the shot whose trigger brought it: through the
// window's buttons, with the simulated turntable, its camera double (a picture held back and
// delivered at a chosen moment, numbered as a camera or as a downloader numbers it) and the
// companion-tool simulators on 127.0.0.1. The pictures, results and web-spin frames filed are
// counted for each product.
#include "masked_shot_fixture.h"

#include "pipeline/workspace/file_operations.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <functional>

using namespace shooting_test;

namespace {

// A file layer that, at the first file a finalisation moves, runs `action` on the GUI thread
// and lets the move go on only once it has run: what happens while a shot is being filed.
class during_the_filing : public file_operations {
public:
    explicit during_the_filing(std::function<void()> action)
        : action(std::move(action))
    {
    }
    bool ran() const
    {
        QMutexLocker lock(&mutex);
        return done;
    }

protected:
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        run_once();
        return file_operations::rename_no_replace(from, to);
    }
    rename_result rename_replace(const QString& from, const QString& to) override
    {
        run_once();
        return file_operations::rename_replace(from, to);
    }

private:
    void run_once()
    {
        {
            QMutexLocker lock(&mutex);
            if (done)
                return;
            done = true;
        }
        QObject* gui = QCoreApplication::instance();
        if (QThread::currentThread() == gui->thread())
            action();
        else
            QMetaObject::invokeMethod(gui, action, Qt::BlockingQueuedConnection);
    }

    std::function<void()> action;
    mutable QMutex mutex;
    bool done = false;
};

// The frames of the web spin in `folder`.
int frames_in(const QString& folder)
{
    return int(files_below(folder).filter(QRegularExpression("(^|/)images/img_\\d+")).size());
}

// The program was sent the web spin's Export this many times.
int exports_sent(const sim::record_file& record)
{
    return int(tool_test::names_of(tool_test::requests_since_start(record))
                   .count(QStringLiteral("DoAction:Export")));
}

const QString confirm
    = QStringLiteral("Finalize?|Should the processing of the current shot be finalized?");

// Finalize's offer once the camera has missed one trigger of the shot.
const QString missed_one_offer = QStringLiteral(
    "Finalize?|The camera did not deliver 1 of this shot's pictures: it missed a trigger.\nThe "
    "pictures after a missed one may be paired with the wrong position. File the pictures that "
    "came, or cancel the shot and shoot it again.");

// Whether the masking program last wrote the result named after `photo` (a base name) from a
// pair whose photo was not that picture, or whose mask was not the picture after it.
bool cut_of_another_pair(const sim::record_file& record, const QString& photo)
{
    QString last_photo;
    QString last_mask;
    for (const QVariantMap& line : record.lines()) {
        if (line.value(QStringLiteral("event")).toString() != QLatin1String("result_of"))
            continue;
        const QString file = line.value(QStringLiteral("file")).toString();
        if (QFileInfo(file).completeBaseName() != photo)
            continue;
        last_photo = QFileInfo(line.value(QStringLiteral("photo")).toString()).completeBaseName();
        last_mask = QFileInfo(line.value(QStringLiteral("mask")).toString()).completeBaseName();
    }
    if (last_photo.isEmpty())
        return false;
    const int number = photo.mid(4).toInt();
    return last_photo != photo
        || (!last_mask.isEmpty()
            && last_mask != QStringLiteral("capt%1").arg(number + 1, 7, 10, QLatin1Char('0')));
}

} // namespace

class tst_shot_late_pictures : public QObject, masked_shot_fixture {
    Q_OBJECT

    MainWindow& open_masked(studio& s, const QString& options = QString())
    {
        return open_with_masking_tool(s, true, options, { { "enable_detail_shot", false } });
    }

    // A shot of four positions whose last picture the camera (numbering as `numbering`) holds
    // back past the bound, filed with what came as the program offers; the late picture is then
    // still held. Empty when it went so, otherwise what went wrong.
    QString a_shot_filed_without_its_late_picture(
        MainWindow& w, studio& s, sim::trigger_camera::numbering numbering)
    {
        w.copier().set_missed_picture_bound(2000);
        turntable.camera->set_numbering(numbering);
        turntable.camera->hold_pulse(8);
        if (!take_the_360(w))
            return QStringLiteral("the first shot did not run");
        if (!wait_for([&] {
                return image_count(s.path(path_type::temp_extracted)) == 3
                    && w.copier().camera_missed_pictures() == 1;
            }))
            return QStringLiteral("the first shot's pairs were not freed, or nothing was missed");
        box_log boxes;
        file_the_shot(w, boxes);
        if (boxes.shown.value(0) != missed_one_offer)
            return QStringLiteral("boxes: ") + boxes.shown.join(QStringLiteral(" / "));
        if (image_count(s.path(path_type::originals)) != 7 || turntable.camera->pulses_held() != 1)
            return QStringLiteral("not filed with seven pictures");
        access::fill_name_panel(w, "Spring", "B-18");
        return QString();
    }

    // The next product (B-18) is filed whole: eight pictures, four results each at its own
    // position, a web spin of four frames; the boxes of its filing are only the confirmation.
    void filed_whole(MainWindow& w, studio& s, box_log& boxes)
    {
        filed_whole_as(w, s, boxes, "B-18");
    }

    void filed_whole_as(MainWindow& w, studio& s, box_log& boxes, const QString& product)
    {
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY2(wait_for([&] {
            return image_count(extracted) == 4 && part_360_counted(w)
                && !w.copier().background_removal_tool_busy();
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        QCOMPARE(results.size(), 4);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(box == confirm || box.startsWith("Finalize?|The current shot can't"),
                qPrintable(box));
        QCOMPARE(image_count(s.workspace + "/Spring/" + product + "/Originals"), 8);
        QString why;
        QVERIFY2(filed_in_order(s.workspace + "/Spring/" + product + "/Extracted from Background",
                     results, &why),
            qPrintable(why));
        // Each filed result is the program's cut-out of its own pair.
        for (auto it = results.begin(); it != results.end(); ++it)
            QVERIFY2(!cut_of_another_pair(dolmarin, it.key()), qPrintable(it.key()));
    }

private slots:
    void initTestCase() { init_test_case("tst_shot_late_pictures"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // The camera watch's count of the shot's last picture reaches the window while Finalize
    // files the shot (a loaded machine delivers it late), the web spin made by itself: the filed
    // shot completes nothing and starts no second export of itself. The next shot's web spin
    // starts by itself, and is its own.
    void a_shot_being_filed_starts_nothing()
    {
        studio s;
        MainWindow& w = open_masked(s);
        s.set(settings_keys::run_kv_automatically, true);
        const sim::record_file korvelle = s.tools.record("korvelle");
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return exported.count() == 1 && part_360_counted(w); }),
            qPrintable(part_360_state(w)));

        file_copier& copier = w.copier();
        auto late_count = std::make_shared<during_the_filing>([&copier] {
            emit copier.camera_file_count_update(copier.get_camera_count_target());
            emit copier.camera_file_count_reached();
        });
        copier.set_file_operations(late_count);
        box_log boxes;
        file_the_shot(w, boxes);
        QVERIFY(late_count->ran());
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::auto_kv_triggered(w));
        QCOMPARE(copier.korvelle_exports_under_way(), 0);
        QCOMPARE(exports_sent(korvelle), 1);
        QCOMPARE(frames_in(s.path(path_type::html_360)), 4);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
        copier.set_file_operations(std::make_shared<file_operations>());

        // The next product: its own web spin, made by itself.
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return exported.count() == 2 && part_360_counted(w); }),
            qPrintable(part_360_state(w)));
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(exports_sent(korvelle), 2);
        QCOMPARE(frames_in(s.workspace + "/Spring/B-18/HTML 360"), 4);
    }

    // The shot's last picture comes more than the bound late; the operator files what came, the
    // web spin made of it, and the picture lands while the shot is being filed. It is no picture
    // of the filed product (seven pictures, three results, a web spin of three frames), nor is
    // what the program makes of its pair; both are set aside and told as the next shot starts,
    // and the next product is filed whole, each result at its own position.
    void a_picture_that_lands_while_its_shot_is_filed_is_filed_with_no_product()
    {
        studio s;
        MainWindow& w = open_masked(s);
        s.set(settings_keys::run_kv_automatically, true);
        w.copier().set_missed_picture_bound(2000);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        turntable.camera->hold_pulse(8);
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return image_count(extracted) == 3; }));
        QVERIFY(wait_for([&] { return w.copier().camera_missed_pictures() == 1; }));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY2(
            wait_for([&] { return exported.count() == 1; }), qPrintable(boxes.shown.join('\n')));

        auto late_picture = std::make_shared<during_the_filing>(
            [this] { turntable.camera->write_held_pictures(); });
        w.copier().set_file_operations(late_picture);
        file_the_shot(w, boxes);
        QVERIFY(late_picture->ran());
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 7);
        QCOMPARE(image_count(s.path(path_type::extracted)), 3);
        QCOMPARE(frames_in(s.path(path_type::html_360)), 3);
        QCOMPARE(image_count(camera), 1);
        const QString late = QDir(camera).entryList(QDir::Files).value(0);
        w.copier().set_file_operations(std::make_shared<file_operations>());
        // What the program made of it, if anything, is in.
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QStringList late_results = QDir(extracted).entryList(QDir::Files);

        boxes.shown.clear();
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w));
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Pictures of no shot|1 pictures came into the camera folder after the "
                           "last shot had ended: %1.\nThey belong to no shot and were moved to "
                           "the folder \"Cleanup\"; this shot counts only its own pictures.")
                .arg(late));
        if (!late_results.isEmpty())
            QCOMPARE(boxes.shown.value(1),
                QStringLiteral("Pictures of no shot|%1 files came into the folder "
                               "\"TempExtracted\" while the last shot was filed: %2.\nThey are "
                               "no results of any shot and were moved to the folder \"Cleanup\".")
                    .arg(late_results.size())
                    .arg(late_results.join(", ")));
        QVERIFY2(wait_for([&] {
            return image_count(extracted) == 4 && part_360_counted(w) && exported.count() == 2;
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 8);
        QCOMPARE(frames_in(s.workspace + "/Spring/B-18/HTML 360"), 4);
        QString why;
        QVERIFY2(
            filed_in_order(s.workspace + "/Spring/B-18/Extracted from Background", results, &why),
            qPrintable(why));
    }

    // The late picture of the shot before lands inside the next shot, numbered by the camera at
    // its pulse (capt0000008 before the next shot's capt0000009 on): before the next shot's
    // first picture in a camera that delivers in order (a tethered download), after the next
    // shot's first picture, or after its last one. The camera's numbering names it: it is set
    // aside and told, the masking program forgets it and is handed the shot's own pairs again
    // where it paired them with it, and the next product is filed whole, each result its own
    // pair's.
    void a_late_picture_named_by_the_camera_is_set_aside_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("in order, before the first own picture") << "in order";
        QTest::newRow("after the first own picture") << "after the first";
        QTest::newRow("after the last own picture") << "after the last";
    }

    void a_late_picture_named_by_the_camera_is_set_aside()
    {
        QFETCH(QString, when);
        studio s;
        MainWindow& w = open_masked(s);
        const QString camera = s.path(path_type::temp_camera);
        const QString failed
            = a_shot_filed_without_its_late_picture(w, s, sim::trigger_camera::numbering::at_pulse);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const int shots = turntable.box.turntable().camera_shots();
        if (when == "in order") {
            // The next shot's pictures wait behind the late one, and all come in order.
            turntable.camera->hold_from(1);
            turntable.box.turntable().set_degrees_per_second(45);
            access::button_360_shot(w)->click();
            QVERIFY(wait_for([&] { return turntable.camera->pulses_held() >= 3; }));
            turntable.camera->write_held_pictures();
            QVERIFY(finish_the_360(w, shots));
        } else if (when == "after the first") {
            QVERIFY(start_a_slow_360(w, camera));
            turntable.camera->write_held_pictures();
            QVERIFY(finish_the_360(w, shots));
        } else {
            QVERIFY(take_the_360(w));
            QVERIFY(wait_for([&] { return w.copier().get_camera_count() == 8; }));
            turntable.camera->write_held_pictures();
        }
        QVERIFY2(wait_for([&] { return boxes.shown.size() == 1; }), qPrintable(part_360_state(w)));
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Pictures of no shot|1 pictures the camera delivered late for the "
                           "last shot came among this shot's: capt0000008.jpg.\nThe last shot "
                           "was filed or ended without them; they belong to no shot and were "
                           "moved to the folder \"Cleanup\". This shot counts only its own "
                           "pictures."));
        QVERIFY(QFileInfo::exists(s.path(path_type::cleanup) + "/capt0000008.jpg"));
        filed_whole(w, s, boxes);
    }

    // The same late picture after the next shot's first one, from a tethering program that
    // numbers each picture as it writes it into the folder emptied by the filing: the next
    // shot's names are those the shot before had, and neither they nor the order the pictures
    // came in tell which one is late. Nothing is set aside or completed as if it could be told:
    // Finalize names the pictures in doubt and offers to clean up; cleaned up, nothing of the
    // product is filed.
    void a_late_picture_nothing_names_is_told_in_doubt()
    {
        studio s;
        MainWindow& w = open_masked(s);
        s.set(settings_keys::run_kv_automatically, true);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString camera = s.path(path_type::temp_camera);
        const QString failed
            = a_shot_filed_without_its_late_picture(w, s, sim::trigger_camera::numbering::at_write);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(wait_for([&] { return exported.count() >= 1; }));
        const int exports = exported.count();
        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, camera));
        turntable.camera->write_held_pictures();
        QVERIFY(finish_the_360(w, shots));
        QVERIFY(wait_for([&] { return w.copier().get_camera_count() == 9; }));
        // The program pairs what came as it came, and holds the last picture for a partner that
        // never comes: busy for good. Nothing of the shot completes.
        QVERIFY(wait_for([&] { return image_count(s.path(path_type::temp_extracted)) == 4; }));
        QVERIFY(!access::part_360_complete(w));
        QCOMPARE(exported.count(), exports);

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.text().startsWith("Do you really want to clean up") ? int(QMessageBox::Yes)
                                                                           : int(QMessageBox::Yes);
        };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList({ "Can't finalize shot", "Clean up?" }));
        QVERIFY2(boxes.shown.first().startsWith(
                     "Can't finalize shot|Can't finalize shot: the camera delivered 9 pictures for "
                     "the 8 triggers of this shot, and the shot before it still owed 1 of its "
                     "pictures. Which of them came late for the shot before cannot be told"),
            qPrintable(boxes.shown.first()));
        QCOMPARE(image_count(camera), 0);
        QVERIFY(!QFileInfo::exists(s.workspace + "/Spring/B-18/Originals"));
        // Nothing is left to file; the shot is shot again.
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QVERIFY(!boxes.shown.value(0).contains("cannot be told"));
        QVERIFY(!QFileInfo::exists(s.workspace + "/Spring/B-18/Originals"));
    }

    // The masking program is started anew while the pictures come (by Finalize's "Start" or the
    // switch), and the shot's last picture comes later than the bound: the held automatic mode
    // goes out with the seven that came, the program taking them as old, and the last lands as
    // a newcomer whose partner it took as old. It forgets that picture and is handed the pair:
    // no press finds it busy for good, and the shot is filed whole.
    void a_last_picture_later_than_the_bound_is_handed_over_with_its_partner_data()
    {
        QTest::addColumn<bool>("by_finalize");
        QTest::newRow("started by Finalize") << true;
        QTest::newRow("started by the switch") << false;
    }

    void a_last_picture_later_than_the_bound_is_handed_over_with_its_partner()
    {
        QFETCH(bool, by_finalize);
        studio s;
        MainWindow& w = open_masked(s);
        w.copier().set_missed_picture_bound(2000);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        turntable.camera->hold_pulse(8);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const int shots = turntable.box.turntable().camera_shots();
        const QString started = started_again_while_pictures_come(w, s, boxes, by_finalize);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QVERIFY(finish_the_360(w, shots));
        // The mode goes out with what came once the camera counts as having missed.
        QVERIFY2(wait_for([&] {
            return !w.copier().auto_mode_waits_for_pictures() && image_count(extracted) == 3;
        }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        turntable.camera->write_held_pictures();
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4 && part_360_counted(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        for (int times : results_written(dolmarin))
            QCOMPARE(times, 1);
        const QMap<QString, QImage> results = results_by_picture(extracted);
        boxes.shown.clear();
        file_the_shot(w, boxes);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.contains("busy"), qPrintable(box));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QString why;
        QVERIFY2(filed_in_order(s.path(path_type::extracted), results, &why), qPrintable(why));
    }

    // The shot's last picture comes late; the operator files what came, the web spin made of
    // its three positions at that answer; then the picture lands, the program frees its pair,
    // and Finalize is pressed again: the web spin made before it lacks the fourth position. The
    // press says so and makes it again: the product is filed with eight pictures, four results
    // and a web spin of four frames.
    void a_web_spin_made_before_a_late_picture_is_made_again()
    {
        studio s;
        MainWindow& w = open_masked(s);
        s.set(settings_keys::run_kv_automatically, true);
        w.copier().set_missed_picture_bound(2000);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString extracted = s.path(path_type::temp_extracted);
        turntable.camera->hold_pulse(8);
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return image_count(extracted) == 3; }));
        QVERIFY(wait_for([&] { return w.copier().camera_missed_pictures() == 1; }));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.value(0), missed_one_offer);
        QVERIFY(wait_for([&] { return exported.count() >= 1; }));
        QCOMPARE(frames_in(s.path(path_type::temp_html_360)), 3);

        turntable.camera->write_held_pictures();
        QVERIFY2(wait_for([&] {
            return image_count(extracted) == 4 && !w.copier().background_removal_tool_busy();
        }),
            qPrintable(tool_test::record_summary(dolmarin)));
        const int exports = exported.count();
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|The web spin in the folder \"TempHtml360\" holds 3 frames, "
                           "but 4 positions of this shot are filed. It lacks 1 of them, or has "
                           "them as they were before: capt0000007.png.\nMake the web spin again, "
                           "or finalize the shot without a web spin: the product is then filed "
                           "without one, and what the folder holds is not filed."));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&] { return exported.count() > exports; }));
        boxes.shown.clear();
        file_the_shot(w, boxes);
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
        QCOMPARE(frames_in(s.path(path_type::html_360)), 4);
    }

    // Tessaline restarts with the last shot's late picture in the camera folder; the operator
    // keeps what the folders hold ("Continue without cleaning up") and takes the next product.
    // The kept picture has no partner: grouped with the shot's own pictures it would put every
    // pair one picture off. It is set aside and told as the shot starts, and the product is
    // filed whole, each result its own pair's.
    void a_kept_picture_without_its_partner_shifts_no_pair()
    {
        studio s;
        const QString camera = s.workspace + "/TempCamera";
        QVERIFY(add_pictures(camera, 1, 8, "capt000%1.jpg"));
        const QString kept = QDir(camera).entryList(QDir::Files).value(0);
        MainWindow& w = open_masked(s);
        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.text().contains("Continue without cleaning up") ? int(QMessageBox::No)
                                                                       : int(QMessageBox::Yes);
        };
        QVERIFY(take_the_360(w));
        QCOMPARE(boxes.titles(), QStringList({ "Cleanup needed", "Pictures of no shot" }));
        QCOMPARE(boxes.shown.value(1),
            QStringLiteral("Pictures of no shot|1 pictures kept in the camera folder from before "
                           "this shot have no partner among the pictures kept: %1.\nThis shot "
                           "takes its pictures in pairs, and paired with its own they would put "
                           "every pair one picture off: they were moved to the folder "
                           "\"Cleanup\" and take no position of this shot.")
                .arg(kept));
        QVERIFY(QFileInfo::exists(s.path(path_type::cleanup) + "/" + kept));
        filed_whole_as(w, s, boxes, "B-17");
    }
};

QTEST_MAIN(tst_shot_late_pictures)
#include "tst_shot_late_pictures.moc"
