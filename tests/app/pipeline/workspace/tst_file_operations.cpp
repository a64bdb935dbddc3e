#include "pipeline/workspace/file_operations.h"
#include "workspace_test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace workspace_test;

namespace {

enum class failing_step { none, copy, verify, final_rename, remove_source };

// Moves as if source and target were on different file systems, with one step failing.
class failing_operations : public file_operations {
public:
    explicit failing_operations(failing_step step)
        : step(step)
    {
    }

    int removals = 0;

protected:
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        // The first rename is the attempt within one file system; the next one puts the copy in
        // place.
        if (++renames == 1)
            return rename_result::other_file_system;
        if (step == failing_step::final_rename)
            return rename_result::failed;
        return file_operations::rename_no_replace(from, to);
    }
    bool copy_and_flush(const QString& from, const QString& to) override
    {
        if (step != failing_step::copy)
            return file_operations::copy_and_flush(from, to);
        // Half the picture reaches the disk, then the disk is full.
        const QByteArray content = read_file(from);
        write_file(to, content.left(content.size() / 2));
        return false;
    }
    bool same_content(const QString& first, const QString& second) override
    {
        return step != failing_step::verify && file_operations::same_content(first, second);
    }
    bool remove_file(const QString& path) override
    {
        ++removals;
        if (step == failing_step::remove_source && !path.contains(QLatin1String(".partial")))
            return false;
        return file_operations::remove_file(path);
    }

private:
    failing_step step;
    int renames = 0;
};

qint64 modified_ns(const QString& path)
{
    struct stat details;
    if (stat(QFile::encodeName(path).constData(), &details) != 0)
        return -1;
    return qint64(details.st_mtim.tv_sec) * 1000000000 + details.st_mtim.tv_nsec;
}

dev_t device_of(const QString& path)
{
    struct stat details;
    return stat(QFile::encodeName(path).constData(), &details) == 0 ? details.st_dev : dev_t(0);
}

} // namespace

Q_DECLARE_METATYPE(failing_step)

