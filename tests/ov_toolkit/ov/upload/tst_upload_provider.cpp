/*
 * Drives an upload queue that is also a five-column table model, with scripted packages whose file
 * results the test decides. Most cases share one path: enqueue packages, enable the provider, call
 * tick() to start the front package, let it send or fail a file, then call settle() so that the
 * queued reactions move it to the completed or failed list. Rows keep the order of enqueueing
 * while the pending list changes, so row numbers and queue positions have to be tracked
 * separately. The later cases add a state folder and check its files on a full disk, in a
 * read-only folder and after a restart, which a second provider on the same folder plays.
 */
#include "ov/upload/upload_state_file.h"
#include "scripted_upload_package.h"
#include "scripted_upload_provider.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

#include "support/small_disk.h"
#include "support/event_wait.h"

#include <cerrno>
#include <cstring>

using ov::upload_package_state;
using ov::upload_provider_state;
using package_ptr = std::shared_ptr<scripted_upload_package>;

namespace {

// Two files by default, so the first send_file(true) leaves a package half way, at progress 0.5,
// and the second one completes it. Cases that want one result to end the package pass 1. The paths
// begin with "virtual:" and name no file on disk, yet packages made here are restored as pending,
// unlike one whose ordinary path is missing.
package_ptr make(const QString& id, int files = 2)
{
    auto package = std::make_shared<scripted_upload_package>(id);
    for (int i = 0; i < files; ++i)
        package->add_entry(
            QStringLiteral("virtual:%1/%2.jpg").arg(id).arg(i), QStringLiteral("%1.jpg").arg(i));
    return package;
}

// The provider hands out its lists in two container types, hence this overload and the next.
// Comparing ids instead of pointers checks membership and order at once, and a failure shows
// readable names. The elements are dereferenced, so the list must hold no null pointer.
QStringList ids(const std::deque<std::shared_ptr<ov::upload_package>>& list)
{
    QStringList result;
    for (const auto& p : list)
        result << p->get_id();
    return result;
}

QStringList ids(const std::vector<std::shared_ptr<ov::upload_package>>& list)
{
    QStringList result;
    for (const auto& p : list)
        result << p->get_id();
    return result;
}

// Sorted by name, which follows the numbers the tests give the files here. Hidden files and names
// that go on after ".item" do not match, so temporary files and those set aside as ".item.damaged"
// are left out; cases that care about them list the folder themselves.
QStringList item_files(const QString& folder)
{
    return QDir(folder).entryList({ "*.item" }, QDir::Files, QDir::Name);
}

// Asks the production code for the name, so that a change of the naming scheme does not break the
// expectations. Cases that need a literal name, such as the damaged files, write it out.
QString item_name(std::size_t index, const QString& id)
{
    return ov::upload_state_file::file_name(index, id);
}

// A file that cannot be opened or parsed gives an empty object, whose missing values read as 0 or
// as an empty string. Since 0 is also the saved state of a waiting package, pair a check for state
// 0 with one that proves the file exists.
QJsonObject read_json(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// QVERIFY returns from this helper alone: on failure the test is marked as failed but its body
// carries on. The file is closed when the QFile goes out of scope, so the bytes are readable by
// the time the caller goes on.
void write_raw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A provider whose tick runs only when the test says so.
struct manual_provider : scripted_upload_provider {
    // 24 * 3600 * 1000 is 86,400,000 ms, one day, which fits an int. The timer still counts as
    // running once the provider is enabled, so tick_running() can be tested, but it does not fire
    // during a test.
    manual_provider() { set_tick_interval(24 * 3600 * 1000); }
};

// Lets every queued reaction of the provider run.
void settle()
{
    // Delivers what has already been posted and returns without waiting, which is how queued
    // signal connections arrive. The second call is there for reactions that a reaction of the
    // first one has posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Qt Test calls each private slot as a test of its own, and a slot whose name ends in _data fills
// the rows for the slot without that ending. Each case builds its own provider and, where it needs
// one, its own temporary folder, so the cases do not depend on their order.
class tst_upload_provider : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so rules changed inside one test do not
    // reach the next. Info and debug output is silenced, while warnings still pass, which the
    // cases that expect a warning with ignoreMessage() rely on.
    void init() { QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false")); }

    void state_names_data()
    {
        // The state travels as an int so that a row can hold 5, one past the last named state, and
        // prove that the fallback texts are returned instead of reading beyond a table. The
        // numbers also pin the order of the enumerators from 0 to 4.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printable");
        QTest::newRow("ready") << 0 << "Ready"
                               << "upload_provider_state::ready";
        QTest::newRow("uploading") << 1 << "Uploading"
                                   << "upload_provider_state::uploading";
        QTest::newRow("paused") << 2 << "Paused"
                                << "upload_provider_state::paused";
        QTest::newRow("error") << 3 << "Error"
                               << "upload_provider_state::error";
        QTest::newRow("disabled") << 4 << "Disabled"
                                  << "upload_provider_state::disabled";
        QTest::newRow("beyond") << 5 << "Unknown"
                                << "<unknown>";
    }
    void state_names()
    {
        QFETCH(int, state);
        QFETCH(QString, name);
        QFETCH(QString, printable);
        const auto s = static_cast<upload_provider_state>(state);
        QCOMPARE(ov::upload_provider::state_to_name(s), name);
        QCOMPARE(ov::upload_provider::state_to_printable(s), printable);
    }

    void construction()
    {
        manual_provider provider;
        QCOMPARE(provider.get_state(), upload_provider_state::disabled);
        QVERIFY(!provider.is_enabled());
        QVERIFY(provider.get_state_hint().isEmpty());
        QCOMPARE(provider.rowCount(), 0);
        QCOMPARE(provider.columnCount(), 5);
        // Looked up by string and without the ov:: prefix, so the types have to be registered
        // under exactly these names. Registration is what lets such values travel through queued
        // connections and be read back from a QSignalSpy.
        QVERIFY(QMetaType::type("upload_provider_state") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("upload_package_state") != QMetaType::UnknownType);
    }

    // The model stays consistent through queueing, sending, failing, restarting, removing and
    // restoring.
    void model_tester_over_a_whole_run()
    {
        QTemporaryDir dir;
        manual_provider provider;
        // The tester listens to the model's signals and rechecks its consistency at each of them,
        // turning a violation into a test failure. It is attached before the first row exists, so
        // the insertions are covered too.
        QAbstractItemModelTester tester(
            &provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
        provider.set_state_folder(dir.path());
        provider.enable();
        const package_ptr a = make("a"), b = make("b"), c = make("c");
        for (const auto& p : { a, b, c })
            QVERIFY(provider.enqueue_package(p));
        provider.tick();
        a->send_file(true);
        a->send_file(true);
        settle();
        provider.tick();
        b->fail("boom");
        settle();
        // Row 1 is b, although a has already moved to the completed list: rows follow the order of
        // enqueueing and not the list a package is in.
        provider.restart_package(1);
        settle();
        // The higher row goes first. Removing row 0 before it would shift c from row 2 to row 1,
        // and the second call would then point past the end.
        provider.remove_package(2);
        provider.remove_package(0);
        QCOMPARE(provider.rowCount(), 1);

        manual_provider restored;
        QAbstractItemModelTester restored_tester(
            &restored, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One file is left to restore: a's was deleted when a was done and c's when c was removed,
        // so the single row must be b, which had been restarted and was waiting.
        restored.restore_state(dir.path());
        QCOMPARE(restored.rowCount(), 1);
        QCOMPARE(restored.index(0, 0).data().toString(), QStringLiteral("b"));
    }

    void enqueue_appends_rows_and_starts_nothing()
    {
        manual_provider provider;
        QSignalSpy rows(&provider, &QAbstractItemModel::rowsInserted);
        // init() has silenced info messages, and an expected message that never appears fails the
        // test, so they are let through again here. The expectations have to be set up before the
        // calls that log.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QTest::ignoreMessage(QtInfoMsg, "Enqueued a at index 0 (0 already pending)");
        QTest::ignoreMessage(QtInfoMsg, "Enqueued b at index 1 (1 already pending)");
        QTest::ignoreMessage(QtInfoMsg, "Enqueued c at index 2 (2 already pending)");
        const package_ptr a = make("a"), b = make("b"), c = make("c");
        QVERIFY(provider.enqueue_package(a));
        QVERIFY(provider.enqueue_package(b));
        QVERIFY(provider.enqueue_package(c));
        QCOMPARE(rows.count(), 3);
        // The arguments of rowsInserted are the parent, the first row and the last row. For the
        // third package both rows are 2, since each call inserts a single row at the end.
        QCOMPARE(rows.at(2).at(1).toInt(), 2);
        QCOMPARE(rows.at(2).at(2).toInt(), 2);
        QCOMPARE(ids(provider.get_pending()), QStringList({ "a", "b", "c" }));
        QCOMPARE(a->process_calls, 0);
        QCOMPARE(provider.get_state(), upload_provider_state::disabled);
        // The concrete provider hands its parameters over after the base queued the package.
        QCOMPARE(a->params.value("host").toString(), QString());
        // A null package is refused with false instead of being queued.
        QVERIFY(!provider.enqueue_package(nullptr));
    }

    // Puts packages in four situations at once and compares each cell with a table of
    // expectations: one that is sending, one that waits, one that failed with a reason and one
    // that failed without.
    void table_values()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr sending = make("sending"), waiting = make("waiting"),
                          failed = make("failed"), quiet = make("quiet");
        for (const auto& p : { sending, waiting, failed, quiet })
            provider.enqueue_package(p);
        provider.tick();
        sending->send_file(true);
        // This package was never started, yet its failure is taken over all the same: it leaves
        // the middle of the queue and not the front.
        failed->fail("disk gone");
        // A null reason is the edge case here: the tooltip still appears and reads "Error: " with
        // nothing after the colon.
        quiet->fail(QString());
        settle();

        // One expected row: the id is column 0, the restart and remove flags columns 1 and 2, the
        // status column 3 and the progress column 4. The state is what column 3 gives for
        // state_role, and the tooltip applies to all five columns.
        struct row {
            const char* id;
            bool restart;
            bool remove;
            const char* status;
            float progress;
            int state;
            QVariant tooltip;
        };
        // A package that sends can be neither restarted nor removed, one that waits can only be
        // removed, and a failed one allows both. With 1 of 2 files sent the progress is 0.5, while
        // -0.01 marks a package that has not begun. The state numbers are those of the package:
        // error is 4 here but 3 among the provider's states.
        const row expected[] = {
            { "sending", false, false, "Uploading", 0.5f, 1, QVariant() },
            { "waiting", false, true, "Waiting", -0.01f, 0, QVariant() },
            { "failed", true, true, "Error", 0.0f, 4, QString("Error: disk gone") },
            { "quiet", true, true, "Error", 0.0f, 4, QString("Error: ") },
        };
        for (int r = 0; r < 4; ++r) {
            const row& e = expected[r];
            QCOMPARE(provider.index(r, 0).data().toString(), QString(e.id));
            QCOMPARE(provider.index(r, 1).data(), QVariant(e.restart));
            QCOMPARE(provider.index(r, 2).data(), QVariant(e.remove));
            QCOMPARE(provider.index(r, 3).data().toString(), QString(e.status));
            QCOMPARE(provider.index(r, 4).data().toFloat(), e.progress);
            QCOMPARE(provider.index(r, 3).data(ov::upload_provider::state_role), QVariant(e.state));
            // The tooltip belongs to the whole row, whereas state_role answers in column 3 alone
            // and must be invalid elsewhere. No column offers a decoration.
            for (int column = 0; column < 5; ++column) {
                QCOMPARE(provider.index(r, column).data(Qt::ToolTipRole), e.tooltip);
                if (column != 3)
                    QVERIFY(
                        !provider.index(r, column).data(ov::upload_provider::state_role).isValid());
                QVERIFY(!provider.index(r, column).data(Qt::DecorationRole).isValid());
            }
        }
        // A valid parent has no children: a table.
        QCOMPARE(provider.rowCount(provider.index(0, 0)), 0);
    }

    void stale_index_gives_nothing()
    {
        manual_provider provider;
        provider.enqueue_package(make("a"));
        provider.enqueue_package(make("b"));
        // A plain QModelIndex is not adjusted when rows go away, so this one still says row 1
        // after the removal leaves a single row. data() therefore has to check the row against the
        // present count before it looks up a package.
        const QModelIndex last = provider.index(1, 0);
        provider.remove_package(1);
        QVERIFY(!provider.data(last, Qt::DisplayRole).isValid());
        QVERIFY(!provider.data(QModelIndex(), Qt::DisplayRole).isValid());
    }

    void header_values_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        // Orientation and role are carried as int because the columns are declared as int;
        // header_values() casts the orientation back.
        const int h = Qt::Horizontal, v = Qt::Vertical;
        QTest::newRow("identifier") << 0 << h << int(Qt::DisplayRole) << QVariant("Identifier");
        // The two button columns have an empty title, a valid string of length zero, which differs
        // from the invalid value expected for roles that are not supported.
        QTest::newRow("restart") << 1 << h << int(Qt::DisplayRole) << QVariant(QString(""));
        QTest::newRow("remove") << 2 << h << int(Qt::DisplayRole) << QVariant(QString(""));
        QTest::newRow("status") << 3 << h << int(Qt::DisplayRole) << QVariant("Status");
        QTest::newRow("progress") << 4 << h << int(Qt::DisplayRole) << QVariant("Progress");
        QTest::newRow("alignment")
            << 3 << h << int(Qt::TextAlignmentRole) << QVariant(int(Qt::AlignLeft));
        QTest::newRow("tooltip") << 0 << h << int(Qt::ToolTipRole) << QVariant();
        // Vertical headers count from 1, so section 0 shows 1 and section 40 shows 41. They give
        // no alignment, unlike the horizontal ones.
        QTest::newRow("row number") << 0 << v << int(Qt::DisplayRole) << QVariant(1);
        QTest::newRow("row 41") << 40 << v << int(Qt::DisplayRole) << QVariant(41);
        QTest::newRow("row alignment") << 0 << v << int(Qt::TextAlignmentRole) << QVariant();
    }
    void header_values()
    {
        QFETCH(int, section);
        QFETCH(int, orientation);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        manual_provider provider;
        QCOMPARE(provider.headerData(section, Qt::Orientation(orientation), role), value);
    }

    void tick_starts_the_front_package_once()
    {
        manual_provider provider;
        QSignalSpy states(&provider, &ov::upload_provider::state_changed);
        // A tick on an empty provider that is not enabled must do nothing; the check on
        // process_calls below covers the same with packages waiting.
        provider.tick();
        const package_ptr a = make("a"), b = make("b", 1);
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        // Not enabled: the tick starts nothing.
        provider.tick();
        QCOMPARE(a->process_calls, 0);

        provider.enable();
        QCOMPARE(provider.get_state(), upload_provider_state::ready);
        QVERIFY(provider.tick_running());
        // Two ticks in a row, but one call of process: the second tick finds the front package
        // already started and leaves it alone. Without that rule each timer tick would start the
        // same upload again.
        provider.tick();
        provider.tick();
        QCOMPARE(a->process_calls, 1);
        QCOMPARE(provider.get_state(), upload_provider_state::uploading);

        a->send_file(true);
        a->send_file(true);
        settle();
        QCOMPARE(ids(provider.get_completed()), QStringList { "a" });
        QCOMPARE(ids(provider.get_pending()), QStringList { "b" });
        // The end of a does not start b. It only moves a to the completed list; the next package
        // waits for the next tick.
        QCOMPARE(b->process_calls, 0);
        provider.tick();
        QCOMPARE(b->process_calls, 1);
        // b has a single file, so this one result completes it. With nothing pending and nothing
        // failed the provider falls back from uploading to ready, and that is also the last state
        // it signalled.
        b->send_file(true);
        settle();
        QCOMPARE(provider.get_state(), upload_provider_state::ready);
        QCOMPARE(states.last().at(0).value<upload_provider_state>(), upload_provider_state::ready);
    }

    // The real timer drives the queue by itself.
    void timer_drives_the_queue()
    {
        // Uses the scripted provider directly and so keeps its own tick interval, which
        // manual_provider would stretch to a day.
        scripted_upload_provider provider;
        const package_ptr a = make("a"), b = make("b");
        // No one calls send_file() here, so the packages have to go through their files by
        // themselves once they are started.
        a->automatic = b->automatic = true;
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        provider.enable();
        // Unlike settle(), this spins the event loop until the condition holds or the time is up,
        // so that the timer can fire. It takes at least one tick per package.
        QTRY_COMPARE_WITH_TIMEOUT(
            provider.get_completed().size(), std::size_t(2), test_support::event_wait_ms());
        QCOMPARE(provider.get_state(), upload_provider_state::ready);
        // With nothing pending the progress is 0, not that of the package that finished last.
        QCOMPARE(provider.get_progress(), 0.0f);
    }

    void end_state_of_the_queue_data()
    {
        QTest::addColumn<bool>("other_failed");
        QTest::addColumn<bool>("last_fails");
        QTest::addColumn<upload_provider_state>("state");
        // The end state depends on whether a failed package is left and not on which one failed: a
        // failure of the first package still shows after the last one was sent.
        QTest::newRow("all sent") << false << false << upload_provider_state::ready;
        QTest::newRow("an earlier one failed") << true << false << upload_provider_state::error;
        QTest::newRow("the last one failed") << false << true << upload_provider_state::error;
    }
    void end_state_of_the_queue()
    {
        QFETCH(bool, other_failed);
        QFETCH(bool, last_fails);
        QFETCH(upload_provider_state, state);
        manual_provider provider;
        provider.enable();
        const package_ptr first = make("first", 1), last = make("last", 1);
        provider.enqueue_package(first);
        provider.enqueue_package(last);
        provider.tick();
        // A package with one file ends with that result, so false here means that the whole
        // package has failed.
        first->send_file(!other_failed);
        settle();
        // Even after a failure the provider stays in uploading as long as another package is
        // pending. The error shows once the queue has run out.
        QCOMPARE(provider.get_state(), upload_provider_state::uploading);
        provider.tick();
        last->send_file(!last_fails);
        settle();
        QCOMPARE(provider.get_state(), state);
        // The hint stays empty in the error case as well. Reasons of single packages are told
        // through package_errors_changed, while the hint carries the text given to set_state().
        QVERIFY(provider.get_state_hint().isEmpty());
    }

    void change_state_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<upload_provider_state>("asked");
        QTest::addColumn<upload_provider_state>("reported");
        QTest::addColumn<QString>("hint");
        const auto u = upload_provider_state::uploading, d = upload_provider_state::disabled,
                   e = upload_provider_state::error, r = upload_provider_state::ready;
        // A provider that is not enabled reports disabled whatever is asked of it and drops the
        // hint, with one exception: an error is kept together with its hint. An enabled provider
        // takes over both as given.
        QTest::newRow("not enabled, uploading") << false << u << d << QString();
        QTest::newRow("not enabled, ready") << false << r << d << QString();
        QTest::newRow("not enabled, error") << false << e << e << QString("no network");
        QTest::newRow("enabled, uploading") << true << u << u << QString("no network");
    }
    void change_state()
    {
        QFETCH(bool, enabled);
        QFETCH(upload_provider_state, asked);
        QFETCH(upload_provider_state, reported);
        QFETCH(QString, hint);
        manual_provider provider;
        if (enabled)
            provider.enable();
        // The spies are created after enable(), whose own signals would otherwise be counted. The
        // two identical set_state() calls below must then give exactly two of each signal.
        QSignalSpy states(&provider, &ov::upload_provider::state_changed);
        QSignalSpy changed(&provider, &ov::upload_provider::changed);
        provider.set_state(asked, "no network");
        provider.set_state(asked, "no network");
        QCOMPARE(provider.get_state(), reported);
        QCOMPARE(provider.get_state_hint(), hint);
        // Signals even when nothing changed.
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(1).at(0).value<upload_provider_state>(), reported);
        QCOMPARE(changed.count(), 2);
    }

    void disable_stops_everything()
    {
        manual_provider provider;
        provider.enable();
        QVERIFY(provider.tick_running());
        // Created after enable(), so the single signal counted below is the one from disable().
        QSignalSpy states(&provider, &ov::upload_provider::state_changed);
        provider.disable();
        QVERIFY(!provider.is_enabled());
        QVERIFY(!provider.tick_running());
        QCOMPARE(provider.get_state(), upload_provider_state::disabled);
        QCOMPARE(states.count(), 1);
        // Packages are still accepted while the provider is disabled. The tick is called by hand
        // here to show that the enabled flag holds it back, and not merely the stopped timer.
        const package_ptr a = make("a");
        provider.enqueue_package(a);
        provider.tick();
        QCOMPARE(a->process_calls, 0);
    }

    void remove_package_by_state()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr done = make("done", 1), sending = make("sending"),
                          waiting = make("waiting"), failed = make("failed"), last = make("last");
        // The rows are done 0, sending 1, waiting 2, failed 3 and last 4. The second tick below
        // starts "sending", and "failed" then fails without ever having been started.
        for (const auto& p : { done, sending, waiting, failed, last })
            provider.enqueue_package(p);
        provider.tick();
        done->send_file(true);
        settle();
        provider.tick();
        failed->fail("boom");
        settle();
        QCOMPARE(ids(provider.get_pending()), QStringList({ "sending", "waiting", "last" }));

        QSignalSpy removed(&provider, &QAbstractItemModel::rowsRemoved);
        QSignalSpy errors(&provider, &ov::upload_provider::package_errors_changed);
        // Beyond the rows, and a package that is sending: nothing.
        provider.remove_package(5);
        provider.remove_package(1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(provider.rowCount(), 5);

        // The rows close up after each removal, so the numbers below have to be read in sequence.
        // Without done they are sending, waiting, failed, last; without waiting they are sending,
        // failed, last, which is why row 1 is removed twice and hits a different package each
        // time.
        provider.remove_package(0); // done
        QCOMPARE(ids(provider.get_completed()), QStringList());
        QCOMPARE(ids(provider.get_pending()), QStringList({ "sending", "waiting", "last" }));
        provider.remove_package(1); // waiting, in the middle of the queue
        QCOMPARE(ids(provider.get_pending()), QStringList({ "sending", "last" }));
        QCOMPARE(provider.get_state(), upload_provider_state::uploading);
        provider.remove_package(1); // failed
        QCOMPARE(ids(provider.get_failed()), QStringList());
        // Of the three removals only that of the failed package touches the error list. The text
        // is empty because no other failed package is left.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QString());
        QCOMPARE(removed.count(), 3);
        QCOMPARE(ids(provider.get_packages()), QStringList({ "sending", "last" }));
    }

    void removing_the_last_failed_package_clears_the_error()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a");
        provider.enqueue_package(a);
        provider.tick();
        a->fail("boom");
        settle();
        QCOMPARE(provider.get_state(), upload_provider_state::error);
        // The state is worked out again on removal. If the error stayed, the provider would go on
        // showing a failure for which no row is left.
        provider.remove_package(0);
        QCOMPARE(provider.get_state(), upload_provider_state::ready);
    }

