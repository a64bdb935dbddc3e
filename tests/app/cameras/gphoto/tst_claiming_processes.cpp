#include <QtTest/QtTest>
class tst_claiming_processes : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_claiming_processes)
#include "tst_claiming_processes.moc"
