#include <QtTest/QtTest>
class tst_gphoto_manager : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_gphoto_manager)
#include "tst_gphoto_manager.moc"
