// A camera picture cut short as it lands (a disk that ran full while the camera wrote it: half a
// JPEG, a mask cut at 4,096 bytes, an emptied file), through the window's buttons, with the
// simulated turntable, its camera double and the companion-tool simulator on 127.0.0.1. The
// masking program makes a whole result of whatever it can read of the pair; that result is no
// result of the position: the 360 part stays open, and Finalize names the cut picture and what
// the program made of it before anything is filed. Filed without it, the shot holds the other
// positions only, each at its own place, and so does its web spin.
#include "masked_shot_fixture.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <algorithm>

using namespace shooting_test;

namespace {

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString camera_name(int number)
{
    return QStringLiteral("capt%1.jpg").arg(number, 7, 10, QLatin1Char('0'));
}

// A PNG with its end: no result cut short.
bool whole_png(const QString& path)
{
    const QByteArray content = bytes_of(path);
    return content.startsWith("\x89PNG\r\n\x1a\n")
        && content.endsWith(QByteArray::fromHex("0000000049454e44ae426082"))
        && !QImage(path).isNull();
}

// Every file below `folder` with its size, relative to it.
QStringList files_and_sizes(const QString& folder)
{
    QStringList listed;
    for (const QString& name : files_below(folder))
        listed << name + QLatin1Char(' ') + QString::number(QFileInfo(folder + "/" + name).size());
    return listed;
}

// The box a cut picture brings, answered by the button that shows `answer`; it notes the buttons
// it showed.
struct cut_box_answer {
    QString answer;
    QStringList buttons;

    int operator()(ov::message_box& box)
    {
        if (!box.text().contains(QLatin1String("are empty or cut short")))
            return int(QMessageBox::Yes);
        buttons.clear();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box.buttons()) {
            buttons << button->text();
            if (button->text() == answer)
                chosen = button;
        }
        buttons.sort();
        return chosen ? int(box.standardButton(chosen)) : -1;
    }
};

} // namespace

