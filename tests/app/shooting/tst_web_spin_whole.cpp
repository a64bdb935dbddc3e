// The web spin filed with a product is whole and its own: through the window's buttons, with the
// simulated turntable, its camera double and the companion-tool simulators on 127.0.0.1. An
// export the web-spin program ended in, one it reported made without writing it, and the output
// of a cancelled shot's export that could not be set aside are never filed as the product's web
// spin: Finalize names what the folder holds and offers to make the web spin again or to file
// the shot without one. The frames, pictures and results filed are counted.
#include "masked_shot_fixture.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <csignal>

using namespace shooting_test;

namespace {

int frames_in(const QString& folder)
{
    return int(files_below(folder).filter(QRegularExpression("(^|/)images/img_\\d+")).size());
}

const QString confirm
    = QStringLiteral("Finalize?|Should the processing of the current shot be finalized?");

const QString ways_on = QStringLiteral(
    "\nMake the web spin again, or finalize the shot without a web spin: the product is then "
    "filed without one, and what the folder holds is not filed.");

} // namespace

class tst_web_spin_whole : public QObject, masked_shot_fixture {
    Q_OBJECT

    MainWindow& open_masked(studio& s, const QString& options = QString())
    {
        return open_with_masking_tool(s, true, options, { { "enable_detail_shot", false } });
    }

    // The masked shot of four positions taken and freed, the program idle.
    bool shot_freed(MainWindow& w, studio& s)
    {
        return take_the_360(w) && wait_for([&] {
            return image_count(s.path(path_type::temp_extracted)) == 4 && part_360_counted(w)
                && !w.copier().background_removal_tool_busy();
        });
    }

    // The web-spin program has ended, and the window knows it.
    static bool end_web_spin_program(MainWindow& w)
    {
        const QProcess& program = w.copier().tool_korvelle().child();
        return ::kill(pid_t(program.processId()), SIGKILL) == 0 && wait_for([&] {
            return program.state() == QProcess::NotRunning
                && !w.copier().tool_korvelle().is_connected()
                && w.copier().korvelle_exports_under_way() == 0;
        });
    }

    // Filed whole, with a web spin of four frames and its index, or (`with_web_spin` false)
    // without a web spin.
    static void filed(studio& s, const QString& product, bool with_web_spin)
    {
        const QString folder = s.workspace + "/Spring/" + product;
        QCOMPARE(image_count(folder + "/Originals"), 8);
        QCOMPARE(image_count(folder + "/Extracted from Background"), 4);
        const QStringList spin = files_below(folder + "/HTML 360");
        QCOMPARE(frames_in(folder + "/HTML 360"), with_web_spin ? 4 : 0);
        QCOMPARE(spin.filter("index.html").size(), with_web_spin ? 1 : 0);
    }

private slots:
    void initTestCase() { init_test_case("tst_web_spin_whole"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // The web-spin program ends during its export, two frames written: the export ended without
    // a web spin, and what it wrote is no web spin of the product. Finalize names it; made
    // again, the product is filed with its whole web spin; filed without, no web spin is filed
    // and what the folder held goes to "Cleanup".
    void an_export_the_program_ended_in_is_not_filed_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("made again") << true;
        QTest::newRow("filed without it") << false;
    }

    void an_export_the_program_ended_in_is_not_filed()
    {
        QFETCH(bool, again);
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--export-stops-after 2"));
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const sim::record_file korvelle = s.tools.record("korvelle");
        QVERIFY(shot_freed(w, s));
        access::button_start_360korvelle(w)->click();
        QVERIFY(wait_for([&] { return korvelle.count_event("export_stood_still") == 1; }));
        box_log boxes;
        boxes.answer = [again](ov::message_box& box) {
            if (box.text().startsWith("The folder \"TempHtml360\" holds"))
                return int(again ? QMessageBox::Yes : QMessageBox::No);
            return int(QMessageBox::Yes);
        };
        QVERIFY(end_web_spin_program(w));
        QCOMPARE(boxes.titles(), QStringList { "360 Korvelle did not finish" });
        // The program started again makes whole exports.
        s.tools.set_options(QStringLiteral("--pairs"));

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.value(0),
            QStringLiteral("Finalize?|The folder \"TempHtml360\" holds 2 files of a web-spin "
                           "export that did not finish (360 Korvelle ended during it, or stopped "
                           "half way): it has no index.html.")
                + ways_on);
        if (again) {
            QCOMPARE(boxes.shown.value(1),
                QStringLiteral("Can't finalize shot|Can't finalize shot yet: its web spin is "
                               "being made.\nPlease press Finalize again once it is done."));
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            QVERIFY(wait_for([&] { return exported.count() == 1; }));
            boxes.shown.clear();
            file_the_shot(w, boxes);
            QCOMPARE(boxes.shown, QStringList { confirm });
        } else {
            QCOMPARE(boxes.shown.mid(1), QStringList { confirm });
        }
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        filed(s, "B-17", again);
        // What the ended export wrote lies in "Cleanup", not in the product's folder.
        QCOMPARE(frames_in(s.workspace + "/Cleanup/TempHtml360"), 2);
    }

