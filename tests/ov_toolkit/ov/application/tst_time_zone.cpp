// The system's time zone named in TZ: set only where TZ is unset, with the same local times as
// without it, and the name Qt's own time-zone code takes for the system's zone.
#include "ov/application/time_zone.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtTest/QtTest>

namespace {

// Local renderings of instants across a year, summer and winter time included.
QStringList local_times()
{
    QStringList times;
    for (qint64 day = 0; day < 365; day += 7)
        times << QDateTime::fromSecsSinceEpoch(1700000000 + day * 86400 + 3 * 3600)
                     .toLocalTime()
                     .toString(Qt::ISODate);
    return times;
}

} // namespace

class tst_time_zone : public QObject {
    Q_OBJECT

private slots:
    void sets_only_an_unset_zone();
};

void tst_time_zone::sets_only_an_unset_zone()
{
    qunsetenv("TZ");
    tzset();
    const QStringList before = local_times();
    const QByteArray system_zone = QTimeZone::systemTimeZoneId();

    QVERIFY(ov::pin_system_time_zone());
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(local_times(), before);
    QCOMPARE(QTimeZone::systemTimeZoneId(), system_zone);
    // Set now, so left alone.
    QVERIFY(!ov::pin_system_time_zone());

    qputenv("TZ", "Asia/Kolkata");
    QVERIFY(!ov::pin_system_time_zone());
    QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Kolkata"));
    qunsetenv("TZ");
}

QTEST_APPLESS_MAIN(tst_time_zone)
#include "tst_time_zone.moc"
