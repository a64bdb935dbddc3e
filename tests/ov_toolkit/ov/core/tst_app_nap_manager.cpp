/*
 * Checks what the holder asks of the platform through the lines it logs, not through the platform
 * itself. A message handler collects the info messages that carry the holder's prefix, and the
 * tests compare that list with their own starts and stops. init() empties the list and installs
 * the handler and cleanup() puts the earlier one back, so no test sees another's requests. The
 * user and the background activity are followed as two separate states.
 */
#include "ov/core/app_nap_manager.h"

#include <QtTest/QtTest>

namespace {

// The requests the holder makes of the platform, as its layer logs them.
QStringList requests;

void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Other messages are dropped here, not handed on to the earlier handler. The prefix is cut
    // off, so the expected texts start with "begin" or "end".
    if (type == QtInfoMsg && text.startsWith(QLatin1String("ov::app_nap_manager: ")))
        requests << text.mid(int(qstrlen("ov::app_nap_manager: ")));
}

} // namespace

class tst_app_nap_manager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothing_held_after_construction();
    void second_start_user_is_ignored();
    void stop_without_activity_does_nothing();
    void activities_are_independent();
    void restart_after_stop();
    void destruction_ends_nothing();

private:
    QtMessageHandler previous_ = nullptr;
};

void tst_app_nap_manager::init()
{
    requests.clear();
    // Installed before a test builds its holder, so a request made by the constructor would be
    // caught too.
    previous_ = qInstallMessageHandler(capture);
}

void tst_app_nap_manager::cleanup()
{
    qInstallMessageHandler(previous_);
}

void tst_app_nap_manager::nothing_held_after_construction()
{
    ov::app_nap_manager holder;
    QVERIFY(!holder.user_active());
    QVERIFY(!holder.background_active());
    QVERIFY(requests.isEmpty());
}

void tst_app_nap_manager::second_start_user_is_ignored()
{
    ov::app_nap_manager holder;
    holder.start_user("Monitoring filesystem and controlling hardware");
    holder.start_user("another reason");
    QVERIFY(holder.user_active());
    QCOMPARE(requests,
        QStringList { "begin activity with options 0x00EFFFFF, reason \"Monitoring filesystem and "
                      "controlling hardware\"" });
    holder.stop_user();
    QVERIFY(!holder.user_active());
    QCOMPARE(requests.size(), 2);
    // The end names the activity that was begun, not the ignored second reason.
    QCOMPARE(requests.last(),
        QStringLiteral("end activity with options 0x00EFFFFF, reason \"Monitoring filesystem and "
                       "controlling hardware\""));
}

void tst_app_nap_manager::stop_without_activity_does_nothing()
{
    ov::app_nap_manager holder;
    holder.stop_user();
    holder.stop_background();
    holder.start_user("work");
    // Only the user activity runs, so this must neither end it nor log anything: the count stays
    // at 1. The second stop_user() below likewise adds nothing to the 2.
    holder.stop_background();
    QVERIFY(holder.user_active());
    QCOMPARE(requests.size(), 1);
    holder.stop_user();
    holder.stop_user();
    QCOMPARE(requests.size(), 2);
}

void tst_app_nap_manager::activities_are_independent()
{
    ov::app_nap_manager holder;
    holder.start_background("indexing");
    holder.start_user("shooting");
    QVERIFY(holder.user_active());
    QVERIFY(holder.background_active());
    holder.stop_user();
    QVERIFY(!holder.user_active());
    QVERIFY(holder.background_active());
    holder.stop_background();
    QVERIFY(!holder.background_active());
    // Ends come in the order of the stop calls: "indexing" begins first and ends last.
    QCOMPARE(requests,
        (QStringList { "begin activity with options 0x000000FF, reason \"indexing\"",
            "begin activity with options 0x00EFFFFF, reason \"shooting\"",
            "end activity with options 0x00EFFFFF, reason \"shooting\"",
            "end activity with options 0x000000FF, reason \"indexing\"" }));
}

void tst_app_nap_manager::restart_after_stop()
{
    ov::app_nap_manager holder;
    holder.start_user("first");
    holder.stop_user();
    holder.start_user("second");
    QVERIFY(holder.user_active());
    // By now the list holds begin, end, begin, and the last carries the new reason.
    QCOMPARE(requests.last(),
        QStringLiteral("begin activity with options 0x00EFFFFF, reason \"second\""));
    holder.stop_user();
}

void tst_app_nap_manager::destruction_ends_nothing()
{
    {
        ov::app_nap_manager holder;
        holder.start_user("left running");
    }
    // The owner ends the activity before the holder goes; the holder itself asks nothing more.
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().startsWith("begin activity"));
}

QTEST_GUILESS_MAIN(tst_app_nap_manager)
#include "tst_app_nap_manager.moc"
