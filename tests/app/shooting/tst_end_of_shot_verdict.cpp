// The shot's end without a window: which verdict Finalize gets from each state, how an answer
// holds only for its shot and the state it was given in, and which pictures in the camera folder
// at an arming belong to no shot.
#include "shooting/end_of_shot.h"

#include <QtTest/QtTest>

using program = end_of_shot::facts::program;
using kind = end_of_shot::verdict_kind;
using waited = end_of_shot::waited_for;
using choice = end_of_shot::choice;
Q_DECLARE_METATYPE(program)
Q_DECLARE_METATYPE(kind)
Q_DECLARE_METATYPE(waited)
Q_DECLARE_METATYPE(choice)

class tst_end_of_shot_verdict : public QObject {
    Q_OBJECT

private slots:
    void verdict_of_each_state_data();
    void verdict_of_each_state();
    void the_program_is_asked_only_when_the_verdict_comes_to_it();
    void answers_hold_for_their_shot_and_state_data();
    void answers_hold_for_their_shot_and_state();
    void pictures_of_no_shot_data();
    void pictures_of_no_shot();
    void pictures_that_came_data();
    void pictures_that_came();
};

void tst_end_of_shot_verdict::verdict_of_each_state_data()
{
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<int>("exports");
    QTest::addColumn<int>("overdue");
    QTest::addColumn<bool>("sequence_over");
    QTest::addColumn<int>("missed");
    QTest::addColumn<int>("owed");
    QTest::addColumn<program>("state");
    QTest::addColumn<kind>("verdict");
    QTest::addColumn<waited>("what");
    QTest::addColumn<choice>("ways");

    QTest::newRow("nothing holds") << false << 0 << 0 << true << 0 << 0 << program::idle
                                   << kind::go_on << waited::none << choice::none;
    QTest::newRow("web spin due in the press") << true << 0 << 0 << true << 0 << 0 << program::idle
                                               << kind::wait << waited::web_spin << choice::none;
    QTest::newRow("web spin being made") << false << 1 << 0 << true << 0 << 0 << program::busy
                                         << kind::wait << waited::web_spin << choice::none;
    QTest::newRow("web spin past its bound")
        << false << 1 << 1 << true << 0 << 0 << program::idle << kind::choose << waited::none
        << choice::without_web_spin_or_wait;
    QTest::newRow("one of two past its bound") << false << 2 << 1 << true << 0 << 0 << program::idle
                                               << kind::wait << waited::web_spin << choice::none;
    // The program holds the lone picture and says "busy" for good: the offer comes first.
    QTest::newRow("missed trigger, program busy")
        << false << 0 << 0 << true << 1 << 0 << program::busy << kind::choose << waited::none
        << choice::files_what_came_or_cancel;
    QTest::newRow("missed trigger, program silent")
        << false << 0 << 0 << true << 2 << 0 << program::silent << kind::choose << waited::none
        << choice::files_what_came_or_cancel;
    // Pairs that came are still being freed: the program's work ends by itself.
    QTest::newRow("missed trigger, pairs owed")
        << false << 0 << 0 << true << 1 << 1 << program::busy << kind::wait << waited::program_busy
        << choice::none;
    QTest::newRow("sequence under way") << false << 0 << 0 << false << 1 << 0 << program::busy
                                        << kind::wait << waited::program_busy << choice::none;
    QTest::newRow("program busy") << false << 0 << 0 << true << 0 << 0 << program::busy
                                  << kind::wait << waited::program_busy << choice::none;
    QTest::newRow("program silent") << false << 0 << 0 << true << 0 << 0 << program::silent
                                    << kind::wait << waited::program_silent << choice::none;
    QTest::newRow("web spin before missed trigger")
        << false << 1 << 0 << true << 1 << 0 << program::busy << kind::wait << waited::web_spin
        << choice::none;
}

void tst_end_of_shot_verdict::verdict_of_each_state()
{
    QFETCH(bool, scheduled);
    QFETCH(int, exports);
    QFETCH(int, overdue);
    QFETCH(bool, sequence_over);
    QFETCH(int, missed);
    QFETCH(int, owed);
    QFETCH(program, state);
    QFETCH(kind, verdict);
    QFETCH(waited, what);
    QFETCH(choice, ways);
    end_of_shot ending;
    ending.arm({});
    end_of_shot::facts now;
    now.web_spin_scheduled = scheduled;
    now.web_spin_exports = exports;
    now.web_spin_overdue = overdue;
    now.sequence_over = sequence_over;
    now.missed = missed;
    now.owed = owed;
    now.removal_checked = true;
    now.removal = [state] { return state; };
    const end_of_shot::verdict got = ending.decide(now);
    QCOMPARE(got.kind, verdict);
    QCOMPARE(got.what, what);
    QCOMPARE(got.ways, ways);
    QCOMPARE(got.missed, ways == choice::files_what_came_or_cancel ? missed : 0);
}

