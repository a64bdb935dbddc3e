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

// A shot's triggers and the pictures that came: what an ended shot's triggers still owe is set
// aside as it comes in the next shot, ahead of that shot's own pictures, and never more than it
// owes.
void tst_end_of_shot_verdict::pictures_that_came_data()
{
    QTest::addColumn<int>("triggered");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QString>("end");
    // Each step: "t" a trigger of the next shot, a name a picture that came.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("set_aside");
    QTest::addColumn<int>("owed_after");

    QTest::newRow("all delivered")
        << 8 << 8 << "finalised" << QStringList { "t", "n1", "t", "n2" } << QStringList() << 0;
    QTest::newRow("late one before the first trigger")
        << 8 << 7 << "finalised" << QStringList { "late", "t", "n1", "t", "n2" }
        << QStringList { "late" } << 0;
    QTest::newRow("late one after the first trigger, before its picture")
        << 8 << 7 << "finalised" << QStringList { "t", "late", "n1", "t", "n2" }
        << QStringList { "late" } << 0;
    QTest::newRow("missed for good")
        << 8 << 7 << "finalised" << QStringList { "t", "n1", "t", "n2", "t", "n3" } << QStringList()
        << 1;
    QTest::newRow("cancelled in the sequence, two in flight")
        << 5 << 3 << "cancel" << QStringList { "late1", "late2", "t", "n1" }
        << QStringList { "late1", "late2" } << 0;
    QTest::newRow("owes one, two come early")
        << 8 << 7 << "finalised" << QStringList { "late", "early" } << QStringList { "late" } << 0;
    QTest::newRow("a restart owes nothing")
        << 8 << 7 << "restart" << QStringList { "late", "t", "n1" } << QStringList() << 0;
}

void tst_end_of_shot_verdict::pictures_that_came()
{
    QFETCH(int, triggered);
    QFETCH(int, delivered);
    QFETCH(QString, end);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, set_aside);
    QFETCH(int, owed_after);
    end_of_shot ending;
    ending.arm({});
    ending.pictures_triggered(triggered);
    QStringList first;
    for (int i = 0; i < delivered; ++i)
        first << QStringLiteral("a%1").arg(i);
    QCOMPARE(ending.pictures_came(first), QStringList());
    QCOMPARE(ending.came(), first);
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
        folder << step;
        aside += ending.pictures_came(folder);
    }
    QCOMPARE(aside, set_aside);
    QCOMPARE(ending.owed_by_ended_shot(), owed_after);
    for (const QString& name : set_aside)
        QVERIFY(!ending.came().contains(name));
}

QTEST_MAIN(tst_end_of_shot_verdict)
#include "tst_end_of_shot_verdict.moc"