class tst_file_operations : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int case_number = 0;

    // Fresh source and target folders for one case.
    QPair<QString, QString> folders()
    {
        ++case_number;
        const QString from = dir.filePath(QStringLiteral("%1/from").arg(case_number));
        const QString to = dir.filePath(QStringLiteral("%1/to").arg(case_number));
        QDir().mkpath(from);
        QDir().mkpath(to);
        return { from, to };
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void moves_within_one_file_system()
    {
        const auto [from, to] = folders();
        const QByteArray content(300000, 'x');
        QVERIFY(write_file(from + "/a.jpg", content));
        file_operations files;
        QVERIFY(files.move_file(from + "/a.jpg", to + "/a.jpg"));
        QVERIFY(!QFile::exists(from + "/a.jpg"));
        QCOMPARE(read_file(to + "/a.jpg"), content);
    }

    void never_replaces_a_target()
    {
        const auto [from, to] = folders();
        QVERIFY(write_file(from + "/a.jpg", "new"));
        QVERIFY(write_file(to + "/a.jpg", "old"));
        file_operations files;
        QVERIFY(!files.move_file(from + "/a.jpg", to + "/a.jpg"));
        QCOMPARE(read_file(from + "/a.jpg"), QByteArray("new"));
        QCOMPARE(read_file(to + "/a.jpg"), QByteArray("old"));
    }

    // A real second file system: the shared-memory tmpfs beside the disk the tests run on.
    void moves_across_file_systems()
    {
        QTemporaryDir other(QStringLiteral("/dev/shm/tst_file_operations-XXXXXX"));
        if (!other.isValid() || device_of(other.path()) == device_of(dir.path()))
            QSKIP("no second file system at /dev/shm");
        const auto [from, to] = folders();
        Q_UNUSED(to);
        QByteArray content;
        for (int i = 0; i < 200000; ++i)
            content.append(char(i * 7));
        QVERIFY(write_file(from + "/capt0000001.jpg", content));
        const qint64 modified = modified_ns(from + "/capt0000001.jpg");

        file_operations files;
        const QString target = other.filePath(QStringLiteral("capt0000001.jpg"));
        QVERIFY(files.move_file(from + "/capt0000001.jpg", target));
        QVERIFY(!QFile::exists(from + "/capt0000001.jpg"));
        QCOMPARE(read_file(target), content);
        // The watches tell finished pictures by their time; a move keeps it.
        QCOMPARE(modified_ns(target), modified);
        QCOMPARE(entries(other.path()), QStringList { "capt0000001.jpg" });

        // And back onto an occupied name: refused, both kept.
        QVERIFY(write_file(from + "/capt0000001.jpg", "other"));
        QVERIFY(!files.move_file(target, from + "/capt0000001.jpg"));
        QCOMPARE(read_file(target), content);
        QCOMPARE(read_file(from + "/capt0000001.jpg"), QByteArray("other"));
        QCOMPARE(entries(from), QStringList { "capt0000001.jpg" });
    }

    void failure_loses_nothing_data()
    {
        QTest::addColumn<failing_step>("step");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("source_kept");
        QTest::addColumn<bool>("target_present");

        QTest::newRow("all steps succeed") << failing_step::none << true << false << true;
        QTest::newRow("copy fails half way") << failing_step::copy << false << true << false;
        QTest::newRow("copy differs") << failing_step::verify << false << true << false;
        QTest::newRow("copy cannot be put in place")
            << failing_step::final_rename << false << true << false;
        // The target is complete; the source stays as well rather than being half removed.
        QTest::newRow("source cannot be removed")
            << failing_step::remove_source << false << true << true;
    }

    void failure_loses_nothing()
    {
        QFETCH(failing_step, step);
        QFETCH(bool, moved);
        QFETCH(bool, source_kept);
        QFETCH(bool, target_present);

        const auto [from, to] = folders();
        const QByteArray content(100000, 'p');
        QVERIFY(write_file(from + "/a.jpg", content));
        failing_operations files(step);
        QCOMPARE(files.move_file(from + "/a.jpg", to + "/a.jpg"), moved);

        QCOMPARE(QFile::exists(from + "/a.jpg"), source_kept);
        if (source_kept)
            QCOMPARE(read_file(from + "/a.jpg"), content);
        QCOMPARE(QFile::exists(to + "/a.jpg"), target_present);
        if (target_present)
            QCOMPARE(read_file(to + "/a.jpg"), content);
        // No partial copy is left behind, hidden or not.
        QCOMPARE(entries(to), target_present ? QStringList { "a.jpg" } : QStringList());
    }

    void lists_regular_visible_files()
    {
        const auto [folder, unused] = folders();
        Q_UNUSED(unused);
        QVERIFY(write_file(folder + "/b.jpg", "12345"));
        QVERIFY(write_file(folder + "/a.brush", "1"));
        QVERIFY(write_file(folder + "/.DS_Store", "1"));
        QVERIFY(QDir().mkpath(folder + "/sub"));
        QVERIFY(QFile::link(folder + "/b.jpg", folder + "/link.jpg"));
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/dangling.jpg"));
        QVERIFY(QFile::link(folder + "/sub", folder + "/folder-link"));

        file_operations files;
        QStringList names;
        for (const folder_entry& entry : files.list_folder(folder, true)) {
            names << entry.name;
            if (entry.name == QLatin1String("b.jpg"))
                QCOMPARE(entry.size, 5);
            if (entry.name == QLatin1String("b.jpg"))
                QCOMPARE(entry.modified, modified_ns(folder + "/b.jpg"));
        }
        names.sort();
        QCOMPARE(names, (QStringList { "a.brush", "b.jpg", "link.jpg" }));
        QCOMPARE(int(files.list_folder(folder, false).size()), 3);
        QCOMPARE(files.list_subfolders(folder), QStringList { "sub" });
        QVERIFY(files.list_folder(dir.filePath("missing"), true).empty());
    }

    // The empty path is no folder, never the current one.
    void empty_path_is_no_folder()
    {
        const auto [folder, unused] = folders();
        Q_UNUSED(unused);
        QVERIFY(write_file(folder + "/a.jpg"));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        file_operations files;
        const bool listed_nothing = files.list_folder(QString(), false).empty()
            && files.count_files(QString(), true) == 0
            && files.list_subfolders(QString()).isEmpty();
        QDir::setCurrent(previous);
        QVERIFY(listed_nothing);
    }
};

QTEST_GUILESS_MAIN(tst_file_operations)
#include "tst_file_operations.moc"
