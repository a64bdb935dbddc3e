// The record of the web-spin exports without a program or a window: each state an export can be
// in, and what each outcome makes of it.
#include "pipeline/tools/web_spin_exports.h"

#include <QtTest/QtTest>

namespace {

// Reset, the export folder, Export: the last command is the Export.
QList<ipc_command> three_commands()
{
    return { { QStringLiteral("DoAction"),
                 { { QStringLiteral("Name"), QStringLiteral("Reset") } } },
        { QStringLiteral("SetPath"), {} },
        { QStringLiteral("DoAction"), { { QStringLiteral("Name"), QStringLiteral("Export") } } } };
}

QString sending_name(web_spin_exports::sending how)
{
    switch (how) {
    case web_spin_exports::sending::none:
        return QStringLiteral("none");
    case web_spin_exports::sending::first:
        return QStringLiteral("first");
    case web_spin_exports::sending::again:
        return QStringLiteral("again");
    case web_spin_exports::sending::made:
        return QStringLiteral("made");
    }
    return QString();
}

QString reply_name(web_spin_exports::reply_taken taken)
{
    switch (taken) {
    case web_spin_exports::reply_taken::ignored:
        return QStringLiteral("ignored");
    case web_spin_exports::reply_taken::noted:
        return QStringLiteral("noted");
    case web_spin_exports::reply_taken::refused:
        return QStringLiteral("refused");
    }
    return QString();
}

} // namespace

class tst_web_spin_exports : public QObject {
    Q_OBJECT

private slots:
    // Steps, each a word and a number:
    //   "add"        an export of the shot under way
    //   "send N"     the front export goes to the program on connection N
    //   "yes I"      the program replies "true" to command I of the front export (its id as
    //                sent), "no I" "false"; "late I" replies for the export with id 1
    //   "written"    the export folder's index.html is written anew
    //   "overdue"    the front export passes its bound
    //   "over"       the shot is filed or cancelled
    //   "take"       the front export ends (its report, its refusal or its bound)
    //   "end"        the program ends
    // `last`: what the last step gave; then how many exports remain, of them the shot's, and
    // whether the front one is made.
    void each_state_and_outcome_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("of_shot");
        QTest::addColumn<bool>("made");