void tst_end_of_shot_verdict::the_program_is_asked_only_when_the_verdict_comes_to_it()
{
    end_of_shot ending;
    ending.arm({});
    int asked = 0;
    end_of_shot::facts now;
    now.removal_checked = true;
    now.removal = [&asked] {
        ++asked;
        return program::idle;
    };
    now.web_spin_exports = 1;
    QCOMPARE(ending.decide(now).what, waited::web_spin);
    QCOMPARE(asked, 0);
    now.web_spin_exports = 0;
    QCOMPARE(ending.decide(now).kind, kind::go_on);
    QCOMPARE(asked, 1);
    now.removal_checked = false;
    QCOMPARE(ending.decide(now).kind, kind::go_on);
    QCOMPARE(asked, 1);
}

void tst_end_of_shot_verdict::answers_hold_for_their_shot_and_state_data()
{
    // What happens between the answer and the next verdict.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("holds");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("another picture missed") << "missed" << false;
    QTest::newRow("the shot cancelled, the next armed") << "cancel" << false;
    QTest::newRow("the shot filed, the next armed") << "finalised" << false;
    QTest::newRow("a restart") << "restart" << false;
}

void tst_end_of_shot_verdict::answers_hold_for_their_shot_and_state()
{
    QFETCH(QString, between);
    QFETCH(bool, holds);
    end_of_shot ending;
    ending.arm({});
    end_of_shot::facts now;
    now.sequence_over = true;
    now.missed = 1;
    now.web_spin_exports = 1;
    now.web_spin_overdue = 1;
    QCOMPARE(ending.decide(now).ways, choice::without_web_spin_or_wait);
    ending.answer(end_of_shot::question::without_web_spin, true, 1);
    QCOMPARE(ending.decide(now).ways, choice::files_what_came_or_cancel);
    ending.answer(end_of_shot::question::files_what_came, true, 1);
    QCOMPARE(ending.decide(now).kind, kind::go_on);

    if (between == "missed") {
        now.missed = 2;
        QCOMPARE(ending.decide(now).ways, choice::files_what_came_or_cancel);
        QCOMPARE(ending.decide(now).missed, 2);
        return;
    }
    if (between == "restart") {
        end_of_shot fresh;
        QCOMPARE(fresh.decide(now).ways, choice::without_web_spin_or_wait);
        return;
    }
    if (!between.isEmpty()) {
        ending.end(
            between == "cancel" ? end_of_shot::outcome::cancel : end_of_shot::outcome::finalised,
            {});
        ending.arm({});
    }
    QCOMPARE(ending.decide(now).kind == kind::go_on, holds);
    QCOMPARE(ending.answered_yes(end_of_shot::question::files_what_came, 1), holds);
    // The positions the camera left short need no result only in the shot that answered.
    QCOMPARE(ending.missed_filed_without(), holds ? 1 : 0);
}

void tst_end_of_shot_verdict::pictures_of_no_shot_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("at_arming");
    QTest::addColumn<QStringList>("late");

    const QStringList none;
    // After a restart nothing is known of an earlier shot: what lies there is kept.
    QTest::newRow("first shot of the run") << "" << none << QStringList { "capt8.jpg" } << none;
    QTest::newRow("restart") << "restart" << none << QStringList { "capt8.jpg" } << none;
    QTest::newRow("filed, one came after")
        << "finalised" << none << QStringList { "capt8.jpg" } << QStringList { "capt8.jpg" };
    QTest::newRow("cancelled, kept by the operator")
        << "cancel" << QStringList { "capt1.jpg", "capt2.jpg" }
        << QStringList { "capt1.jpg", "capt2.jpg" } << none;
    QTest::newRow("cancelled, kept, and one came after")
        << "cancel" << QStringList { "capt1.jpg", "capt2.jpg" }
        << QStringList { "capt1.jpg", "capt2.jpg", "capt3.jpg" } << QStringList { "capt3.jpg" };
    QTest::newRow("cancelled and cleaned up")
        << "cancel" << QStringList { "capt1.jpg" } << none << none;
}