    // The web-spin program reports its export made but wrote nothing (a folder it cannot
    // write). The report is told as an export that did not finish, and Finalize does not file
    // the product as if it had its web spin: it names what happened and files it without one
    // only as the operator chooses.
    void an_export_reported_made_that_wrote_nothing_is_told()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--export-writes-nothing"));
        const sim::record_file korvelle = s.tools.record("korvelle");
        QVERIFY(shot_freed(w, s));
        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.text().contains("holds nothing of it") ? int(QMessageBox::No)
                                                              : int(QMessageBox::Yes);
        };
        access::button_start_360korvelle(w)->click();
        QVERIFY(wait_for([&] { return korvelle.count_event("export_wrote_nothing") == 1; }));
        QVERIFY(wait_for([&] { return boxes.shown.size() == 1; }));
        QCOMPARE(boxes.shown.first(),
            QStringLiteral("360 Korvelle did not finish|360 Korvelle reported this shot's web "
                           "spin made, but wrote nothing of it into the folder \"TempHtml360\" (a "
                           "full disk, or a folder it could not write).\nPlease check 360 "
                           "Korvelle and the disk, then start the web-spin processing again."));
        QVERIFY(access::button_start_360korvelle(w)->isEnabled());

        boxes.shown.clear();
        press_finalize_until_done(w);
        QCOMPARE(boxes.shown,
            QStringList({ QStringLiteral("Finalize?|360 Korvelle reported this shot's web spin "
                                         "made, but the folder \"TempHtml360\" holds nothing of "
                                         "it.")
                    + ways_on,
                confirm }));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        filed(s, "B-17", false);
    }

    // A shot is cancelled while its web spin is being made, and a file stands where "Cleanup"
    // would be: the export's output cannot be set aside when it ends, and stays. The operator
    // removes the pictures by hand and takes the next product, whose own web spin is not made
    // over the stale one. Finalize names the web spin that no export of this
    // shot wrote: it cannot be moved away, so it cannot be made again; filed without a web spin,
    // the stale output is not filed with the product.
    void an_ended_shots_web_spin_is_never_filed_with_the_next()
    {
        studio s;
        MainWindow& w = open_masked(s, QStringLiteral("--export-time 3000"));
        // The next shot's pictures take names of their own.
        turntable.camera->set_numbering(sim::trigger_camera::numbering::at_pulse);
        const sim::record_file korvelle = s.tools.record("korvelle");
        QVERIFY(shot_freed(w, s));
        access::button_start_360korvelle(w)->click();
        // The program has the export.
        QVERIFY(wait_for([&] {
            return tool_test::names_of(tool_test::requests_since_start(korvelle))
                .contains(QStringLiteral("DoAction:Export"));
        }));
        QVERIFY(QDir(s.workspace + "/Cleanup").removeRecursively());
        QFile blocker(s.workspace + "/Cleanup");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            if (box.text().contains("Continue without cleaning up"))
                return int(QMessageBox::No);
            if (box.text().startsWith("The folder \"TempHtml360\" holds a web spin"))
                return int(QMessageBox::Yes);
            return int(QMessageBox::Yes);
        };
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(wait_for([&] { return korvelle.count_event("output") >= 1; }));
        QVERIFY(wait_for([&] { return w.copier().korvelle_exports_under_way() == 0; }));
        QCOMPARE(frames_in(s.path(path_type::temp_html_360)), 4);
        // The cancelled shot's pictures and results the operator removes by hand; its web spin
        // is left where it is.
        for (const path_type folder : { path_type::temp_camera, path_type::temp_extracted }) {
            QVERIFY(QDir(s.path(folder)).removeRecursively());
            QVERIFY(QDir().mkpath(s.path(folder)));
        }

        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(shot_freed(w, s));
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QVERIFY2(boxes.shown.value(0).startsWith(
                     "Finalize?|The folder \"TempHtml360\" holds a web spin that no export of "
                     "this shot wrote"),
            qPrintable(boxes.shown.join("\n")));
        QCOMPARE(boxes.titles().value(1), QStringLiteral("Can't finalize shot"));
        QVERIFY2(boxes.shown.value(1).contains("could not be moved into the folder \"Cleanup\""),
            qPrintable(boxes.shown.value(1)));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);

        boxes.answer = [](ov::message_box& box) {
            if (box.text().startsWith("The folder \"TempHtml360\" holds a web spin"))
                return int(QMessageBox::No);
            return int(QMessageBox::Yes);
        };
        boxes.shown.clear();
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        const QString b18 = s.workspace + "/Spring/B-18";
        QCOMPARE(image_count(b18 + "/Extracted from Background"), 4);
        QCOMPARE(frames_in(b18 + "/HTML 360"), 0);
        // The stale output stays where it was, filed with no product.
        QCOMPARE(frames_in(s.path(path_type::temp_html_360)), 4);
    }
};

QTEST_MAIN(tst_web_spin_whole)
#include "tst_web_spin_whole.moc"