    void restart_package_only_when_allowed()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a"), b = make("b");
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        // Both calls must be ignored: a waiting package would otherwise be queued again, and row 7
        // does not exist.
        provider.restart_package(1); // waiting: cannot restart
        provider.restart_package(7);
        QCOMPARE(ids(provider.get_pending()), QStringList({ "a", "b" }));
        QCOMPARE(b->get_state(), upload_package_state::waiting);

        provider.tick();
        a->fail("boom");
        settle();
        QCOMPARE(ids(provider.get_failed()), QStringList { "a" });
        QSignalSpy errors(&provider, &ov::upload_provider::package_errors_changed);
        provider.restart_package(0);
        // The restarted package goes to the end of the queue, behind b, but keeps row 0 in the
        // table, as the check of index(0, 0) shows. The view does not jump while the order of
        // sending changes.
        QCOMPARE(ids(provider.get_pending()), QStringList({ "b", "a" }));
        QVERIFY(provider.get_failed().empty());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QString());
        QCOMPARE(a->get_state(), upload_package_state::waiting);
        QCOMPARE(provider.index(0, 0).data().toString(), QStringLiteral("a"));
        settle();

        // Its turn comes again after b.
        provider.tick();
        QCOMPARE(b->process_calls, 1);
        b->send_file(true);
        b->send_file(true);
        settle();
        provider.tick();
        // The second call for a: one from the attempt that failed, one from the restart.
        QCOMPARE(a->process_calls, 2);
    }

    void error_list_text()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a"), b = make("b");
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        QSignalSpy errors(&provider, &ov::upload_provider::package_errors_changed);
        provider.tick();
        a->fail("timeout");
        settle();
        provider.tick();
        b->fail(QString());
        settle();
        // One line per failed package, each closed by a newline. The reason follows the id after a
        // colon, and without a reason the colon is left out as well, so b stands alone.
        QCOMPARE(errors.last().at(0).toString(), QStringLiteral("a: timeout\nb\n"));
    }

    // A package that reports its end twice must not take the next package off the queue.
    void repeated_end_report_takes_no_other_package()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a"), b = make("b");
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        provider.tick();
        // Both reports are made before settle(), so two reactions are queued for the same package.
        // The second one finds a already gone from the queue. If a reaction simply took the front
        // entry, b would be lost without having been sent.
        a->fail("boom");
        a->fail("boom again");
        settle();
        QCOMPARE(ids(provider.get_pending()), QStringList { "b" });
        QCOMPARE(ids(provider.get_failed()), QStringList { "a" });
    }

    // Held packages keep their rows and are not started; the packages behind them go on. Once
    // the last token that holds one is gone it goes back ahead of the packages not started yet,
    // behind the one that sends. A package the provider has started is never taken out; one
    // restarted while held is held; one removed while held does not come back.
    void held_packages_wait_while_the_rest_goes()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a"), b = make("b"), c = make("c"), d = make("d");
        for (const auto& p : { a, b, c, d })
            QVERIFY(provider.enqueue_package(p));

        // The hold lasts as long as the returned token, so the caller has to keep it; dropping the
        // pointer is the release. b is covered by two tokens and comes free when the second one
        // goes.
        std::shared_ptr<void> hold = provider.hold_packages({ a, b });
        std::shared_ptr<void> again = provider.hold_packages({ b });
        QVERIFY(provider.is_held(a.get()));
        QVERIFY(!provider.is_held(c.get()));
        QCOMPARE(ids(provider.get_pending()), QStringList({ "c", "d" }));
        // The rows still show all four packages while the pending list has lost the two held ones.
        QCOMPARE(ids(provider.get_packages()), QStringList({ "a", "b", "c", "d" }));
        // With a and b out of the pending list c is in front, so this tick starts it.
        provider.tick();
        QCOMPARE(a->process_calls, 0);
        QCOMPARE(c->process_calls, 1);

        // c sends: a hold on it leaves it in front.
        std::shared_ptr<void> on_c = provider.hold_packages({ c });
        QCOMPARE(ids(provider.get_pending()), QStringList({ "c", "d" }));
        on_c.reset();

        // Released while c sends: a goes back behind it, ahead of d; b is still held.
        hold.reset();
        QVERIFY(!provider.is_held(a.get()));
        QVERIFY(provider.is_held(b.get()));
        QCOMPARE(ids(provider.get_pending()), QStringList({ "c", "a", "d" }));
        c->send_file(true);
        c->send_file(true);
        settle();
        provider.tick();
        QCOMPARE(a->process_calls, 1);
        QCOMPARE(b->process_calls, 0);

        // Removed while held: gone for good.
        provider.remove_package(1);
        // Releases the last token on b, which was removed in the meantime. The release must not
        // put it back, neither into the queue nor into the table.
        again.reset();
        QCOMPARE(ids(provider.get_pending()), QStringList({ "a", "d" }));
        QCOMPARE(ids(provider.get_packages()), QStringList({ "a", "c", "d" }));

        // Failed, then restarted while held: it waits for the release.
        a->fail("boom");
        settle();
        // The hold is taken while a is in the failed list. It does not move the package then, but
        // it takes effect at the restart, which would otherwise put a into the queue at once.
        hold = provider.hold_packages({ a });
        provider.restart_package(0);
        QCOMPARE(ids(provider.get_pending()), QStringList({ "d" }));
        // The release puts a ahead of d, since nothing is sending and d has not been started. A
        // restart without a hold would have put it behind d.
        hold.reset();
        QCOMPARE(ids(provider.get_pending()), QStringList({ "a", "d" }));
    }

    // A package that stopped half way and leaves the queue as the last one that sent leaves a
    // queue that is ready, not one that goes on uploading.
    void removing_the_last_stopped_package_ends_the_upload()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a");
        QVERIFY(provider.enqueue_package(a));
        provider.tick();
        settle();
        QCOMPARE(provider.get_state(), upload_provider_state::uploading);
        // A package that is sending cannot be removed, so it is paused first. It then still sits
        // at the front of the queue, with the provider in the uploading state.
        a->change_state(upload_package_state::paused);
        settle();
        // Removes the only pending package. No end of a package will follow to update the state,
        // so the removal has to do it.
        provider.remove_package(0);
        QCOMPARE(provider.get_state(), upload_provider_state::ready);
    }

    void removed_package_is_forgotten()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a"), b = make("b");
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        QSignalSpy data(&provider, &QAbstractItemModel::dataChanged);
        provider.remove_package(0);
        // The test still owns a, so the package lives on and can report changes after its removal.
        // The provider must have cut its connection: otherwise a would turn up in a list, or row
        // 0, which now belongs to b, would be reported as changed.
        a->change_state(upload_package_state::done);
        a->change_state(upload_package_state::error);
        settle();
        QVERIFY(provider.get_completed().empty());
        QVERIFY(provider.get_failed().empty());
        QCOMPARE(ids(provider.get_pending()), QStringList { "b" });
        QCOMPARE(data.count(), 0);
    }

    void changes_reach_the_view_after_the_package_returned()
    {
        manual_provider provider;
        provider.enable();
        const package_ptr a = make("a"), b = make("b");
        provider.enqueue_package(a);
        provider.enqueue_package(b);
        QSignalSpy data(&provider, &QAbstractItemModel::dataChanged);
        provider.tick();
        // tick() has already changed the package, but the signal to the view is still queued. A
        // view that reads the model in response therefore never runs inside the package's own
        // call.
        QCOMPARE(data.count(), 0); // queued
        settle();
        QVERIFY(data.count() >= 1);
        QCOMPARE(data.last().at(0).toModelIndex(), provider.index(0, 0));
        // One range spans columns 0 to 4 of the row. The role list names the display role alone.
        QCOMPARE(data.last().at(1).toModelIndex(), provider.index(0, 4));
        QCOMPARE(data.last().at(2).value<QVector<int>>(), QVector<int> { Qt::DisplayRole });
    }

    void progress_of_the_front_package()
    {
        manual_provider provider;
        provider.enable();
        QCOMPARE(provider.get_progress(), 0.0f);
        const package_ptr a = make("a");
        provider.enqueue_package(a);
        // The value of a package that has not begun, -0.01, is passed on unchanged. It sets a
        // queue that waits apart from an empty one, which gives 0.
        QCOMPARE(provider.get_progress(), -0.01f);
        provider.tick();
        a->send_file(true);
        // Read without settle(): the progress comes straight from the front package and does not
        // depend on a queued reaction.
        QCOMPARE(provider.get_progress(), 0.5f);
    }

    void apply_to_packages_in_order()
    {
        manual_provider provider;
        for (const char* id : { "x", "y", "z" })
            provider.enqueue_package(make(id));
        QStringList seen;
        // Visits the packages in the order of the rows. The provider needs neither to be enabled
        // nor to have a state folder for it.
        provider.apply_to_packages(
            [&](std::shared_ptr<ov::upload_package> p) { seen << p->get_id(); });
        QCOMPARE(seen, QStringList({ "x", "y", "z" }));
    }

    // Into a folder of its own, the packages that are not done go under their positions.
    void save_state_writes_positions()
    {
        QTemporaryDir dir;
        manual_provider provider;
        provider.enable();
        const package_ptr p1 = make("p1"), p2 = make("p2", 1), p3 = make("p3"), p4 = make("p4"),
                          p5 = make("p5");
        for (const auto& p : { p1, p2, p3, p4, p5 })
            provider.enqueue_package(p);
        // Taking p1 out and adding it again makes the order p2, p3, p4, p5, p1, so that the file
        // numbers can be told apart from the order of creation.
        provider.remove_package(0);
        provider.enqueue_package(p1);
        provider.tick();
        p2->send_file(true);
        settle();
        QCOMPARE(p2->get_state(), upload_package_state::done);
        QVERIFY(provider.save_state(dir.path()));
        // Positions count from 1. p2 is done and gets no file but still takes up position 1, so
        // the numbers begin at 2 and p1, now last, gets 5.
        QCOMPARE(item_files(dir.path()),
            QStringList({ item_name(2, "p3"), item_name(3, "p4"), item_name(4, "p5"),
                item_name(5, "p1") }));
    }

    void save_state_failure_is_reported()
    {
        QTemporaryDir dir;
        manual_provider provider;
        provider.enqueue_package(make("a"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write the upload state"));
        // The folder does not exist and is not created: the save returns false and logs the
        // warning expected above.
        QVERIFY(!provider.save_state(dir.filePath("missing")));
    }

    // Every change reaches the disk at once, without an orderly quit.
    void state_files_follow_the_queue()
    {
        QTemporaryDir dir;
        manual_provider provider;
        // Gives the provider the parameters it passes on to its packages. The host among them is
        // read back from the state file below.
        provider.set_parameters(QSettings());
        // Has to come before the packages are queued: from here on the provider writes a file for
        // each of them by itself, with no call of save_state().
        provider.set_state_folder(dir.path());
        provider.enable();
        const package_ptr a = make("a"), b = make("b"), c = make("c");
        provider.enqueue_package(a);
        const QString a_file = dir.filePath(item_name(1, "a"));
        QCOMPARE(item_files(dir.path()), QStringList { item_name(1, "a") });
        QCOMPARE(read_json(a_file).value("state").toInt(), 0);
        // Written again once the concrete provider handed over its parameters.
        QCOMPARE(read_json(a_file).value("params").toObject().value("host").toString(),
            QStringLiteral("localhost"));

        provider.tick();
        settle();
        QCOMPARE(read_json(a_file).value("state").toInt(), 1);
        a->send_file(true);
        settle();
        // The saved "done" value counts the files sent so far, so a restart knows how far the
        // package had come. At the second file the package is complete and its state file is
        // deleted.
        QCOMPARE(read_json(a_file).value("done").toInt(), 1);
        a->send_file(true);
        settle();
        QVERIFY(!QFile::exists(a_file));

        provider.enqueue_package(b);
        provider.enqueue_package(c);
        // The numbers go on behind a, although its file is already gone: b gets 2 and c gets 3.
        QCOMPARE(item_files(dir.path()), QStringList({ item_name(2, "b"), item_name(3, "c") }));
        // Row 2 is c, because the completed a still takes up row 0.
        provider.remove_package(2);
        QCOMPARE(item_files(dir.path()), QStringList { item_name(2, "b") });
        provider.tick();
        b->fail("boom");
        settle();
        // A failed package keeps its file, with state 4, so that it is still there to be restarted
        // after the program has ended.
        QCOMPARE(read_json(dir.filePath(item_name(2, "b"))).value("state").toInt(), 4);

        // A restarted package moves to the end of the queue, and its file with it.
        provider.enqueue_package(c);
        provider.restart_package(1);
        settle();
        // c was queued once more and has number 3 again, and the restart moves b from 2 to 4. The
        // new number keeps a later restore in the order of the queue, and the file under the old
        // number must be gone, or b would exist twice on disk.
        QCOMPARE(item_files(dir.path()), QStringList({ item_name(3, "c"), item_name(4, "b") }));
        QCOMPARE(read_json(dir.filePath(item_name(4, "b"))).value("state").toInt(), 0);
    }

    // A full disk under the queue's folder: a real one (a filled tmpfs) where the machine allows
    // mounting, else the file-size limit. Every failed save keeps the earlier state file whole
    // (never an empty or cut one that a restart would set aside); a queued package that cannot
    // be saved is named once, not at every progress step, and again only after a save of it
    // worked in between; a package that cannot be saved is not queued, and its caller learns it.
    void full_disk_keeps_the_state_and_names_each_package_once_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "limit";
    }

    void full_disk_keeps_the_state_and_names_each_package_once()
    {
        QFETCH(QString, disk);
        QTemporaryDir dir;
        const QString folder = dir.filePath("queue");
        // Declared after the temporary folder and therefore destroyed before it, while the folder
        // it was given still exists.
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            // 64 * 1024 is 65,536 bytes: enough for the state files of this test and quickly
            // filled. If the mount is refused, the skip ends this data row alone and the other one
            // still runs.
            small = std::make_unique<test_support::small_disk>(folder, 64 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        } else {
            // The queue does not create a missing folder, so without this the very first save
            // would fail.
            QVERIFY(QDir().mkpath(folder));
        }
        // The two ways of refusing a write give different errors, no space left on the tmpfs and
        // file too large under the limit. The expected text takes the system's own wording for
        // each.
        const QString cause = QString::fromLocal8Bit(std::strerror(small ? ENOSPC : EFBIG));
        manual_provider provider;
        provider.set_parameters(QSettings());
        provider.set_state_folder(folder);
        provider.enable();
        QSignalSpy told(&provider, &ov::upload_provider::state_save_failed);
        // Six files, because four are sent in the course of the test. The package must not
        // complete, or its state file would be deleted and there would be nothing left to compare.
        const package_ptr a = make("a", 6);
        QVERIFY(provider.enqueue_package(a));
        const QString a_file = folder + "/" + item_name(1, "a");
        QCOMPARE(read_json(a_file).value("state").toInt(), 0);
        // The exact bytes of the last good save. Each later save is refused, so the file has to
        // match them byte for byte.
        const QByteArray saved = [&] {
            QFile file(a_file);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        {
            // Held by a pointer so that it exists in the one data row alone, and inside a block so
            // that it ends before the checks. The limit of 100 has to stay below the size of one
            // state file, or the saves would succeed.
            std::unique_ptr<test_support::file_size_limit> limit;
            if (small)
                QVERIFY(small->fill());
            else
                limit = std::make_unique<test_support::file_size_limit>(100);
            // Started, then two files sent: three saves, all refused by the disk.
            provider.tick();
            // settle() follows each step so that each change is saved and reported on its own. A
            // report per failed save would give three signals where one is expected.
            settle();
            a->send_file(true);
            settle();
            a->send_file(true);
            settle();
        }
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toString(),
            "The upload queue could not save its state in\n" + folder + "\n" + cause
                + "\n\nStill queued, but lost if the program ends before they are sent:\na");
        {
            QFile file(a_file);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), saved);
        }
        // Hidden files are listed too, since an unfinished save leaves a temporary file whose name
        // begins with a dot. The filler that takes up the space on the small disk is taken off the
        // list before the comparison.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        QCOMPARE(left, QStringList { item_name(1, "a") });

        // Room again: the next change is saved; the disk full again, the package is named again,
        // and the packages of one burst that cannot be saved are refused and named in the same
        // report, each once.
        if (small)
            small->free_space();
        a->send_file(true);
        settle();
        // The file jumps from 0 to 3: the two files sent while the disk was full were counted in
        // memory, and the first save that works writes the present count.
        QCOMPARE(read_json(a_file).value("done").toInt(), 3);
        {
            std::unique_ptr<test_support::file_size_limit> limit;
            if (small)
                QVERIFY(small->fill());
            else
                limit = std::make_unique<test_support::file_size_limit>(100);
            // There is no settle() between this change and the three packages below, so all four
            // failures fall into one burst and have to share a single report.
            a->send_file(true);
            for (const char* id : { "b", "c", "d" }) {
                const package_ptr refused = make(id);
                // The refusal is immediate, so the caller can react at once, while the report for
                // the user waits for the queued events. The refused package is left in the waiting
                // state.
                QVERIFY(!provider.enqueue_package(refused));
                QCOMPARE(refused->get_state(), upload_package_state::waiting);
            }
            settle();
        }
        QCOMPARE(told.count(), 2);
        QCOMPARE(told.last().first().toString(),
            "The upload queue could not save its state in\n" + folder + "\n" + cause
                + "\n\nNot queued, so not uploaded:\nb\nc\nd"
                  "\n\nStill queued, but lost if the program ends before they are sent:\na");
        // The refused packages leave no trace: no row, no place in the queue and, as the listing
        // below shows, no file.
        QCOMPARE(ids(provider.get_packages()), QStringList { "a" });
        QCOMPARE(ids(provider.get_pending()), QStringList { "a" });
        QCOMPARE(provider.rowCount(), 1);
        left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        QCOMPARE(left, QStringList { item_name(1, "a") });

        // Room again: queued and saved.
        if (small)
            small->free_space();
        QVERIFY(provider.enqueue_package(make("b")));
        // b gets number 2, directly behind a. The three packages refused before have used up no
        // number.
        QCOMPARE(item_files(folder), QStringList({ item_name(1, "a"), item_name(2, "b") }));
        settle();
        // A save that works reports nothing, so the count stays at 2.
        QCOMPARE(told.count(), 2);
    }

    // A folder the queue may not write into is told as what it is, with the folder: a file
    // system the system made read-only, or a folder without write permission (not a full disk).
    void unwritable_folder_is_told_with_its_cause_data()
    {
        QTest::addColumn<bool>("read_only_mount");
        QTest::newRow("read-only file system") << true;
        QTest::newRow("no write permission") << false;
    }

    void unwritable_folder_is_told_with_its_cause()
    {
        QFETCH(bool, read_only_mount);
        QTemporaryDir dir;
        const QString folder = dir.filePath("queue");
        std::unique_ptr<test_support::small_disk> small;
        if (read_only_mount) {
            small = std::make_unique<test_support::small_disk>(folder, 256 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts");
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        manual_provider provider;
        provider.set_parameters(QSettings());
        provider.set_state_folder(folder);
        provider.enable();
        QSignalSpy told(&provider, &ov::upload_provider::state_save_failed);
        const package_ptr a = make("a");
        // Queued while the folder can still be written, so that a has a good state file for the
        // failed save to leave untouched.
        QVERIFY(provider.enqueue_package(a));

        if (read_only_mount) {
            QVERIFY(small->set_read_only(true));
        } else {
            // Takes away the permission to write but keeps reading and entering, so that opening a
            // new file in the folder is what fails.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(folder + "/probe");
            // Root is not bound by the permission bits, and then the case cannot be staged. The
            // probe file is removed and the permissions are put back before the skip, so that the
            // temporary folder can be cleaned up.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(
                    folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user may write into a folder without write permission (root)");
            }
        }
        // Starting a changes its state and so makes a save that fails. Together with the refusal
        // of b before the next settle() it gives one report with two sections, the package not
        // queued first and the one still queued after it.
        provider.tick();
        const package_ptr b = make("b");
        QVERIFY(!provider.enqueue_package(b));
        settle();
        // The folder is made writable again before the checks, because a failed comparison returns
        // at once and would leave a folder that cannot be cleaned up.
        if (read_only_mount)
            QVERIFY(small->set_read_only(false));
        else
            QVERIFY(QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QCOMPARE(told.count(), 1);
        // A read-only file system and missing permission are told apart by their error code, EROFS
        // against EACCES, and the report has to carry the matching text.
        const QString cause
            = QString::fromLocal8Bit(std::strerror(read_only_mount ? EROFS : EACCES));
        QCOMPARE(told.first().first().toString(),
            "The upload queue could not save its state in\n" + folder + "\n" + cause
                + "\n\nNot queued, so not uploaded:\nb"
                  "\n\nStill queued, but lost if the program ends before they are sent:\na");
        // The earlier state of a is still there, whole.
        QCOMPARE(read_json(folder + "/" + item_name(1, "a")).value("state").toInt(), 0);
    }

    // A package taken out of the queue whose state file cannot be removed, and a package whose
    // new user data cannot be saved, come back after a restart as they were saved: the operator
    // is told so, with the cause, like every other save that failed.
    void state_files_not_removed_or_changed_are_told()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("queue");
        test_support::small_disk small(folder, 256 * 1024);
        if (!small.mounted())
            QSKIP("this machine allows no mounts");
        manual_provider provider;
        provider.set_parameters(QSettings());
        provider.set_state_folder(folder);
        provider.enable();
        QSignalSpy told(&provider, &ov::upload_provider::state_save_failed);
        const package_ptr a = make("a"), b = make("b"), c = make("c");
        for (const auto& p : { a, b, c })
            QVERIFY(provider.enqueue_package(p));

        // All three packages have been saved by now, so what follows fails against files that
        // already exist.
        QVERIFY(small.set_read_only(true));
        // The return value speaks of the save and not of the change: it is false, yet the new data
        // is in the package, as the next line checks. Memory and disk differ from here on.
        QVERIFY(!provider.set_package_userdata(a, { { "superseded", true } }));
        QCOMPARE(a->get_userdata().value("superseded").toBool(), true);
        // Row 2 is c and row 1 is b. The higher row goes first so that the second number still
        // fits, and the report names them in this order, c before b.
        provider.remove_package(2);
        provider.remove_package(1);
        settle();
        QVERIFY(small.set_read_only(false));

        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toString(),
            "The upload queue could not save its state in\n" + folder + "\n"
                + QString::fromLocal8Bit(std::strerror(EROFS))
                + "\n\nChanged, but after a restart they come back as they were saved before:\na"
                  "\n\nTaken out of the queue, but they come back after a restart:\nc\nb");
        // The three files are all still there although b and c have left the queue, which is just
        // what the report warns of.
        QCOMPARE(item_files(folder),
            QStringList({ item_name(1, "a"), item_name(2, "b"), item_name(3, "c") }));
        QVERIFY(!read_json(folder + "/" + item_name(1, "a"))
                     .value("userdata")
                     .toObject()
                     .contains("superseded"));
        // The removal itself is not undone when the file cannot be deleted: the running queue
        // holds a alone.
        QCOMPARE(ids(provider.get_packages()), QStringList { "a" });
    }

    void unwritable_state_is_reported()
    {
        QTemporaryDir dir;
        manual_provider provider;
        provider.set_state_folder(dir.filePath("missing"));
        QSignalSpy told(&provider, &ov::upload_provider::state_save_failed);
        const package_ptr a = make("a");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write the upload state"));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^The upload package a could not be saved in .*missing \\(No such "
                               "file or directory\\); it is not queued$"));
        // A package that cannot be saved is not queued at all. Two warnings belong to this call,
        // one from the failed write and one from the queue with the id, the folder and the cause.
        QVERIFY(!provider.enqueue_package(a));
        QVERIFY(provider.get_pending().empty());
        QCOMPARE(provider.rowCount(), 0);
        settle();
        QCOMPARE(told.count(), 1);
        QVERIFY(told.first().first().toString().contains("Not queued, so not uploaded:\na"));

        // Without a state folder nothing is saved, and nothing is refused.
        manual_provider unsaved;
        QVERIFY(unsaved.enqueue_package(make("b")));
        QCOMPARE(unsaved.rowCount(), 1);
    }

    // A save cut short by a kill leaves its temporary file beside the state file: the restore
    // removes every such file of a name the queue writes, in both forms the program has used,
    // and nothing else.
    void restore_removes_what_cut_saves_left()
    {
        QTemporaryDir dir;
        // Saved directly by the package, with no provider involved, to stage a folder that an
        // earlier run has left behind.
        QVERIFY(make("a")->save(dir.path(), 1));
        // The two forms are a leading dot with ".new-" and eight hex digits at the end, and the
        // plain name followed by a dot and six characters. The second entry belongs to number 2,
        // for which no state file exists: it has to go as well.
        const QStringList ours { "." + item_name(1, "a") + ".new-0a1b2c3d",
            "." + item_name(2, "b") + ".new-ffffffff", item_name(1, "a") + ".Ab12Cd" };
        // Near misses that must survive: a temporary ending on a name that is not a state file's,
        // an ending "xyz" that is not eight hex digits, and ".damaged", which is a state file set
        // aside on purpose.
        const QStringList others { "notes.txt", ".notes.txt.new-0a1b2c3d", ".hidden",
            "." + item_name(3, "c") + ".new-xyz", item_name(1, "a") + ".damaged" };
        // Both lists get the same cut content, so the name alone can decide which files go.
        for (const QString& name : ours + others)
            write_raw(dir.filePath(name), "{\n    \"state\": ");
        manual_provider provider;
        provider.restore_state(dir.path());
        QCOMPARE(ids(provider.get_pending()), QStringList { "a" });
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QStringList expected = others + QStringList { item_name(1, "a") };
        // The listing is ordered by name, so the expected names are sorted as well before the two
        // are compared.
        expected.sort();
        QCOMPARE(left, expected);
    }

    // Restored packages keep the order in which they were queued: first in, first out.
    void restore_keeps_the_queue_order()
    {
        QTemporaryDir dir;
        {
            manual_provider provider;
            provider.set_state_folder(dir.path());
            provider.enable();
            const package_ptr failed = make("failed");
            provider.enqueue_package(failed);
            // The failed package is queued first and so takes the lowest number. It must come back
            // in the failed list without disturbing the order of a, b and c.
            for (const char* id : { "a", "b", "c" })
                provider.enqueue_package(make(id));
            provider.tick();
            failed->fail("boom");
            settle();
        }
        manual_provider provider;
        QAbstractItemModelTester tester(
            &provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy errors(&provider, &ov::upload_provider::package_errors_changed);
        const package_ptr newer = make("newer");
        // Queued before the restore, while this provider has no state folder yet. The restore has
        // to fit the older packages in around it.
        provider.enqueue_package(newer);
        provider.restore_state(dir.path());
        // The restored packages were queued earlier and are sent first, so newer moves behind
        // them. In the table it is the other way round: newer keeps row 0 and the restored rows
        // are added after it, because existing rows do not move.
        QCOMPARE(ids(provider.get_pending()), QStringList({ "a", "b", "c", "newer" }));
        QCOMPARE(ids(provider.get_failed()), QStringList { "failed" });
        QCOMPARE(ids(provider.get_packages()), QStringList({ "newer", "failed", "a", "b", "c" }));
        QCOMPARE(errors.last().at(0).toString(), QStringLiteral("failed: boom\n"));
        // A restored failure does not turn the state to error: the provider was never enabled and
        // stays disabled.
        QCOMPARE(provider.get_state(), upload_provider_state::disabled);
        // The files stay: they are the queue's state from now on, the newer package's beside.
        QCOMPARE(item_files(dir.path()).size(), 5);

        // Restored once more from what is on disk now: the same order.
        manual_provider again;
        again.restore_state(dir.path());
        // newer comes last although it had row 0 in the provider before, so the file numbers
        // record the order of sending and not the order of the rows.
        QCOMPARE(ids(again.get_pending()), QStringList({ "a", "b", "c", "newer" }));
        // Restoring the same folder twice brings nothing twice.
        again.restore_state(dir.path());
        QCOMPARE(again.rowCount(), 5);
    }

    void restore_orders_by_number()
    {
        QTemporaryDir dir;
        // The numbers are chosen so that a sort by name goes wrong: as text, 1000 comes before
        // 999, and late would overtake early. They have to be compared as numbers, giving 12, 999,
        // 1000. The files are also written out of order, so the order of creation is no help.
        for (const auto& [index, id] : std::vector<std::pair<int, QString>> {
                 { 1000, "late" }, { 999, "early" }, { 12, "first" } })
            QVERIFY(make(id)->save(dir.path(), std::size_t(index)));
        // Saved under a proper name and then renamed, which gives a file with valid content but no
        // number in its name. It is restored behind all numbered ones.
        QVERIFY(make("foreign")->save(dir.path(), 1));
        QVERIFY(QFile::rename(dir.filePath(item_name(1, "foreign")), dir.filePath("foreign.item")));
        manual_provider provider;
        provider.restore_state(dir.path());
        QCOMPARE(ids(provider.get_pending()), QStringList({ "first", "early", "late", "foreign" }));
        // The file with a name of its own now follows the rule, behind the others.
        QVERIFY(!QFile::exists(dir.filePath("foreign.item")));
        // The highest number in the folder is 1000, so the renamed file continues with 1001.
        QVERIFY(QFile::exists(dir.filePath(item_name(1001, "foreign"))));
    }

    void damaged_files_are_set_aside()
    {
        QTemporaryDir dir;
        QVERIFY(make("a")->save(dir.path(), 1));
        // Three kinds of damage are staged here: JSON that breaks off, an object whose local_files
        // is a string, and a file that holds an array instead of an object.
        write_raw(dir.filePath("002-1.item"), "{\"id\": \"b\", \"state\": ");
        QVERIFY(make("c")->save(dir.path(), 3));
        write_raw(dir.filePath("004-2.item"), R"({"id": "d", "local_files": "x"})");
        write_raw(dir.filePath("005-3.item"), "[]");
        const package_ptr done = make("done");
        // A file of a package that is already done has nothing left to send. It must not come
        // back, and the listing below shows that its file is removed.
        done->change_state(upload_package_state::done);
        QVERIFY(done->save(dir.path(), 6));
        write_raw(dir.filePath("notes.txt"), "not a state file");
        write_raw(dir.filePath(item_name(3, "c") + ".Ab12Cd"), "{}");

        manual_provider provider;
        // These two messages are expected for the cut file and for the array. 004-2.item does hold
        // a JSON object and is turned down later, so of the two warnings it gives just the one
        // about being set aside.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^Can't read saved state .*002-1.item"));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^Can't read saved state .*005-3.item"));
        for (const char* name : { "002-1.item", "004-2.item", "005-3.item" })
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("^The saved upload state .*%1 cannot be read; it "
                                                  "was set aside as .*%1.damaged$")
                                       .arg(QRegularExpression::escape(name))));
        provider.restore_state(dir.path());
        QCOMPARE(ids(provider.get_pending()), QStringList({ "a", "c" }));
        const QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // The damaged files keep their content under a new name instead of being deleted. Missing
        // from the list are the file of the done package and the leftover of a cut save, while
        // notes.txt is not the queue's and stays.
        QCOMPARE(left,
            QStringList({ item_name(1, "a"), "002-1.item.damaged", item_name(3, "c"),
                "004-2.item.damaged", "005-3.item.damaged", "notes.txt" }));

        // A second damaged file of the same name does not replace the first one set aside.
        write_raw(dir.filePath("002-1.item"), "{");
        manual_provider again;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can't read saved state"));
        // The name 002-1.item.damaged is already taken, so a counter is added and the file becomes
        // 002-1.item.damaged.1.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("set aside as .*002-1.item.damaged.1$"));
        again.restore_state(dir.path());
        QVERIFY(QFile::exists(dir.filePath("002-1.item.damaged")));
    }

    void restored_package_with_missing_files_comes_back_failed()
    {
        QTemporaryDir dir;
        // Built by hand because make() uses paths that are not looked for on disk. This one points
        // into the temporary folder, to a file that was never created there.
        auto package = std::make_shared<scripted_upload_package>("gone");
        package->add_entry(dir.filePath("deleted.jpg"), "deleted.jpg");
        QVERIFY(package->save(dir.path(), 1));
        manual_provider provider;
        provider.restore_state(dir.path());
        // The package is neither dropped nor queued. In the failed list it stays visible, and it
        // can be restarted once the file is back.
        QCOMPARE(ids(provider.get_failed()), QStringList { "gone" });
        QVERIFY(provider.get_pending().empty());
        QVERIFY(provider.index(0, 1).data().toBool()); // can be restarted
    }

    void restore_of_a_missing_folder_does_nothing()
    {
        QTemporaryDir dir;
        manual_provider provider;
        provider.restore_state(dir.filePath("missing"));
        QCOMPARE(provider.rowCount(), 0);
        // The missing folder is not taken over as the state folder. If it were, packages queued
        // later could not be saved there and would be refused.
        QVERIFY(provider.get_state_folder().isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_upload_provider)
#include "tst_upload_provider.moc"