void tst_end_of_shot_verdict::pictures_of_no_shot()
{
    QFETCH(QString, end);
    QFETCH(QStringList, left);
    QFETCH(QStringList, at_arming);
    QFETCH(QStringList, late);
    end_of_shot ending;
    QVERIFY(ending.between_shots());
    QCOMPARE(ending.pictures_of_no_shot({ "capt0.jpg" }), QStringList());
    ending.arm({});
    QCOMPARE(ending.shot(), quint64(1));
    if (end == "finalised")
        ending.end(end_of_shot::outcome::finalised, left);
    else if (end == "cancel")
        ending.end(end_of_shot::outcome::cancel, left);
    else if (end == "restart")
        ending.end(end_of_shot::outcome::restart, left);
    QCOMPARE(ending.between_shots(), !end.isEmpty());
    QCOMPARE(ending.pictures_of_no_shot(at_arming), late);
    // Judged once: asked again (a start refused after it, and made again), they are not told
    // twice.
    QCOMPARE(ending.pictures_of_no_shot(at_arming), QStringList());
    ending.arm(at_arming);
    QCOMPARE(ending.shot(), quint64(2));
    QVERIFY(!ending.between_shots());
    // Armed, nothing in the folder is judged so: the shot under way counts what came.
    QCOMPARE(ending.pictures_of_no_shot(at_arming + QStringList { "capt9.jpg" }), QStringList());
}

// A shot's triggers and the pictures that came, the arrival orders a late picture of the shot
// before may take. What tells that a picture is the ended shot's: it was seen before this shot
// triggered the camera, or, once more pictures came than this shot triggered, the camera's
// numbering names it (one stem, the ended shot's numbers rising as they came, none taken again,
// the late one within the debt and this shot's after it). The order of arrival alone does not
// (a camera may deliver a late picture after later ones), nor does the count: the pictures are
// in doubt, and none is set aside. Never more is set aside than the ended shot owes.
void tst_end_of_shot_verdict::pictures_that_came_data()
{
    QTest::addColumn<int>("triggered");
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QString>("end");
    // Each step: "t" a trigger of the next shot; otherwise a look at the folder that finds the
    // pictures named (several joined by "+" come in one look).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("set_aside");
    QTest::addColumn<int>("owed_after");
    QTest::addColumn<QStringList>("doubt");

    const QStringList none;
    const QStringList seven { "capt1.jpg", "capt2.jpg", "capt3.jpg", "capt4.jpg", "capt5.jpg",
        "capt6.jpg", "capt7.jpg" };
    QStringList eight_own;
    for (int i = 9; i <= 16; ++i)
        eight_own << "t" << QStringLiteral("capt%1.jpg").arg(i);
    QTest::newRow("all delivered")
        << 8 << (seven + QStringList { "capt8.jpg" }) << "finalised"
        << QStringList { "t", "capt9.jpg", "t", "capt10.jpg" } << none << 0 << none;
    QTest::newRow("late one before the first trigger")
        << 8 << seven << "finalised"
        << QStringList { "capt8.jpg", "t", "capt9.jpg", "t", "capt10.jpg" }
        << QStringList { "capt8.jpg" } << 0 << none;
    QTest::newRow("in order after the first trigger: named by the camera")
        << 8 << seven << "finalised"
        << QStringList { "t", "capt8.jpg", "capt9.jpg", "t", "capt10.jpg" }
        << QStringList { "capt8.jpg" } << 0 << none;
    QTest::newRow("after the first own picture: named by the camera")
        << 8 << seven << "finalised"
        << QStringList { "t", "capt9.jpg", "capt8.jpg", "t", "capt10.jpg" }
        << QStringList { "capt8.jpg" } << 0 << none;
    QTest::newRow("in one look with the first own picture")
        << 8 << seven << "finalised" << QStringList { "t", "capt9.jpg+capt8.jpg", "t" }
        << QStringList { "capt8.jpg" } << 0 << none;
    QTest::newRow("after the last own picture: named by the camera")
        << 8 << seven << "finalised" << (eight_own + QStringList { "capt8.jpg" })
        << QStringList { "capt8.jpg" } << 0 << none;
    QTest::newRow("a middle picture late: named within the ended shot's numbers")
        << 8
        << QStringList { "capt1.jpg", "capt2.jpg", "capt3.jpg", "capt4.jpg", "capt6.jpg",
               "capt7.jpg", "capt8.jpg" }
        << "finalised" << QStringList { "t", "capt9.jpg", "capt5.jpg" }
        << QStringList { "capt5.jpg" } << 0 << none;
    // A folder numbered anew from what it holds: this shot's names are those the ended shot had.
    QTest::newRow("numbered anew, after the first own picture: in doubt")
        << 8 << seven << "finalised" << QStringList { "t", "capt1.jpg", "capt2.jpg", "t" } << none
        << 1 << QStringList { "capt1.jpg", "capt2.jpg" };
    QTest::newRow("numbered anew, before the first trigger")
        << 8 << seven << "finalised" << QStringList { "capt1.jpg", "t", "capt2.jpg" }
        << QStringList { "capt1.jpg" } << 0 << none;
    QTest::newRow("numbers past the ended shot's debt: in doubt")
        << 8 << seven << "finalised" << QStringList { "t", "capt20.jpg", "capt21.jpg" } << none << 1
        << QStringList { "capt20.jpg", "capt21.jpg" };
    QTest::newRow("names without numbers: in doubt")
        << 8 << QStringList { "a.jpg", "b.jpg" } << "finalised"
        << QStringList { "t", "c.jpg", "d.jpg" } << none << 6 << QStringList { "c.jpg", "d.jpg" };
    QTest::newRow("missed for good")
        << 8 << seven << "finalised"
        << QStringList { "t", "capt8.jpg", "t", "capt9.jpg", "t", "capt10.jpg" } << none << 1
        << none;
    QTest::newRow("cancelled in the sequence, two in flight")
        << 5 << QStringList { "capt1.jpg", "capt2.jpg", "capt3.jpg" } << "cancel"
        << QStringList { "capt4.jpg", "capt5.jpg", "t", "capt6.jpg" }
        << QStringList { "capt4.jpg", "capt5.jpg" } << 0 << none;
    QTest::newRow("owes one, two come before the first trigger")
        << 8 << seven << "finalised" << QStringList { "capt8.jpg", "capt9.jpg" }
        << QStringList { "capt8.jpg" } << 0 << none;
    QTest::newRow("a restart owes nothing")
        << 8 << seven << "restart" << QStringList { "capt8.jpg", "t", "capt9.jpg", "capt10.jpg" }
        << none << 0 << none;
}

