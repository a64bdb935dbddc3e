// Finalize files what a shot made, never less: through the window's buttons, with the simulated
// turntable, its camera double and the companion-tool simulators on 127.0.0.1. A press while the
// web spin is being made waits for it, also for one begun within the press's own wait, and for
// one whose connection dropped and was made again; an export that never reports may be left out,
// and an export of a shot cancelled or filed holds no later shot; a whole 360 part left by a
// restart gets its web spin; the pictures left over by a restart are filed under the names typed
// into the panel; the connection to the masking program lost and made again is told as what it
// is.
#include "masked_shot_fixture.h"

#include "ov/application/language.h"

#include <QtCore/QFile>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <csignal>
#include <iostream>
#include <string>

using namespace shooting_test;

namespace {

const QString web_spin_being_made = QStringLiteral(
    "Can't finalize shot|Can't finalize shot yet: its web spin is being made.\nPlease press "
    "Finalize again once it is done.");
const QString freed_and_web_spin_being_made = QStringLiteral(
    "Can't finalize shot|Can't finalize shot yet: all images of this shot are freed from their "
    "background now, and its web spin is being made.\nPlease press Finalize again once it is "
    "done.");
const QString details_missing = QStringLiteral(
    "Finalize?|The current shot can't be finalized.\nThe following steps need to be completed "
    "before the shot can be finalized:\n- Details\n\nPlease complete the steps and click the "
    "Finalize button again.");
const QString confirm
    = QStringLiteral("Finalize?|Should the processing of the current shot be finalized?");

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// What the program writes to standard output meanwhile (the shot's log lines go there), kept
// and still written out.
class stdout_capture : private std::streambuf {
public:
    stdout_capture()
        : previous(std::cout.rdbuf(this))
    {
    }
    ~stdout_capture() override { std::cout.rdbuf(previous); }
    int count(const std::string& part) const
    {
        int found = 0;
        for (std::size_t at = captured.find(part); at != std::string::npos;
             at = captured.find(part, at + part.size()))
            ++found;
        return found;
    }

private:
    int overflow(int c) override
    {
        if (c != traits_type::eof())
            captured += char(c);
        return previous->sputc(char(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        captured.append(text, std::size_t(size));
        return previous->sputn(text, size);
    }
    int sync() override { return previous->pubsync(); }

    std::string captured;
    std::streambuf* previous;
};

} // namespace

class tst_shot_filed_whole : public QObject, masked_shot_fixture {
    Q_OBJECT

private slots:
    void initTestCase() { init_test_case("tst_shot_filed_whole"); }
    void init() { init_test(); }
    void cleanup() { cleanup_test(); }

    // The web spin starts by itself once the shot's pictures are processed and takes a few
    // seconds. Finalize pressed meanwhile says so and files nothing; pressed again once the
    // export is done, it files the product with its web spin. An export that fails is told, and
    // the press offers to make the web spin again or to file the shot without one.
    void finalize_waits_for_the_web_spin_under_way_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("export_fails");
        QTest::newRow("masked pairs") << 2 << false;
        QTest::newRow("no background removal") << 1 << false;
        QTest::newRow("the export fails") << 2 << true;
    }

    void finalize_waits_for_the_web_spin_under_way()
    {
        QFETCH(int, method);
        QFETCH(bool, export_fails);
        studio s;
        settings(s, 4, 1, method);
        s.set(settings_keys::run_kv_automatically, true);
        s.set(settings_keys::start_in_automatic_mode, method != 1);
        s.tools.set_options(QStringLiteral("--pairs --export-time 3000"));
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        if (method != 1) {
            const QString unanswered = tool_unanswered(s, w, "dolmarin");
            QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        }
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        QSignalSpy failed(&w.copier(), &file_copier::korvelle_failed);

        box_log boxes;
        QVERIFY(take_the_360(w, method == 1 ? 4 : 8));
        QVERIFY2(wait_for([&] { return w.copier().korvelle_exports_under_way() > 0; }),
            qPrintable(part_360_state(w)));
        // Read once the camera watch has counted the whole shot.
        QVERIFY2(wait_for([&] { return part_360_counted(w); }), qPrintable(part_360_state(w)));
        access::button_finalize(w)->click();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList({ web_spin_being_made, web_spin_being_made }));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(s.path(path_type::originals)), 0);

