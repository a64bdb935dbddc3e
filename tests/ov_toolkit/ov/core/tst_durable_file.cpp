// Small state files replaced whole: on a full disk the earlier file stays as it was, no empty or
// cut file is left, and the failure is reported; on a disk with room the new content is there.

#include "ov/core/durable_file.h"
#include "support/small_disk.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>
#include <cstring>

namespace {

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class tst_durable_file : public QObject {
    Q_OBJECT

private slots:
    void replaces_whole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("state.item");
        QString error;
        QVERIFY(ov::durable_file::replace(path, "first", &error));
        QVERIFY(ov::durable_file::replace(path, "second, longer", &error));
        QCOMPARE(read(path), QByteArray("second, longer"));
        QVERIFY(ov::durable_file::replace(path, QByteArray(), &error));
        QCOMPARE(read(path), QByteArray());
        QCOMPARE(everything(dir.path()), QStringList { "state.item" });
    }

    // A full disk: a real one (a tmpfs of 16 KiB, filled) where the machine allows mounting,
    // and the file-size limit, which fails writes the same way, everywhere.
    void full_disk_keeps_the_earlier_file_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "limit";
    }

    void full_disk_keeps_the_earlier_file()
    {
        QFETCH(QString, disk);
        QTemporaryDir dir;
        const QString folder = dir.filePath("disk");
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            small = std::make_unique<test_support::small_disk>(folder, 16 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        const QString path = folder + "/state.item";
        QVERIFY(ov::durable_file::replace(path, "earlier state"));

        const QByteArray large(64 * 1024, 'x');
        QString error;
        QString cause;
        bool replaced = true;
        if (small) {
            QVERIFY(small->fill());
            replaced = ov::durable_file::replace(path, large, &error, &cause);
        } else {
            test_support::file_size_limit limit(1000);
            QVERIFY(limit.ok());
            replaced = ov::durable_file::replace(path, large, &error, &cause);
        }
        QVERIFY(!replaced);
        QVERIFY2(error.startsWith("write:") || error.startsWith("flush:"), qPrintable(error));
        // The system's words alone, for the operator.
        QCOMPARE(cause, QString::fromLocal8Bit(std::strerror(small ? ENOSPC : EFBIG)));
        QVERIFY(error.endsWith(": " + cause));
        QCOMPARE(read(path), QByteArray("earlier state"));
        QStringList left = everything(folder);
        left.removeAll(".filler");
        QCOMPARE(left, QStringList { "state.item" });

        // Room again: the next save goes through.
        if (small)
            small->free_space();
        QVERIFY(ov::durable_file::replace(path, "later state", &error));
        QCOMPARE(read(path), QByteArray("later state"));
    }

    void missing_folder_fails()
    {
        QTemporaryDir dir;
        QString error;
        QString cause;
        QVERIFY(
            !ov::durable_file::replace(dir.filePath("no/such/state.item"), "x", &error, &cause));
        QVERIFY(error.startsWith("create:"));
        QCOMPARE(cause, QString::fromLocal8Bit(std::strerror(ENOENT)));
    }

    // The hidden file of a replace leads back to the file it was for, so that what a killed
    // process left can be told from everything else in a folder.
    void temporary_names()
    {
        const QString temporary = ov::durable_file::temporary_path("/data/queue/001-ab.item");
        QVERIFY2(QRegularExpression("^/data/queue/\\.001-ab\\.item\\.new-[0-9a-f]{8}$")
                     .match(temporary)
                     .hasMatch(),
            qPrintable(temporary));
        QVERIFY(temporary != ov::durable_file::temporary_path("/data/queue/001-ab.item"));
        QCOMPARE(ov::durable_file::target_of_temporary(QFileInfo(temporary).fileName()),
            QString("001-ab.item"));
        for (const char* other : { "001-ab.item", ".001-ab.item", "001-ab.item.new-0123abcd",
                 ".001-ab.item.new-0123abc", ".001-ab.item.new-0123ABCD", ".x.new-0123abcd.y" })
            QCOMPARE(ov::durable_file::target_of_temporary(other), QString());
    }
};

QTEST_GUILESS_MAIN(tst_durable_file)
#include "tst_durable_file.moc"