void tst_end_of_shot_verdict::pictures_that_came()
{
    QFETCH(int, triggered);
    QFETCH(QStringList, delivered);
    QFETCH(QString, end);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, set_aside);
    QFETCH(int, owed_after);
    QFETCH(QStringList, doubt);
    end_of_shot ending;
    ending.arm({});
    ending.pictures_triggered(triggered);
    QCOMPARE(ending.pictures_came(delivered), QStringList());
    QCOMPARE(ending.came(), delivered);
    ending.end(end == "cancel" ? end_of_shot::outcome::cancel
            : end == "restart" ? end_of_shot::outcome::restart
                               : end_of_shot::outcome::finalised,
        {});
    ending.arm({});
    QStringList folder;
    QStringList aside;
    for (const QString& step : steps) {
        if (step == "t") {
            ending.pictures_triggered(1);
            continue;
        }
        folder += step.split('+');
        aside += ending.pictures_came(folder);
    }
    QCOMPARE(aside, set_aside);
    QCOMPARE(ending.owed_by_ended_shot(), owed_after);
    QCOMPARE(ending.in_doubt(), doubt);
    for (const QString& name : set_aside)
        QVERIFY(!ending.came().contains(name));
    // In doubt, the shot is filed with nothing: the press offers to clean up or cancel.
    const end_of_shot::verdict verdict = ending.decide({});
    QCOMPARE(verdict.ways == end_of_shot::choice::clean_up_or_cancel, !doubt.isEmpty());
    if (!doubt.isEmpty()) {
        QCOMPARE(verdict.doubt, doubt);
        QCOMPARE(verdict.owed, owed_after);
        // Cleaned up, the doubt goes with the pictures.
        ending.pictures_gone({});
        QVERIFY(ending.in_doubt().isEmpty());
        QCOMPARE(ending.decide({}).kind, end_of_shot::verdict_kind::go_on);
    }
}

QTEST_MAIN(tst_end_of_shot_verdict)
#include "tst_end_of_shot_verdict.moc"