class tst_shot_pictures_cut : public QObject, masked_shot_fixture {
    Q_OBJECT

private slots:
    void initTestCase() { init_test_case("tst_shot_pictures_cut"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // The camera cuts one picture of the shot as it lands; the program writes a whole result of
    // every pair, the cut one's too. The 360 part does not complete, and Finalize's press names
    // the cut picture in the box that offers to file the shot without its position, to clean
    // up, or to cancel. Filed without it, the shot holds the other three positions, each at its
    // own place, its web spin (made automatically) only those, while the cut picture and its
    // pair stay in the camera folder and their result, not filed, is moved to the clean-up
    // folder before the web spin is made. Cancelled, nothing changes
    // and the next press asks again. Cleaned up, the shot's temporary pictures and results go to
    // the clean-up folder, and nothing is filed.
    void a_cut_camera_picture_is_named_before_filing_data()
    {
        QTest::addColumn<int>("pulse");
        QTest::addColumn<qint64>("keep");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("web_spin");
        const struct {
            const char* name;
            int pulse;
            qint64 keep;
        } cuts[] = {
            { "the photo of pair 3 cut to half", 5, sim::trigger_camera::half },
            { "the mask of pair 2 cut at 4,096 bytes", 4, 4096 },
            { "the mask of pair 4 emptied", 8, 0 },
        };
        for (const auto& cut : cuts) {
            const QByteArray name(cut.name);
            QTest::newRow(name + ", filed without it")
                << cut.pulse << cut.keep << "Finalize without them" << false;
            QTest::newRow(name + ", filed without it, web spin")
                << cut.pulse << cut.keep << "Finalize without them" << true;
            QTest::newRow(name + ", cancelled") << cut.pulse << cut.keep << "Cancel" << false;
            QTest::newRow(name + ", cleaned up") << cut.pulse << cut.keep << "Clean up" << false;
        }
    }

    void a_cut_camera_picture_is_named_before_filing()
    {
        QFETCH(int, pulse);
        QFETCH(qint64, keep);
        QFETCH(QString, answer);
        QFETCH(bool, web_spin);
        // The pair (from 0) of the cut picture, and its position (from 1).
        const int cut_pair = (pulse - 1) / 2;
        const QString cut_name = camera_name(pulse);

        studio s;
        MainWindow& w
            = open_with_masking_tool(s, true, QString(), { { "enable_detail_shot", false } });
        s.set(settings_keys::run_kv_automatically, web_spin);
        // Pictures large enough that 4,096 bytes are part of one.
        turntable.camera->set_picture_size(640, 480);
        turntable.camera->cut_pulse(pulse, keep);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QCOMPARE(turntable.camera->pictures_cut(), 1);

        // The picture as the disk left it: the start of a JPEG without its end.
        const QByteArray cut_bytes = bytes_of(camera + "/" + cut_name);
        if (keep == sim::trigger_camera::half) {
            QVERIFY(cut_bytes.startsWith("\xff\xd8"));
            QVERIFY(!cut_bytes.endsWith("\xff\xd9"));
            QVERIFY(cut_bytes.size() < bytes_of(camera + "/" + camera_name(pulse + 1)).size());
        } else {
            QCOMPARE(qint64(cut_bytes.size()), keep);
        }

        // The program makes a whole result of every pair, the cut one's too, each once.
        QVERIFY2(wait_for([&] { return program_done(dolmarin, 4); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        const QMap<QString, int> written = results_written(dolmarin);
        QCOMPARE(written.keys(),
            QStringList(
                { "capt0000001.png", "capt0000003.png", "capt0000005.png", "capt0000007.png" }));
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        for (const QString& name : written.keys())
            QVERIFY2(whole_png(extracted + "/" + name), qPrintable(name));

        // Once the camera watch has counted the whole shot, the part would be complete with
        // every pair freed: the cut pair is not.
        QVERIFY2(wait_for([&] {
            return w.copier().get_camera_count_target() > 0
                && w.copier().get_camera_count() >= w.copier().get_camera_count_target();
        }),
            qPrintable(part_360_state(w)));
        QVERIFY2(!access::part_360_complete(w), qPrintable(part_360_state(w)));
        QCOMPARE(exported.count(), 0);

        QMap<QString, QByteArray> pictures;
        for (const QString& name : QDir(camera).entryList(QDir::Files))
            pictures.insert(name, bytes_of(camera + "/" + name));
        QCOMPARE(pictures.size(), 8);
        QMap<QString, QImage> results;
        for (const QString& name : QDir(extracted).entryList(QDir::Files))
            results.insert(name, QImage(extracted + "/" + name));
        const QString cut_result
            = QFileInfo(camera_name(2 * cut_pair + 1)).completeBaseName() + QStringLiteral(".png");
        const QStringList before = files_and_sizes(s.workspace);

        const QString named = QStringLiteral(
            "Finalize?|1 camera pictures of this shot are empty or cut short: %1.\nDolmarin "
            "made results of 1 of them from what it could read: %2.\nThese are no whole "
            "products and are not filed with the shot. The shot can be filed without their "
            "positions, which stay empty in the project folders while the pictures stay in "
            "the folder \"TempCamera\" and the results are moved to the folder \"Cleanup\", "
            "or the pictures of the shot can be cleaned up.")
                                  .arg(cut_name, cut_result);
        box_log boxes;
        cut_box_answer cut_box { answer, {} };
        boxes.answer = [&cut_box](ov::message_box& box) { return cut_box(box); };
        access::button_finalize(w)->click();
        QVERIFY2(!boxes.shown.isEmpty() && boxes.shown.first() == named,
            qPrintable(boxes.shown.join('\n')));
        QCOMPARE(cut_box.buttons, QStringList({ "Cancel", "Clean up", "Finalize without them" }));

        if (answer == QLatin1String("Cancel")) {
            QCOMPARE(boxes.shown, QStringList { named });
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            QVERIFY(!access::part_360_complete(w));
            QCOMPARE(files_and_sizes(s.workspace), before);
            // Not answered: the next press asks again.
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown, QStringList({ named, named }));
            QCOMPARE(files_and_sizes(s.workspace), before);
            return;
        }

        if (answer == QLatin1String("Clean up")) {
            QCOMPARE(boxes.shown,
                QStringList({ named,
                    QStringLiteral("Clean up?|Do you really want to clean up all images in the "
                                   "following folders:\n- TempCamera\n- TempExtracted\n") }));
            QCOMPARE(image_count(camera), 0);
            QCOMPARE(image_count(extracted), 0);
            QVERIFY(!access::part_360_complete(w));
            // The pictures and results are kept in the clean-up folder as they were, the cut
            // picture as the disk left it; nothing is filed.
            const QString kept = s.path(path_type::cleanup);
            QStringList kept_names = pictures.keys() + results.keys();
            kept_names.sort();
            QCOMPARE(QDir(kept).entryList(QDir::Files, QDir::Name), kept_names);
            for (auto it = pictures.begin(); it != pictures.end(); ++it)
                QVERIFY2(bytes_of(kept + "/" + it.key()) == it.value(), qPrintable(it.key()));
            QCOMPARE(image_count(s.path(path_type::originals)), 0);
            QCOMPARE(image_count(s.path(path_type::extracted)), 0);
            // The shot stays open, its 360 part not done.
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            return;
        }

        // Filed without the cut picture's position.
        if (web_spin) {
            QCOMPARE(boxes.shown.size(), 2);
            QCOMPARE(boxes.titles().value(1), QStringLiteral("Can't finalize shot"));
            QVERIFY2(wait_for([&] { return exported.count() == 1; }),
                qPrintable(boxes.shown.join('\n')));
        } else {
            QCOMPARE(exported.count(), 0);
        }
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        // Asked once for the shot.
        QCOMPARE(boxes.shown.count(named), 1);
        for (const QString& box : boxes.shown.mid(web_spin ? 2 : 1))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));

        // The originals: the pictures of the other three pairs, none of the cut one's pair.
        const QString originals = s.path(path_type::originals);
        const QStringList filed_originals = QDir(originals).entryList(QDir::Files, QDir::Name);
        QCOMPARE(filed_originals.size(), 6);
        QList<QImage> expected_originals;
        for (int number = 1; number <= 8; ++number) {
            if ((number - 1) / 2 != cut_pair)
                expected_originals << QImage::fromData(pictures.value(camera_name(number)));
        }
        for (const QString& name : filed_originals) {
            const QImage filed(originals + "/" + name);
            QVERIFY2(!filed.isNull(), qPrintable(name));
            const int found = int(expected_originals.indexOf(filed));
            QVERIFY2(found >= 0, qPrintable(name));
            expected_originals.removeAt(found);
            QVERIFY2(
                !name.contains(QStringLiteral("_%1").arg(cut_pair + 1, 2, 10, QLatin1Char('0'))),
                qPrintable(name));
        }
        QVERIFY(expected_originals.isEmpty());

        // The results: three, each at its own position, the cut pair's position empty.
        const QString filed_extracted = s.path(path_type::extracted);
        const QStringList filed_results = QDir(filed_extracted).entryList(QDir::Files, QDir::Name);
        QCOMPARE(filed_results.size(), 3);
        QStringList positions;
        for (const QString& name : filed_results) {
            const int position
                = name.section(QLatin1Char('_'), -1).section(QLatin1Char('.'), 0, 0).toInt();
            positions << QString::number(position);
            const QString own = QFileInfo(camera_name(2 * position - 1)).completeBaseName()
                + QStringLiteral(".png");
            QVERIFY2(position - 1 != cut_pair, qPrintable(name));
            QVERIFY2(QImage(filed_extracted + "/" + name) == results.value(own),
                qPrintable(name + " is not the result of " + own));
        }
        QCOMPARE(positions.size(), 3);

        // The cut picture and its pair stay in the camera folder as they were; their result is
        // not filed, but kept in the clean-up folder.
        QCOMPARE(QDir(camera).entryList(QDir::Files, QDir::Name),
            QStringList({ camera_name(2 * cut_pair + 1), camera_name(2 * cut_pair + 2) }));
        QCOMPARE(bytes_of(camera + "/" + cut_name), cut_bytes);
        for (const QString& name : filed_results)
            QVERIFY2(QImage(filed_extracted + "/" + name) != results.value(cut_result),
                qPrintable(name));
        QCOMPARE(image_count(extracted), 0);
        const QString kept = s.path(path_type::cleanup);
        QCOMPARE(QDir(kept).entryList(QDir::Files), QStringList { cut_result });
        QVERIFY(QImage(kept + "/" + cut_result) == results.value(cut_result));

        // The web spin: the three filed positions, in their order.
        const QStringList spin = files_below(s.path(path_type::html_360));
        if (!web_spin) {
            QCOMPARE(spin, QStringList());
            return;
        }
        QCOMPARE(spin.filter("index.html").size(), 1);
        const QStringList frames = spin.filter(QRegularExpression("/images/img_\\d+"));
        QVERIFY2(frames.size() == 3, qPrintable(spin.join(", ")));
        for (int i = 0; i < frames.size(); ++i) {
            const QImage frame = QImage(s.path(path_type::html_360) + "/" + frames.at(i))
                                     .convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!frame.isNull(), qPrintable(frames.at(i)));
            const QImage source
                = QImage(filed_extracted + "/" + filed_results.at(i))
                      .scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(source == frame,
                qPrintable(frames.at(i) + " is not made of " + filed_results.at(i)));
        }
    }

    // The shot's last picture (a mask) is left empty by a disk that ran full, and the masking
    // program waits for it to be written: it holds its photo, and answers "busy" for good. The
    // offer for pictures no program can free comes all the same; filed without it, the program
    // is told to forget what it holds, and answers that it is idle. Three positions are filed.
    void an_empty_picture_whose_partner_the_program_holds_is_offered_whatever_it_answers()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(
            s, true, QStringLiteral("--skip-empty-newcomers"), { { "enable_detail_shot", false } });
        turntable.camera->cut_pulse(8, 0);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return program_done(dolmarin, 3); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] {
            return w.copier().get_camera_count_target() > 0
                && w.copier().get_camera_count() >= w.copier().get_camera_count_target();
        }));
        // Holding the photo for its mask, the program is busy.
        QVERIFY(w.copier().background_removal_tool_busy());

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|1 camera pictures of this shot are empty or cut short: "
                           "capt0000008.jpg.\nThey cannot be freed from their background and are "
                           "not handed to Dolmarin.\nThe shot can be filed without their 1 "
                           "positions, which stay empty in the project folders while the pictures "
                           "stay in the folder \"TempCamera\", or the pictures of the shot can be "
                           "cleaned up."));
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.contains("busy"), qPrintable(box));
        QVERIFY(wait_for([&] { return dolmarin.count_event("forgot_photo") == 1; }));
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 6);
        QCOMPARE(image_count(s.path(path_type::extracted)), 3);
        QVERIFY(!w.copier().background_removal_tool_busy());
    }

    // Pressed before Finalize has asked about a cut picture, the web-spin button makes no web
    // spin of a folder that holds the program's result of it: the operator is told, nothing goes
    // to the web-spin program, and once the shot is to be filed without that position the web
    // spin is made of the three results that are filed.
    void a_web_spin_started_before_finalize_holds_no_result_of_a_cut_picture()
    {
        studio s;
        MainWindow& w
            = open_with_masking_tool(s, true, QString(), { { "enable_detail_shot", false } });
        turntable.camera->set_picture_size(640, 480);
        turntable.camera->cut_pulse(5, sim::trigger_camera::half);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(w));
        QVERIFY2(wait_for([&] { return program_done(dolmarin, 4); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_busy(); }));
        QVERIFY2(wait_for([&] {
            return w.copier().get_camera_count_target() > 0
                && w.copier().get_camera_count() >= w.copier().get_camera_count_target()
                && access::button_start_360korvelle(w)->isEnabled();
        }),
            qPrintable(part_360_state(w)));

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.text().contains(QLatin1String("empty or cut short")) ? int(QMessageBox::Yes)
                                                                            : int(QMessageBox::No);
        };
        access::button_start_360korvelle(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't start 360 Korvelle processing|1 files in the folder \"TempExtracted\" are "
                "no results this shot can file: capt0000005.png.\nThe web spin is made of every "
                "file in that folder, so it is not made now. Press Finalize, which names them and "
                "says why, then start the web-spin processing again.") });
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);
        QCOMPARE(exported.count(), 0);
        QCOMPARE(QDir(extracted).entryList(QDir::Files).size(), 4);

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QVERIFY2(!boxes.shown.isEmpty() && boxes.shown.first().contains("empty or cut short"),
            qPrintable(boxes.shown.join("\n")));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(QDir(extracted).entryList(QDir::Files),
            QStringList({ "capt0000001.png", "capt0000003.png", "capt0000007.png" }));
        boxes.shown.clear();
        if (access::button_start_360korvelle(w)->isEnabled())
            access::button_start_360korvelle(w)->click();
        QVERIFY2(
            wait_for([&] { return exported.count() >= 1; }), qPrintable(boxes.shown.join("\n")));
        QCOMPARE(boxes.shown, QStringList());
    }
};

QTEST_MAIN(tst_shot_pictures_cut)
#include "tst_shot_pictures_cut.moc"