        if (export_fails) {
            const QProcess& program = w.copier().tool_korvelle().child();
            QVERIFY(::kill(pid_t(program.processId()), SIGKILL) == 0);
            QVERIFY(wait_for([&] { return failed.count() == 1; }));
            QCOMPARE(exported.count(), 0);
            QCOMPARE(boxes.titles().last(), QStringLiteral("360 Korvelle did not finish"));
        } else {
            QVERIFY(wait_for([&] { return exported.count() == 1; }));
        }
        boxes.shown.clear();
        // The failed export left no web spin: filed without one only as the operator chooses.
        boxes.answer = [](ov::message_box& box) {
            return box.text().startsWith("360 Korvelle ended before it finished")
                ? int(QMessageBox::No)
                : int(QMessageBox::Yes);
        };
        access::button_finalize(w)->click();
        if (export_fails)
            QCOMPARE(boxes.shown,
                QStringList(
                    { QStringLiteral("Finalize?|360 Korvelle ended before it finished this shot's "
                                     "web spin, and the folder \"TempHtml360\" holds nothing of "
                                     "it.\nMake the web spin again, or finalize the shot without a "
                                     "web spin: the product is then filed without one, and what "
                                     "the folder holds is not filed."),
                        confirm }));
        else
            QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 8 / (method == 1 ? 2 : 1));
        QCOMPARE(image_count(s.path(path_type::extracted)), method == 1 ? 0 : 4);
        // The export is in the product's folder, or, failed, nowhere; none waits in the
        // temporary folder for a finalisation that will not come.
        const QStringList spin = files_below(s.path(path_type::html_360));
        QCOMPARE(spin.filter("index.html").size(), export_fails ? 0 : 1);
        QCOMPARE(files_below(s.path(path_type::temp_html_360)), QStringList());
    }

    // The connection to the web-spin program closes as one of the export's commands arrives,
    // the program running on, and is made again within moments: what the program had not replied
    // to goes out again on it, the web spin is made, and Finalize files the product with it.
    void a_web_spin_whose_connection_drops_is_made_data()
    {
        QTest::addColumn<QString>("drop_on");
        QTest::newRow("reset") << "DoAction:Reset";
        QTest::newRow("export location") << "SetPath:ExportLocation";
        QTest::newRow("input") << "LoadFiles";
        QTest::newRow("export") << "DoAction:Export";
    }

    void a_web_spin_whose_connection_drops_is_made()
    {
        QFETCH(QString, drop_on);
        studio s;
        settings(s, 4, 1, 1);
        s.set(settings_keys::run_kv_automatically, true);
        s.tools.set_options(QStringLiteral("--drop-on ") + drop_on);
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        QSignalSpy failed(&w.copier(), &file_copier::korvelle_failed);
        const sim::record_file korvelle = s.tools.record("korvelle");

        box_log boxes;
        QVERIFY(take_the_360(w, 4));
        QVERIFY2(wait_for([&] { return korvelle.count_event("dropped_on") == 1; }),
            qPrintable(tool_test::record_summary(korvelle)));
        QVERIFY2(wait_for([&] { return exported.count() == 1; }),
            qPrintable(tool_test::record_summary(korvelle)));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(korvelle.count_event("started"), 1);
        QCOMPARE(boxes.shown, QStringList());

        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 4);
        QCOMPARE(files_below(s.path(path_type::html_360)).filter("index.html").size(), 1);
        QCOMPARE(files_below(s.path(path_type::temp_html_360)), QStringList());
    }

    // The web-spin program begins the export and never reports it. Once its report limit has run
    // out it is told as not answering, and Finalize offers to wait on or to file the shot without
    // its web spin: "Wait" files nothing, "Finalize without web spin" files the product without
    // it. The next shot's Finalize is not held by that export.
    void an_export_that_never_reports_may_be_left_out_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("part_written");
        QTest::newRow("nothing written") << "--endless-export" << false;
        QTest::newRow("a frame written") << "--export-stops-after 1" << true;
    }

    void an_export_that_never_reports_may_be_left_out()
    {
        QFETCH(QString, options);
        QFETCH(bool, part_written);
        studio s;
        settings(s, 4, 1, 1);
        s.set(settings_keys::run_kv_automatically, true);
        s.tools.set_options(options);
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        w.copier().set_korvelle_report_limit(3000);
        QSignalSpy silent(&w.copier(), &file_copier::korvelle_not_answering);

        box_log boxes;
        QStringList buttons;
        boxes.answer = [&buttons](ov::message_box& box) {
            for (QAbstractButton* button : box.buttons())
                buttons << button->text();
            return int(QMessageBox::No);
        };
        QVERIFY(take_the_360(w, 4));
        QVERIFY(wait_for([&] { return silent.count() == 1; }));
        const QString told = QStringLiteral(
            "360 Korvelle does not answer|360 Korvelle has not reported the end of the web-spin "
            "export within 3 seconds and may hang.\nPlease check 360 Korvelle and restart it if "
            "it hangs. Finalize lets you wait for the web spin or finalize the shot without it.");
        QCOMPARE(boxes.shown, QStringList { told });

        const QString offered = QStringLiteral(
            "Can't finalize shot|Can't finalize shot yet: 360 Korvelle has not reported the end "
            "of this shot's web spin within 3 seconds, and may hang.\nWait for the web spin, or "
            "finalize the shot without it: the product is then filed without a web spin.");
        boxes.shown.clear();
        buttons.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { offered });
        buttons.sort();
        QCOMPARE(buttons, QStringList({ "Finalize without web spin", "Wait" }));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(s.path(path_type::originals)), 0);

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList({ offered, confirm }));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 4);
        // What the export wrote is no web spin of the product: it is set aside, not filed.
        QCOMPARE(files_below(s.path(path_type::html_360)), QStringList());
        QCOMPARE(files_below(s.path(path_type::temp_html_360)), QStringList());
        QCOMPARE(files_below(s.workspace + "/Cleanup").filter("img_001.jpg").size(),
            part_written ? 1 : 0);
        // Past its bound, and its shot filed without it, it holds no export of a later shot.
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);

        // The next shot, without a web spin of its own: the export of the shot before, still
        // under way, does not hold it.
        s.set(settings_keys::run_kv_automatically, false);
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w, 4));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }), qPrintable(part_360_state(w)));
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 4);
    }

    // A shot is cancelled while its web spin is being made; the next shot, which has no web spin
    // of its own, is filed at its first Finalize: the export still under way is the cancelled
    // shot's.
    void a_web_spin_of_a_cancelled_shot_holds_no_later_shot()
    {
        studio s;
        settings(s, 4, 1, 1);
        s.set(settings_keys::run_kv_automatically, true);
        s.tools.set_options(QStringLiteral("--export-time 600000"));
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w, 4));
        QVERIFY(wait_for([&] { return w.copier().korvelle_exports_under_way() == 1; }));
        QVERIFY(access::button_cancel(w)->isEnabled());
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        s.set(settings_keys::run_kv_automatically, false);
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w, 4));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }), qPrintable(part_360_state(w)));
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 4);
        // Still under way in the program, or dropped at the cancel before it went out.
        QVERIFY(w.copier().korvelle_exports_under_way() <= 1);
        QCOMPARE(w.copier().korvelle_exports_of_shot(), 0);
    }

    // A shot is cancelled while its web spin is being made, and the next product's shot, which
    // makes one as well, follows at once. The program makes one export at a time: the next
    // product's goes out once the cancelled one has ended, what the cancelled one wrote is set
    // aside, and the product is filed with its own web spin, made after its own Export.
    void the_next_products_web_spin_waits_for_the_cancelled_one()
    {
        studio s;
        settings(s, 4, 1, 1);
        s.set(settings_keys::run_kv_automatically, true);
        s.tools.set_options(QStringLiteral("--export-time 4000"));
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w, 4));
        const sim::record_file record = s.tools.record(QStringLiteral("korvelle"));
        QVERIFY(wait_for([&] { return record.commands_in().count("DoAction:Export") == 1; }));
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w, 4));
        QVERIFY2(wait_for([&] { return part_360_counted(w); }), qPrintable(part_360_state(w)));
        QVERIFY(wait_for([&] { return w.copier().korvelle_exports_under_way() == 2; }));
        boxes.shown.clear();
        access::button_finalize(w)->click();
        // The box names the export this shot's web spin waits for.
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot yet: its web spin waits until 360 "
                "Korvelle has finished the web spin of a shot that has ended, which it is still "
                "making.\nPlease press Finalize again once it is done, or check 360 Korvelle and "
                "restart it if it hangs.") });
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 0);

        QVERIFY(wait_for([&] { return exported.count() == 1; }));
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 4);

        // Two Exports, neither refused; the second after the first's report.
        QStringList exports;
        QSet<qint64> export_ids;
        for (const QVariantMap& line : record.lines()) {
            const QString kind = line.value(QStringLiteral("kind")).toString();
            if (line.value(QStringLiteral("dir")) == QLatin1String("in") && kind == "request"
                && line.value(QStringLiteral("args")).toMap().value("Name") == "Export") {
                exports << QStringLiteral("export");
                export_ids << line.value(QStringLiteral("id")).toLongLong();
            } else if (line.value(QStringLiteral("dir")) == QLatin1String("out")
                && kind == "request") {
                exports << QStringLiteral("report");
            } else if (line.value(QStringLiteral("dir")) == QLatin1String("out") && kind == "reply"
                && export_ids.contains(line.value(QStringLiteral("id")).toLongLong())) {
                QCOMPARE(line.value(QStringLiteral("value")), QVariant(true));
            }
        }
        QCOMPARE(exports, QStringList({ "export", "report", "export", "report" }));
        // The product's web spin and, set aside, the cancelled shot's: one each, four frames.
        const QStringList filed = files_below(s.workspace + "/Spring/B-18");
        QCOMPARE(filed.filter("index.html").size(), 1);
        QCOMPARE(filed.filter(QRegularExpression("/images/img_\\d+")).size(), 4);
        QCOMPARE(files_below(s.path(path_type::cleanup)).filter("index.html").size(), 1);
        QCOMPARE(files_below(s.path(path_type::temp_html_360)), QStringList());
    }

    // The masking program frees the shot's last pair while Finalize asks it whether it is busy
    // (its answer comes late, or the question's connection closes and is made again under it):
    // the shot's part is complete within that wait and its web spin starts, and takes longer
    // than the wait. The press asks again after the wait and does not file the product without
    // it; the press after the export files it whole.
    void a_web_spin_begun_within_the_busy_question_is_waited_for_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("answered late") << QString();
        QTest::newRow("connection made again") << QStringLiteral("--drop-on Query#2");
    }

    void a_web_spin_begun_within_the_busy_question_is_waited_for()
    {
        QFETCH(QString, options);
        studio s;
        MainWindow& w = open_with_masking_tool(s, true,
            QStringLiteral("--image-time 1000 --late-on Query --late 3000 --export-time 6000 ")
                + options,
            { { "enable_detail_shot", false } });
        s.set(settings_keys::run_kv_automatically, true);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w));
        QVERIFY2(
            wait_for([&] { return image_count(extracted) >= 3; }), qPrintable(part_360_state(w)));
        const QString originals = s.path(path_type::originals);
        const QString html_360 = s.path(path_type::html_360);
        access::button_finalize(w)->click();
        // Unless a machine slow past the export's time saw it done within the wait.
        if (access::current_shot_type(w) != shot_type::none) {
            QCOMPARE(boxes.shown.size(), 1);
            QVERIFY2(boxes.shown.first() == web_spin_being_made
                    || boxes.shown.first() == freed_and_web_spin_being_made,
                qPrintable(boxes.shown.first()));
            QCOMPARE(image_count(originals), 0);
            QVERIFY(wait_for([&] { return exported.count() == 1; }));
            boxes.shown.clear();
            access::button_finalize(w)->click();
        }
        QCOMPARE(boxes.shown, QStringList { confirm });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(files_below(html_360).filter("index.html").size(), 1);
        QCOMPARE(image_count(originals), 8);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
    }

    // In German too the box says whose web spin is being made: the shot's, not the reader's.
    void the_web_spin_being_made_is_told_as_the_shots_in_german()
    {
        QObject translators;
        ov::install_translators(&translators, QStringLiteral("de"));
        studio s;
        settings(s, 4, 1, 1);
        s.set(settings_keys::run_kv_automatically, true);
        // An export that outlasts the test: Finalize is pressed while it runs.
        s.tools.set_options(QStringLiteral("--export-time 600000"));
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        box_log boxes;
        QVERIFY(take_the_360(w, 4));
        QVERIFY2(wait_for([&] { return w.copier().korvelle_exports_under_way() > 0; }),
            qPrintable(part_360_state(w)));
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Aufnahme kann nicht abgeschlossen werden|Die Aufnahme kann noch nicht "
                "abgeschlossen werden: Der Web-Spin der Aufnahme wird erstellt.\nBitte klicken "
                "Sie erneut auf „Abschließen“, sobald er fertig ist.") });
    }

    // Tessaline is closed with every pair of a 360 shot freed and no web spin made (its
    // automatic start was off), and started again: no shot is under way. The 360 part the
    // temporary folders hold is whole, so it counts complete, and its web spin is made as it
    // would have been without the restart: by itself when the automatic start is on now
    // (Finalize waits for it), by the web-spin button otherwise. The product is filed with it.
    void a_whole_360_part_left_by_a_restart_gets_its_web_spin_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("made by itself") << true;
        QTest::newRow("made by the button") << false;
    }

    void a_whole_360_part_left_by_a_restart_gets_its_web_spin()
    {
        QFETCH(bool, automatic);
        studio s;
        MainWindow* w = &open_with_masking_tool(s, true);
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(take_the_360(*w));
        QVERIFY2(wait_for([&] { return access::part_360_complete(*w); }),
            qPrintable(part_360_state(*w)));
        QCOMPARE(image_count(extracted), 4);
        QCOMPARE(w->copier().korvelle_exports_under_way(), 0);

        s.window.reset();
        s.set(settings_keys::run_kv_automatically, automatic);
        w = &open(s);
        const QString unanswered = tool_unanswered(s, *w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        QCOMPARE(access::current_shot_type(*w), shot_type::none);
        QSignalSpy exported(&w->copier(), &file_copier::korvelle_done);

        box_log boxes;
        if (automatic) {
            access::button_finalize(*w)->click();
            QCOMPARE(boxes.shown, QStringList { freed_and_web_spin_being_made });
            QVERIFY(wait_for([&] { return exported.count() == 1; }));
        } else {
            // The part is no missing step: only the details are. "No" at the last question
            // leaves the shot, and the web-spin button makes its web spin.
            boxes.answer = [](ov::message_box& box) {
                return box.text().startsWith("Should the processing") ? int(QMessageBox::No)
                                                                      : int(QMessageBox::Yes);
            };
            access::button_finalize(*w)->click();
            QCOMPARE(boxes.shown, QStringList({ details_missing, confirm }));
            QVERIFY(access::button_start_360korvelle(*w)->isEnabled());
            access::button_start_360korvelle(*w)->click();
            QVERIFY(wait_for([&] { return exported.count() == 1; }));
        }
        QVERIFY(access::part_360_complete(*w));

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(*w)->click();
        QCOMPARE(boxes.shown, QStringList({ details_missing, confirm }));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
        QCOMPARE(files_below(s.path(path_type::html_360)).filter("index.html").size(), 1);
        QCOMPARE(files_below(s.path(path_type::temp_html_360)), QStringList());
    }

    // Tessaline ends while the web-spin program writes the export of a whole 360 part (its
    // first frame written, no config or index yet), and is started again. The part counts
    // complete, but the part of an export is no web spin: it is set aside in the clean-up
    // folder, the operator is told where, and the web spin is made again, by itself or by the
    // button as the automatic start says. The product is filed with the whole web spin.
    void a_web_spin_cut_short_by_a_restart_is_made_again_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("made by itself") << true;
        QTest::newRow("made by the button") << false;
    }

    void a_web_spin_cut_short_by_a_restart_is_made_again()
    {
        QFETCH(bool, automatic);
        studio s;
        MainWindow* w = &open_with_masking_tool(s, true, QStringLiteral("--export-stops-after 1"));
        s.set(settings_keys::run_kv_automatically, true);
        const sim::record_file korvelle = s.tools.record("korvelle");
        QVERIFY(take_the_360(*w));
        QVERIFY2(wait_for([&] { return korvelle.count_event("export_stood_still") == 1; }),
            qPrintable(part_360_state(*w)));
        const QString spin = s.path(path_type::temp_html_360);
        QCOMPARE(files_below(spin).filter("images/").size(), 1);
        QCOMPARE(files_below(spin).filter("index.html").size(), 0);

        s.window.reset();
        s.tools.set_options(QStringLiteral("--pairs"));
        s.set(settings_keys::run_kv_automatically, automatic);
        w = &open(s);
        const QString unanswered = tool_unanswered(s, *w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        QSignalSpy exported(&w->copier(), &file_copier::korvelle_done);

        const QString aside = s.workspace + "/Cleanup/TempHtml360";
        const QString cut_short = QStringLiteral(
            "Web spin not finished|The web spin of the 360 part left in the workspace was not "
            "finished when the program ended: its export has no index.html. What it had "
            "written "
            "was moved to\n%1\nand is not filed with the shot.\n\n%2")
                                      .arg(aside,
                                          automatic ? "The web spin is made again now."
                                                    : "Please generate the web spin again before "
                                                      "you finalize.");
        box_log boxes;
        if (automatic) {
            access::button_finalize(*w)->click();
            QCOMPARE(boxes.shown, QStringList({ cut_short, freed_and_web_spin_being_made }));
        } else {
            boxes.answer = [](ov::message_box& box) {
                return box.text().startsWith("Should the processing") ? int(QMessageBox::No)
                                                                      : int(QMessageBox::Yes);
            };
            access::button_finalize(*w)->click();
            QCOMPARE(boxes.shown, QStringList({ cut_short, details_missing, confirm }));
            QVERIFY(access::button_start_360korvelle(*w)->isEnabled());
            access::button_start_360korvelle(*w)->click();
        }
        QVERIFY(wait_for([&] { return exported.count() == 1; }));
        QCOMPARE(files_below(aside).filter("images/").size(), 1);

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(*w)->click();
        QCOMPARE(boxes.shown, QStringList({ details_missing, confirm }));
        const QStringList filed = files_below(s.path(path_type::html_360));
        QCOMPARE(filed.filter("index.html").size(), 1);
        QCOMPARE(filed.filter("images/").size(), 4);
        QCOMPARE(files_below(s.path(path_type::temp_html_360)), QStringList());
    }

    // Files put into the export folder during the shot (one by hand, a copy of a result) are no
    // results of it: the web spin is made of the shot's results only, a frame for each
    // position, and Finalize says where the files went. The shot is filed with its own results.
    void files_that_are_no_results_stay_out_of_the_web_spin()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        s.set(settings_keys::run_kv_automatically, true);
        const QString extracted = s.path(path_type::temp_extracted);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);

        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, s.path(path_type::temp_camera)));
        QVERIFY(wait_for([&] { return image_count(extracted) > 0; }));
        const QString first = pictures_in_order(extracted).first();
        const QString copy = QFileInfo(first).completeBaseName() + " copy.png";
        QVERIFY(QFile::copy(first, extracted + "/" + copy));
        QVERIFY(QFile::copy(first, extracted + "/stray.png"));
        QVERIFY(finish_the_360(w, shots));
        QVERIFY2(wait_for([&] { return exported.count() == 1; }), qPrintable(part_360_state(w)));
        QCOMPARE(files_below(s.path(path_type::temp_html_360)).filter("images/").size(), 4);
        QCOMPARE(image_count(s.workspace + "/Cleanup"), 2);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList({ QStringLiteral("Finalize?|2 files in the folder \"TempExtracted\" are no "
                                         "results of this shot's pictures and were moved to the "
                                         "folder \"Cleanup\" before its web spin was made: "
                                         "%1, stray.png.\nThey are not filed with the shot.")
                              .arg(copy),
                details_missing, confirm }));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
        QCOMPARE(files_below(s.path(path_type::html_360)).filter("images/").size(), 4);
        QCOMPARE(QDir(s.workspace + "/Cleanup").entryList(QDir::Files),
            QStringList({ copy, QStringLiteral("stray.png") }));
    }

    // A part cut short by the end of the program (two of the four positions taken, both freed)
    // is no whole part: it stays a missing step, and no web spin is made of it.
    void a_part_cut_short_by_a_restart_stays_incomplete()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        QVERIFY(QDir().mkpath(s.workspace + "/TempExtracted"));
        QVERIFY(free_by_hand(
            pictures_in_order(s.workspace + "/TempCamera"), 0, 2, s.workspace + "/TempExtracted"));
        settings(s, 4, 1, 2);
        s.set(settings_keys::run_kv_automatically, true);
        MainWindow& w = open(s, { { "enable_detail_shot", false } });

        box_log boxes;
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral("Finalize?|The current shot can't be finalized.\nThe "
                                         "following steps need to be "
                                         "completed before the shot can be finalized:\n- "
                                         "Turntable\n\nPlease complete the "
                                         "steps and click the Finalize button again.") });
        QVERIFY(!access::part_360_complete(w));
        QVERIFY(!access::auto_kv_triggered(w));
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);
    }

    // A whole 360 part left by a restart whose pairs are not all freed (two of the four) is no
    // complete part either: Finalize says what is not freed, and no web spin is made of it.
    void a_part_left_by_a_restart_with_pairs_not_freed_stays_incomplete()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 8, 1, "capt000%1.jpg"));
        QVERIFY(QDir().mkpath(s.workspace + "/TempExtracted"));
        QVERIFY(free_by_hand(
            pictures_in_order(s.workspace + "/TempCamera"), 0, 2, s.workspace + "/TempExtracted"));
        MainWindow& w = open_with_masking_tool(s, true);
        s.set(settings_keys::run_kv_automatically, true);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QVERIFY2(boxes.shown.first().contains("2 images"), qPrintable(boxes.shown.first()));
        QVERIFY(!access::part_360_complete(w));
        QVERIFY(!access::auto_kv_triggered(w));
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);
        QCOMPARE(image_count(s.workspace + "/TempCamera"), 8);
    }

    // Tessaline is closed in the turntable steps of a 360 shot whose masking program was
    // killed, with pairs not freed, and started again. The operator types other names into the
    // panel's fields, hands the pairs over through Finalize and presses Finalize again: the
    // pictures are filed under the names typed.
    void pictures_left_over_are_filed_under_the_names_typed_in_the_panel()
    {
        studio s;
        MainWindow* w = &open_with_masking_tool(s, true);
        QVERIFY(a_360_whose_masking_tool_ends(*w, s, SIGKILL) >= 0);
        const QString extracted = s.path(path_type::temp_extracted);
        QVERIFY(image_count(extracted) < 4);

        s.window.reset();
        w = &open(s, {}, false, false);
        const QString unanswered = tool_unanswered(s, *w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        QVERIFY(w->copier().get_project_name().isEmpty());
        QTest::keyClicks(access::combo_project(*w)->lineEdit(), QStringLiteral("Autumn"));
        QTest::keyClicks(access::edit_product_id(*w), QStringLiteral("C-3"));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(*w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Can't finalize shot" });
        QVERIFY(wait_for([&] { return image_count(extracted) == 4; }));

        boxes.shown.clear();
        access::button_finalize(*w)->click();
        QCOMPARE(boxes.shown, QStringList({ details_missing, confirm }));
        QCOMPARE(image_count(s.workspace + "/Autumn/C-3/Originals"), 8);
        QCOMPARE(image_count(s.workspace + "/Autumn/C-3/Extracted from Background"), 4);
        QCOMPARE(image_count(s.workspace + "/TempCamera"), 0);
        QVERIFY(!QFileInfo::exists(s.workspace + "/Spring"));
        QVERIFY(w->database().shot_exists(QStringLiteral("Autumn_C-3")));
    }

    // Empty panel fields after the restart are refused as at a start, and nothing moves.
    void pictures_left_over_wait_for_names_in_the_panel()
    {
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        settings(s, 4, 1, 1);
        MainWindow& w = open(s, { { "enable_detail_shot", false } }, false, false);
        box_log boxes;
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Please fill in all required fields" });
        QCOMPARE(image_count(s.workspace + "/TempCamera"), 4);
        QVERIFY(!access::names_taken_since_start(w));
    }

    // The pictures of a 360 part left over by a restart, filed under the names in the panel,
    // are recorded in the project database as a shot's are: the next shot of the product is
    // asked about. A product shot before is asked about first: "No" files nothing and a second
    // press asks again, "Yes" files it.
    void pictures_left_over_are_recorded_as_a_shot_data()
    {
        QTest::addColumn<bool>("shot_before");
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("a new product") << false << true;
        QTest::newRow("a product shot before, kept") << true << false;
        QTest::newRow("a product shot before, overwritten") << true << true;
    }

    void pictures_left_over_are_recorded_as_a_shot()
    {
        QFETCH(bool, shot_before);
        QFETCH(bool, overwrite);
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        settings(s, 4, 1, 1);
        MainWindow& w = open(s, { { "enable_detail_shot", false } }, false, false);
        QTest::keyClicks(access::combo_project(w)->lineEdit(), QStringLiteral("Autumn"));
        QTest::keyClicks(access::edit_product_id(w), QStringLiteral("C-3"));
        const auto rows = [&w] {
            QSqlQuery query = w.database().handle().run_sql(
                false, "select count(*) from shoots where name=%1;", QByteArray("Autumn_C-3"));
            return query.next() ? query.value(0).toInt() : -1;
        };
        if (shot_before)
            w.database().add_shot(QStringLiteral("Autumn_C-3"));

        const name_panel_labels labels = MainWindow::labels_for_specialization(
            application_config::instance()->product_specialization);
        const QString exists = QStringLiteral(
            "Shot already exists|You already did a shot with this combination of %1, %2 and "
            "Label.\nDo you want to continue?\nExisting images might get overwritten!")
                                   .arg(labels.project_label, labels.product_id_short_label);
        box_log boxes;
        boxes.answer = [overwrite](ov::message_box& box) {
            return box.windowTitle() == "Shot already exists" && !overwrite ? int(QMessageBox::No)
                                                                            : int(QMessageBox::Yes);
        };
        access::button_finalize(w)->click();
        if (!overwrite) {
            QCOMPARE(boxes.shown, QStringList { exists });
            QCOMPARE(image_count(s.workspace + "/TempCamera"), 4);
            QVERIFY(!QFileInfo::exists(s.workspace + "/Autumn/C-3"));
            boxes.shown.clear();
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown, QStringList { exists });
            QCOMPARE(rows(), 1);
            return;
        }
        QCOMPARE(
            boxes.shown, shot_before ? QStringList({ exists, confirm }) : QStringList { confirm });
        QCOMPARE(image_count(s.workspace + "/Autumn/C-3/Originals"), 4);
        QCOMPARE(rows(), 1);

        // The next shot of the product, started with the names in the panel, is asked about.
        boxes.shown.clear();
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == "Shot already exists" ? int(QMessageBox::No)
                                                              : int(QMessageBox::Yes);
        };
        QTest::keyClicks(access::edit_product_id(w), QStringLiteral("C-3"));
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Shot already exists" });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
    }

    // Once a shot has started, Finalize files under the names it was started with, also after
    // the shot was cancelled: names typed into the panel afterwards are the next shot's.
    void finalize_after_a_start_keeps_the_names_it_was_started_with()
    {
        studio s;
        settings(s, 4, 1, 1);
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        QVERIFY(take_the_360(w, 4));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(access::edit_product_id(w)->isEnabled());
        access::combo_project(w)->lineEdit()->clear();
        QTest::keyClicks(access::combo_project(w)->lineEdit(), QStringLiteral("Autumn"));
        access::edit_product_id(w)->clear();
        QTest::keyClicks(access::edit_product_id(w), QStringLiteral("C-3"));

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.last(), confirm);
        QCOMPARE(image_count(s.workspace + "/Spring/B-17/Originals"), 4);
        QVERIFY(!QFileInfo::exists(s.workspace + "/Autumn"));
        QVERIFY(w.database().shot_exists(QStringLiteral("Spring_B-17")));
        QVERIFY(!w.database().shot_exists(QStringLiteral("Autumn_C-3")));
    }

    // Nothing in the temporary folders: Finalize says so first, and asks nothing of a shot that
    // is not there, on a window just opened and after a shot was filed alike.
    void nothing_to_finalize_is_said_first_data()
    {
        QTest::addColumn<bool>("after_a_shot");
        QTest::newRow("nothing shot") << false;
        QTest::newRow("after a shot was filed") << true;
    }

    void nothing_to_finalize_is_said_first()
    {
        QFETCH(bool, after_a_shot);
        studio s;
        settings(s, 4, 1, 1);
        MainWindow& w = open(s);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        if (after_a_shot) {
            QVERIFY(take_the_360(w, 4));
            press_finalize_until_done(w);
            QCOMPARE(image_count(s.path(path_type::originals)), 4);
        }
        boxes.shown.clear();
        access::button_finalize(w)->click();
        access::button_finalize(w)->click();
        const QString nothing = QStringLiteral(
            "Nothing to finalize|There is nothing to finalize: no picture of this shot is in "
            "the "
            "workspace's temporary folders.\nTake the pictures first, or cancel the shot.");
        QCOMPARE(boxes.shown, QStringList({ nothing, nothing }));
    }

    // The masking program's connection closes as the start asks whether it is busy, and is made
    // again within the start's wait: the question is asked again on it, and the shot starts.
    void a_connection_made_again_within_the_start_lets_the_shot_start()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true, QStringLiteral("--drop-on Query"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");

        box_log boxes;
        QVERIFY(take_the_360(w));
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(dolmarin.count_event("dropped_on"), 1);
        QCOMPARE(dolmarin.count_event("started"), 1);
        QVERIFY2(wait_for([&] { return access::part_360_complete(w); }),
            qPrintable(part_360_state(w) + "; " + tool_test::record_summary(dolmarin)));
        QCOMPARE(image_count(s.path(path_type::temp_extracted)), 4);
    }

    // A connection taken up again is logged once, however often the window turns to the program
    // on it afterwards (each shot start loads the shot's brush).
    void a_connection_taken_up_again_is_logged_once()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true, QStringLiteral("--drop-on LoadBrush"));
        const sim::record_file dolmarin = s.tools.record("dolmarin");

        stdout_capture log;
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        QVERIFY(take_the_360(w));
        QCOMPARE(dolmarin.count_event("dropped_on"), 1);
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        access::fill_name_panel(w, "Spring", "B-18");
        QVERIFY(take_the_360(w));
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        QCOMPARE(log.count("was lost and has been made again"), 1);
    }

    // The connection is lost while the program runs on and stands still with pairs not freed,
    // and the poll that was to make it again runs out of tries. The next start and Finalize say
    // so (not only the log), and the connection is tried again.
    void a_reconnection_that_gave_up_is_told_data()
    {
        QTest::addColumn<bool>("at_finalize");
        QTest::newRow("at the next start") << false;
        QTest::newRow("at Finalize") << true;
    }

    void a_reconnection_that_gave_up_is_told()
    {
        QFETCH(bool, at_finalize);
        studio s;
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, true);
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin listens again"));
        const QString hang = s.dir.filePath(QStringLiteral("dolmarin hangs"));
        s.tools.set_options(QStringLiteral("--pairs --slow 1000 --drop-after-saved 1 --reopen-when "
                                           "\"%1\" --hang-while \"%2\"")
                                .arg(gate, hang));
        MainWindow& w = open(s);
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        ipc_wrapper& program = w.copier().tool_dolmarin();
        program.set_max_tries(4);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QVERIFY(wait_for([&] { return dolmarin.count_event("dropped") == 1; }));
        QVERIFY(touch(hang));
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w) && dolmarin.count_event("hung") == 1;
        }));
        QVERIFY(wait_for([&] { return program.reconnection_given_up(); }));
        const int unfreed = 4 - image_count(s.path(path_type::temp_extracted));
        QVERIFY(unfreed > 0);
        QCOMPARE(boxes.shown, QStringList());

        const QString given_up = QStringLiteral(
            "\n\nThe connection could not be made again within 2 seconds, although Dolmarin "
            "runs "
            "on: it may hang. It is being tried again now; if it does not come back, please "
            "restart Dolmarin.");
        if (at_finalize) {
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown,
                QStringList { QStringLiteral("Can't finalize shot|Can't finalize shot: the "
                                             "connection to Dolmarin was lost while Dolmarin runs "
                                             "on, and is being made again.\nPlease wait for all "
                                             "remaining (%1) images to finish background removal "
                                             "before trying again.")
                                  .arg(unfreed)
                    + given_up });
        } else {
            access::button_360_shot(w)->click();
            QCOMPARE(boxes.shown,
                QStringList {
                    QStringLiteral("Dolmarin is not ready|The connection to Dolmarin was lost "
                                   "while Dolmarin runs on, and %1 images of the shot under way "
                                   "are not freed from their background yet. The connection is "
                                   "being made again; once they are freed, the shot is complete "
                                   "and can be finalized.\nThis start is not carried out: the shot "
                                   "under way keeps its pictures.")
                        .arg(unfreed)
                    + given_up });
        }
        QVERIFY(!program.reconnection_given_up());
        // The poll begun anew is given as long as a loaded machine needs.
        program.set_max_tries(1000000);
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);

        // Tried again, it reaches the program once it listens again.
        QVERIFY(QFile::remove(hang));
        QVERIFY(touch(gate));
        QVERIFY2(wait_for([&] { return w.copier().background_removal_tool_running(); }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QVERIFY(wait_for([&] { return access::part_360_complete(w); }));
        QCOMPARE(dolmarin.count_event("started"), 1);
    }

    // One pair left in the camera folder from a run before, taken as old by the masking program
    // in its automatic mode: the note of Finalize's box says it of one image.
    void one_picture_left_over_is_told_as_one()
    {
        QObject translators;
        ov::install_translators(&translators, QStringLiteral("en"));
        studio s;
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 2, 1, "capt000%1.jpg"));
        MainWindow& w = open_with_masking_tool(s, true);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 1 image is "
                "not freed from its background: in its automatic mode it took it as an image "
                "it "
                "had seen before.\nHand it to Dolmarin to free it, then try again.\n\nThis "
                "image "
                "was left over in the camera folder from an earlier shot that was not "
                "finalized.") });
    }
};

QTEST_MAIN(tst_shot_filed_whole)
#include "tst_shot_filed_whole.moc"