        QTest::newRow("new export goes out once")
            << QStringList { "add", "send 1", "send 1" } << "none" << 1 << 1 << false;
        QTest::newRow("first connection")
            << QStringList { "add", "send 1" } << "first" << 1 << 1 << false;
        QTest::newRow("reported") << QStringList { "add", "send 1", "yes 0", "yes 1", "yes 2",
            "written", "take" } << ""
                                  << 0 << 0 << false;
        QTest::newRow("Export refused") << QStringList { "add", "send 1", "yes 0", "yes 1", "no 2" }
                                        << "refused" << 1 << 1 << false;
        QTest::newRow("an earlier command refused, the Export taken")
            << QStringList { "add", "send 1", "yes 0", "no 1", "written", "yes 2" } << "noted" << 1
            << 1 << false;
        QTest::newRow("closed before the replies: sent again on the next connection")
            << QStringList { "add", "send 1", "yes 0", "send 2" } << "again" << 1 << 1 << false;
        QTest::newRow("Export refused on a connection taken up again: being made")
            << QStringList { "add", "send 1", "yes 0", "yes 1", "send 2", "no 2" } << "noted" << 1
            << 1 << false;
        QTest::newRow("report lost with the connection, output whole")
            << QStringList { "add", "send 1", "yes 0", "yes 1", "yes 2", "written", "send 2" }
            << "made" << 1 << 1 << true;
        QTest::newRow("every command taken, output not written yet")
            << QStringList { "add", "send 1", "yes 0", "yes 1", "yes 2", "send 2" } << "again" << 1
            << 1 << false;
        QTest::newRow("a reply for an export that ended is ignored")
            << QStringList { "add", "add", "send 1", "take", "send 1", "late 2" } << "ignored" << 1
            << 1 << false;
        QTest::newRow("the next export waits for the one in the program")
            << QStringList { "add", "send 1", "add", "send 1" } << "none" << 2 << 2 << false;
        QTest::newRow("cancel: one never handed over is dropped")
            << QStringList { "add", "over" } << "kept" << 0 << 0 << false;
        QTest::newRow("cancel: one in the program stays, of no shot")
            << QStringList { "add", "send 1", "over" } << "kept" << 1 << 0 << false;
        QTest::newRow("cancel: one past its bound ends")
            << QStringList { "add", "send 1", "overdue", "over" } << "ends" << 1 << 0 << false;
        QTest::newRow("the next shot's export waits for the cancelled one") << QStringList { "add",
            "send 1", "over", "add", "send 1" } << "none" << 2 << 1 << false;
        QTest::newRow("the next shot's export goes once the cancelled one ended")
            << QStringList { "add", "send 1", "over", "add", "take", "send 1" } << "first" << 1 << 1
            << false;
        QTest::newRow("overdue of the shot under way counts as its own")
            << QStringList { "add", "send 1", "overdue" } << "" << 1 << 1 << false;
        QTest::newRow("program end")
            << QStringList { "add", "send 1", "add", "end" } << "" << 0 << 0 << false;
        QTest::newRow("restart: nothing known") << QStringList {} << "" << 0 << 0 << false;
    }

    void each_state_and_outcome()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, last);
        QFETCH(int, remaining);
        QFETCH(int, of_shot);
        QFETCH(bool, made);

        web_spin_exports exports;
        const QDateTime before = QDateTime::fromSecsSinceEpoch(1000000);
        QDateTime index = before;
        QString result;
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const int n = words.value(1).toInt();
            result.clear();
            if (words[0] == "add") {
                exports.add(three_commands);
            } else if (words[0] == "send") {
                result = sending_name(exports.send_front(quint64(n), index));
            } else if (words[0] == "yes" || words[0] == "no" || words[0] == "late") {
                const quint64 id = words[0] == "late" ? 1 : exports.front()->id;
                result = reply_name(exports.replied(id, n, words[0] == "no"));
            } else if (words[0] == "written") {
                index = index.addSecs(5);
            } else if (words[0] == "overdue") {
                exports.front()->overdue = true;
            } else if (words[0] == "over") {
                result = exports.shot_over() ? "ends" : "kept";
            } else if (words[0] == "take") {
                QVERIFY(exports.take_front().id != 0);
            } else if (words[0] == "end") {
                exports.clear();
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        QCOMPARE(result, last);
        QCOMPARE(exports.size(), remaining);
        QCOMPARE(exports.of_shot(), of_shot);
        QCOMPARE(exports.front_made(index), made);
    }

    // The overdue count is the shot's own: an ended shot's export past its bound holds no
    // verdict of the next shot.
    void overdue_counts_only_the_shots_own()
    {
        web_spin_exports exports;
        exports.add(three_commands);
        exports.send_front(1, QDateTime());
        exports.front()->overdue = true;
        QCOMPARE(exports.overdue_of_shot(), 1);
        exports.add(three_commands);
        QCOMPARE(exports.overdue_of_shot(), 1);
        QCOMPARE(exports.of_shot(), 2);
        // Filed without it (the operator's answer): the front ends, and the later one, never
        // handed to the program, is dropped.
        QVERIFY(exports.shot_over());
        QCOMPARE(exports.overdue_of_shot(), 0);
        QCOMPARE(exports.size(), 1);
        QCOMPARE(exports.take_front().overdue, true);
        QVERIFY(exports.empty());
        QCOMPARE(exports.take_front().id, quint64(0));
    }
};

QTEST_GUILESS_MAIN(tst_web_spin_exports)
#include "tst_web_spin_exports.moc"
