// The finalisation journal as the next start reads it: a plan written by the program comes back
// whole, and a journal damaged by a crash or by hand is set aside, never followed.
#include "pipeline/workspace/finalisation_journal.h"
#include "support/json_keys_twice.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class tst_finalisation_journal : public QObject {
    Q_OBJECT

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void a_plan_comes_back_whole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        finalisation_journal journal;
        journal.project = QStringLiteral("Studio");
        journal.product_id = QStringLiteral("1M8GDM9AXKP042788");
        journal.shot_name = QStringLiteral("spin");
        journal.tags["UserComment"] = "Ä shot";
        journal.at = finalisation_journal::stage::queued;
        journal.moves = { { "TempCamera/capt0000001.jpg", "Originals/x_01.jpg", true },
            { "TempExtracted/brush.png", "Extracted/brush.png", false } };
        QVERIFY(journal.save(dir.path()));
        const std::optional<finalisation_journal> read = finalisation_journal::load(dir.path());
        QVERIFY(read);
        QCOMPARE(read->project, journal.project);
        QCOMPARE(read->product_id, journal.product_id);
        QCOMPARE(read->shot_name, journal.shot_name);
        QCOMPARE(read->tags, journal.tags);
        QCOMPARE(int(read->at), int(journal.at));
        QCOMPARE(int(read->moves.size()), 2);
        QCOMPARE(read->moves[0].to, QStringLiteral("Originals/x_01.jpg"));
        QVERIFY(read->moves[0].picture && !read->moves[1].picture);
    }

    void a_damaged_journal_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray plan
            = R"("project":"p","stage":1,"moves":[{"from":"a","to":"b","picture":true}])";
        // Qt's parser takes the last "moves" and leaks the first; either plan could be the
        // one that was meant.
        QTest::newRow("key named twice")
            << QByteArray("{" + plan + R"(,"moves":[{"from":"c","to":"d","picture":true}]})");
        QTest::newRow("key named twice inside a move") << QByteArray(
            R"({"project":"p","stage":1,"moves":[{"from":"a","from":"c","to":"b"}]})");
        // Keys Qt takes for one though their texts differ.
        QTest::newRow("byte order mark spelt twice") << json_keys_twice::with_members(
            "{" + plan + "}", json_keys_twice::byte_order_mark_spelt_twice());
        QTest::newRow("NUL at the same place") << json_keys_twice::with_members(
            "{" + plan + "}", json_keys_twice::nul_at_the_same_place());
        QTest::newRow("cut short") << QByteArray("{" + plan.left(30));
        QTest::newRow("unknown stage") << QByteArray(R"({"project":"p","stage":9,"moves":[]})");
        QTest::newRow("move without a source")
            << QByteArray(R"({"project":"p","stage":0,"moves":[{"to":"b"}]})");
        QTest::newRow("not an object") << QByteArray("[]");
    }

    // Keys that only look alike are two keys: the plan is read.
    void keys_that_only_look_alike_are_read()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write(finalisation_journal::path_in(dir.path()),
            json_keys_twice::with_members(
                R"({"project":"p","stage":1,"moves":[{"from":"a","to":"b","picture":true}]})",
                json_keys_twice::byte_order_mark_before_a_key())));
        const std::optional<finalisation_journal> read = finalisation_journal::load(dir.path());
        QVERIFY(read);
        QCOMPARE(read->project, QStringLiteral("p"));
        QCOMPARE(int(read->moves.size()), 1);
    }

    void a_damaged_journal_is_set_aside()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = finalisation_journal::path_in(dir.path());
        QVERIFY(write(path, bytes));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        QVERIFY(!finalisation_journal::load(dir.path()));
        QVERIFY(!QFile::exists(path));
        QFile aside(path + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        // Set aside, it is no plan for the next start either.
        QVERIFY(!finalisation_journal::load(dir.path()));
    }
};

QTEST_GUILESS_MAIN(tst_finalisation_journal)
#include "tst_finalisation_journal.moc"
