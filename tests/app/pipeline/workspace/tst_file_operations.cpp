/*
 * Checks how file_operations moves, replaces, removes and lists files, on real files below a
 * temporary folder. Two subclasses override its protected steps: the first rename claims that the
 * target is on another file system, which forces the way by copy, compare, rename and removal, and
 * one chosen step then fails. After each operation the cases look at the result and at what is on
 * disk, so that a failure is shown to leave a complete file and no partial copy. Every case and
 * data row works in its own numbered folder.
 */
#include "pipeline/workspace/file_operations.h"
#include "workspace_test_support.h"

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace workspace_test;

namespace {

// The values follow the order of the steps in a move across file systems; with `none` all of them
// run for real.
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
        // By now the copy is complete and compared, so the move has to clear it away itself and
        // leave the source alone.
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
        // For the 100000 bytes of failure_loses_nothing, 50000 are written. The unfinished copy
        // really exists on disk, so the case can tell whether it is cleaned up.
        write_file(to, content.left(content.size() / 2));
        return false;
    }
    bool same_content(const QString& first, const QString& second) override
    {
        // Reports a difference without comparing, although the copy is intact. The move has to
        // trust this answer and drop the copy.
        return step != failing_step::verify && file_operations::same_content(first, second);
    }
    bool remove_file(const QString& path) override
    {
        ++removals;
        // Paths with ".partial" belong to the move's own unfinished copy. Removing those must go
        // on working, so that only the removal of the source fails.
        if (step == failing_step::remove_source && !path.contains(QLatin1String(".partial")))
            return false;
        return file_operations::remove_file(path);
    }

private:
    failing_step step;
    // Not set back after a move, so an object serves for one move: a second would start with the
    // real rename and skip the copy.
    int renames = 0;
};

qint64 modified_ns(const QString& path)
{
    // stat gives the time in nanoseconds, where QDateTime stops at milliseconds. It follows links,
    // so a link yields the time of the file it leads to.
    struct stat details;
    if (stat(QFile::encodeName(path).constData(), &details) != 0)
        return -1;
    // Widened to 64 bits before multiplying, since seconds times 1000000000 do not fit in 32 bits.
    // For example, 2 s and 5 ns become 2000000005.
    return qint64(details.st_mtim.tv_sec) * 1000000000 + details.st_mtim.tv_nsec;
}

dev_t device_of(const QString& path)
{
    struct stat details;
    // Two paths with equal device numbers are on one file system, where a rename would do and
    // nothing would be copied. A path that cannot be read gives 0.
    return stat(QFile::encodeName(path).constData(), &details) == 0 ? details.st_dev : dev_t(0);
}

// Replaces or moves folders as if source and target were on different file systems, with one
// step failing.
class failing_replace_operations : public file_operations {
public:
    explicit failing_replace_operations(failing_step step)
        : step(step)
    {
    }

protected:
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        // The counter is shared with rename_replace, which comes through here, so the first rename
        // of either kind claims another file system.
        if (++renames == 1)
            return rename_result::other_file_system;
        if (step == failing_step::final_rename)
            return rename_result::failed;
        return file_operations::rename_no_replace(from, to);
    }
    rename_result rename_replace(const QString& from, const QString& to) override
    {
        // The first call returns here with the claim of another file system. On a later call the
        // target is occupied in replace_failure_keeps_both, so the attempt in rename_no_replace
        // changes nothing and the real rename_replace does the work, unless the final rename is
        // the step to fail.
        return rename_no_replace(from, to) == rename_result::other_file_system
            ? rename_result::other_file_system
            : (step == failing_step::final_rename ? rename_result::failed
                                                  : file_operations::rename_replace(from, to));
    }
    bool copy_and_flush(const QString& from, const QString& to) override
    {
        // The first copy succeeds and the second breaks off half way, so a folder move is caught
        // with one file done and one cut short. It takes at least two files to get there, which is
        // why folder_move_failure_loses_nothing writes two.
        if (step == failing_step::copy && ++copies == 2) {
            const QByteArray content = read_file(from);
            write_file(to, content.left(content.size() / 2));
            return false;
        }
        return file_operations::copy_and_flush(from, to);
    }
    bool same_content(const QString& first, const QString& second) override
    {
        return step != failing_step::verify && file_operations::same_content(first, second);
    }
    bool remove_file(const QString& path) override
    {
        if (step == failing_step::remove_source && !path.contains(QLatin1String(".partial")))
            return false;
        return file_operations::remove_file(path);
    }
    bool remove_tree(const QString& path) override
    {
        // As with single files, a path with ".partial" is still removed. The source folder is
        // refused as a whole, before anything in it is touched.
        if (step == failing_step::remove_source && !path.contains(QLatin1String(".partial")))
            return false;
        return file_operations::remove_tree(path);
    }

private:
    failing_step step;
    int renames = 0;
    int copies = 0;
};

// Every file below `folder`, hidden ones included, as relative path -> content.
QMap<QString, QByteArray> tree(const QString& folder)
{
    // Relative paths let the tree of a source be compared with that of its target, for example
    // "1/a.jpg" in both. A folder without files leaves no trace in the map.
    QMap<QString, QByteArray> files;
    // Hidden files must be asked for by name of the filter, or a move that lost them would go
    // unnoticed. Links to folders are not entered.
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), read_file(path));
    }
    return files;
}

} // namespace

// The test data travels in QVariant, which has to know the type. The macro must stand at global
// scope, so it comes after the unnamed namespace.
Q_DECLARE_METATYPE(failing_step)

class tst_file_operations : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Used by folders() and by removal_refusals, so that their folders do not collide within the
    // one temporary folder.
    int case_number = 0;

    // Fresh source and target folders for one case.
    QPair<QString, QString> folders()
    {
        // The first call gives 1/from and 1/to. Both lie on the same file system, so a plain
        // file_operations can rename between them.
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

    // Both contents are compared, since a refusal must leave the source as well as the target as
    // it was.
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
        // Skipped when the folder cannot be made or shares its device with the disk: the move
        // would then be a plain rename and prove nothing about copying.
        if (!other.isValid() || device_of(other.path()) == device_of(dir.path()))
            QSKIP("no second file system at /dev/shm");
        const auto [from, to] = folders();
        Q_UNUSED(to);
        QByteArray content;
        // Steps of 7 run through all 256 byte values before repeating, zero included, so a copy
        // that treats the content as text, or shifts it, shows up in the comparison.
        for (int i = 0; i < 200000; ++i)
            content.append(char(i * 7));
        QVERIFY(write_file(from + "/capt0000001.jpg", content));
        // Read before the move, because the source is gone afterwards.
        const qint64 modified = modified_ns(from + "/capt0000001.jpg");

        file_operations files;
        const QString target = other.filePath(QStringLiteral("capt0000001.jpg"));
        QVERIFY(files.move_file(from + "/capt0000001.jpg", target));
        QVERIFY(!QFile::exists(from + "/capt0000001.jpg"));
        QCOMPARE(read_file(target), content);
        // The watches tell finished pictures by their time; a move keeps it.
        QCOMPARE(modified_ns(target), modified);
        // The target folder holds the one name and nothing else, so the copy's temporary name has
        // gone too.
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
        // `moved` is what move_file returns; the other two columns say which files exist
        // afterwards. In every row at least one of the two is there, and complete.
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
        // A new object for each row, as its count of renames must start at 0.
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

    // A free target name works as well as an occupied one: a.jpg takes the place of the old file,
    // and b.jpg simply arrives.
    void replaces_within_one_file_system()
    {
        const auto [from, to] = folders();
        QVERIFY(write_file(from + "/a.jpg", "new"));
        QVERIFY(write_file(to + "/a.jpg", "old"));
        QVERIFY(write_file(from + "/b.jpg", "only"));
        file_operations files;
        QVERIFY(files.replace_file(from + "/a.jpg", to + "/a.jpg"));
        QVERIFY(files.replace_file(from + "/b.jpg", to + "/b.jpg"));
        QCOMPARE(entries(from), QStringList());
        QCOMPARE(read_file(to + "/a.jpg"), QByteArray("new"));
        QCOMPARE(read_file(to + "/b.jpg"), QByteArray("only"));
        // A folder in the way is never replaced by a file.
        QVERIFY(write_file(from + "/c.jpg", "c"));
        // Makes c.jpg itself a folder with something in it, so that the target's name is taken by
        // a folder.
        QVERIFY(QDir().mkpath(to + "/c.jpg/inside"));
        QVERIFY(!files.replace_file(from + "/c.jpg", to + "/c.jpg"));
        QCOMPARE(read_file(from + "/c.jpg"), QByteArray("c"));
        QVERIFY(QFileInfo(to + "/c.jpg/inside").isDir());
    }

    void replace_failure_keeps_both_data()
    {
        QTest::addColumn<failing_step>("step");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("source_kept");

        // There is no row for a failing copy: failing_replace_operations breaks the second copy,
        // and replacing one file makes only one.
        QTest::newRow("all steps succeed") << failing_step::none << true << false;
        QTest::newRow("copy differs") << failing_step::verify << false << true;
        QTest::newRow("copy cannot be put in place") << failing_step::final_rename << false << true;
        QTest::newRow("source cannot be removed") << failing_step::remove_source << false << true;
    }

    // Across file systems the earlier target stays complete until the new one replaces it.
    void replace_failure_keeps_both()
    {
        QFETCH(failing_step, step);
        QFETCH(bool, replaced);
        QFETCH(bool, source_kept);

        const auto [from, to] = folders();
        const QByteArray content(100000, 'n');
        QVERIFY(write_file(from + "/a.jpg", content));
        QVERIFY(write_file(to + "/a.jpg", "old"));
        failing_replace_operations files(step);
        QCOMPARE(files.replace_file(from + "/a.jpg", to + "/a.jpg"), replaced);
        QCOMPARE(QFile::exists(from + "/a.jpg"), source_kept);
        // When only the source cannot be removed, the new content is already in place. The result
        // is false, yet the target is the new one and the source remains beside it.
        const bool target_new = replaced || step == failing_step::remove_source;
        QCOMPARE(read_file(to + "/a.jpg"), target_new ? content : QByteArray("old"));
        QCOMPARE(entries(to), QStringList { "a.jpg" });
    }

    void moves_a_folder()
    {
        const auto [from, to] = folders();
        QVERIFY(write_file(from + "/tiles/1/a.jpg", "a"));
        // A hidden file has to come along with the visible ones; the tree taken before the move
        // includes it.
        QVERIFY(write_file(from + "/tiles/.hidden", "h"));
        const QMap<QString, QByteArray> before = tree(from + "/tiles");
        file_operations files;
        QVERIFY(files.move_folder(from + "/tiles", to + "/tiles"));
        QVERIFY(!QFileInfo::exists(from + "/tiles"));
        QCOMPARE(tree(to + "/tiles"), before);
        // Never onto something that is there.
        QVERIFY(write_file(from + "/tiles/b.jpg", "b"));
        QVERIFY(!files.move_folder(from + "/tiles", to + "/tiles"));
        // The second folder is refused whole. Nothing is merged, so b.jpg has not slipped in among
        // the files moved earlier.
        QCOMPARE(tree(to + "/tiles"), before);
        QCOMPARE(tree(from + "/tiles").keys(), QStringList { "b.jpg" });
    }

    void moves_a_folder_across_file_systems()
    {
        QTemporaryDir other(QStringLiteral("/dev/shm/tst_file_operations-XXXXXX"));
        if (!other.isValid() || device_of(other.path()) == device_of(dir.path()))
            QSKIP("no second file system at /dev/shm");
        const auto [from, to] = folders();
        Q_UNUSED(to);
        // A nested folder, a file at the top and a hidden one, so that the copying has to rebuild
        // folders and must not pass over what a plain listing leaves out.
        QVERIFY(write_file(from + "/tiles/1/f/0_0.jpg", QByteArray(50000, 'x')));
        QVERIFY(write_file(from + "/tiles/config.json", "{}"));
        QVERIFY(write_file(from + "/tiles/.DS_Store", "h"));
        const QMap<QString, QByteArray> before = tree(from + "/tiles");
        file_operations files;
        QVERIFY(files.move_folder(from + "/tiles", other.filePath("tiles")));
        QVERIFY(!QFileInfo::exists(from + "/tiles"));
        QCOMPARE(tree(other.filePath("tiles")), before);
        QCOMPARE(entries(other.path()), QStringList { "tiles" });
    }

    void folder_move_failure_loses_nothing_data()
    {
        QTest::addColumn<failing_step>("step");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("source_kept");

        QTest::newRow("all steps succeed") << failing_step::none << true << false;
        QTest::newRow("a copy fails half way") << failing_step::copy << false << true;
        QTest::newRow("a copy differs") << failing_step::verify << false << true;
        QTest::newRow("copy cannot be put in place") << failing_step::final_rename << false << true;
        // The copy is complete and in place; what is left of the source only duplicates it.
        QTest::newRow("source cannot be removed") << failing_step::remove_source << true << true;
    }

    // The outcome for a source that cannot be removed differs from that of a single file:
    // move_folder reports success here, while move_file in failure_loses_nothing reports false. In
    // both, the target is complete.
    void folder_move_failure_loses_nothing()
    {
        QFETCH(failing_step, step);
        QFETCH(bool, moved);
        QFETCH(bool, source_kept);

        const auto [from, to] = folders();
        QVERIFY(write_file(from + "/tiles/1/a.jpg", QByteArray(10000, 'a')));
        QVERIFY(write_file(from + "/tiles/2/b.jpg", QByteArray(10000, 'b')));
        const QMap<QString, QByteArray> before = tree(from + "/tiles");
        failing_replace_operations files(step);
        QCOMPARE(files.move_folder(from + "/tiles", to + "/tiles"), moved);
        // Where the source stays it has to be whole, not short of the file that was copied first.
        if (source_kept)
            QCOMPARE(tree(from + "/tiles"), before);
        if (moved)
            QCOMPARE(tree(to + "/tiles"), before);
        // No partial copy is left beside the target.
        QCOMPARE(entries(to), moved ? QStringList { "tiles" } : QStringList());
    }

    void removal_refusals_data()
    {
        // Both paths are given relative to the case's base folder and completed in
        // removal_refusals. An empty one stays empty, and the prefix "rel:" marks a path handed
        // over as relative.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("removed");

        QTest::newRow("inside") << "ws/TempCamera"
                                << "ws" << true;
        QTest::newRow("deep inside") << "ws/P/V/HTML 360"
                                     << "ws" << true;
        QTest::newRow("empty path") << ""
                                    << "ws" << false;
        QTest::newRow("no root") << "ws/TempCamera"
                                 << "" << false;
        QTest::newRow("the root itself") << "ws"
                                         << "ws" << false;
        QTest::newRow("the root with a separator") << "ws/"
                                                   << "ws" << false;
        QTest::newRow("outside") << "other"
                                 << "ws" << false;
        // "ws2" begins with the letters of "ws", so comparing the paths as plain text, without the
        // separator, would take it for a folder inside the root.
        QTest::newRow("a name that begins like the root") << "ws2"
                                                          << "ws" << false;
        // The text begins with the root and a separator, but the two steps up lead to "other"
        // beside it. The path has to be resolved before it is judged.
        QTest::newRow("up and out") << "ws/TempCamera/../../other"
                                    << "ws" << false;
        // Relative to the current folder, which is the workspace here.
        QTest::newRow("relative") << "rel:TempCamera"
                                  << "ws" << false;
    }

    void removal_refusals()
    {
        QFETCH(QString, folder);
        QFETCH(QString, root);
        QFETCH(bool, removed);

        const QString base = dir.filePath(QStringLiteral("%1").arg(++case_number));
        for (const char* path :
            { "ws/TempCamera/a.jpg", "ws/P/V/HTML 360/b.jpg", "ws2/c.jpg", "other/d.jpg" })
            QVERIFY(write_file(base + "/" + path));
        const auto absolute = [&](const QString& path) {
            // "rel:TempCamera" loses its four-letter mark and is passed on as "TempCamera".
            if (path.startsWith(QLatin1String("rel:")))
                return path.mid(4);
            return path.isEmpty() ? path : base + "/" + path;
        };
        const QString previous = QDir::currentPath();
        // With the workspace as current folder, the relative TempCamera does exist. It is thus
        // refused for its form and not because nothing was found.
        QVERIFY(QDir::setCurrent(base + "/ws"));
        file_operations files;
        const bool result = files.remove_folder(absolute(folder), absolute(root));
        // Set back before the first check, because a failing check leaves the function at once and
        // later cases would then run in the wrong current folder.
        QDir::setCurrent(previous);
        QCOMPARE(result, removed);
        const QString on_disk = folder.startsWith(QLatin1String("rel:"))
            ? base + "/ws/" + folder.mid(4)
            : absolute(folder);
        // A refused folder must still be there. The empty path names nothing on disk, so it is
        // left out of that expectation.
        QCOMPARE(QFileInfo::exists(on_disk), !removed && !folder.isEmpty());
        // Nothing else went.
        int left = 0;
        for (const char* path :
            { "ws/TempCamera/a.jpg", "ws/P/V/HTML 360/b.jpg", "ws2/c.jpg", "other/d.jpg" })
            left += QFileInfo::exists(base + "/" + path);
        // Each true adds 1. The rows that remove something take a folder with exactly one of the
        // four files, which leaves 3; after a refusal all 4 remain.
        QCOMPARE(left, removed ? 3 : 4);
    }

    // A link is removed as a link: what it points to stays, also outside the workspace.
    void removal_never_follows_links()
    {
        const auto [ws, outside] = folders();
        QVERIFY(write_file(outside + "/keep.jpg"));
        QVERIFY(write_file(ws + "/TempCamera/a.jpg"));
        // QFile::link takes the target first and the name of the link second. This link lies
        // inside the folder to be removed, so following it would delete keep.jpg.
        QVERIFY(QFile::link(outside, ws + "/TempCamera/link"));
        // Here the folder to be removed is itself the link. Its own place inside the workspace
        // decides, not the outside folder it leads to.
        QVERIFY(QFile::link(outside, ws + "/TempVideos"));
        file_operations files;
        QVERIFY(files.remove_folder(ws + "/TempCamera", ws));
        QVERIFY(files.remove_folder(ws + "/TempVideos", ws));
        QCOMPARE(entries(ws), QStringList());
        QCOMPARE(entries(outside), QStringList { "keep.jpg" });
    }

    void lists_regular_visible_files()
    {
        const auto [folder, unused] = folders();
        Q_UNUSED(unused);
        QVERIFY(write_file(folder + "/b.jpg", "12345"));
        QVERIFY(write_file(folder + "/a.brush", "1"));
        QVERIFY(write_file(folder + "/.DS_Store", "1"));
        QVERIFY(QDir().mkpath(folder + "/sub"));
        // A link to a file is listed like a file, so link.jpg is expected among the names. A link
        // that leads nowhere or to a folder is not.
        QVERIFY(QFile::link(folder + "/b.jpg", folder + "/link.jpg"));
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/dangling.jpg"));
        QVERIFY(QFile::link(folder + "/sub", folder + "/folder-link"));

        file_operations files;
        QStringList names;
        for (const folder_entry& entry : files.list_folder(folder, true)) {
            names << entry.name;
            if (entry.name == QLatin1String("b.jpg"))
                QCOMPARE(entry.size, 5);
            // The time is in nanoseconds, the same unit as modified_ns, so a change within one
            // second can still be told.
            if (entry.name == QLatin1String("b.jpg"))
                QCOMPARE(entry.modified, modified_ns(folder + "/b.jpg"));
        }
        // Sorted here so that the comparison does not depend on the order in which the folder is
        // read.
        names.sort();
        QCOMPARE(names, (QStringList { "a.brush", "b.jpg", "link.jpg" }));
        // Leaving out the details changes what is known of each file, not which files are listed.
        QCOMPARE(int(files.list_folder(folder, false).size()), 3);
        // folder-link leads to a folder too but is not among the subfolders, so a walk down from
        // here stays within the real tree.
        QCOMPARE(files.list_subfolders(folder), QStringList { "sub" });
        // A missing folder gives an empty list, which cannot be told from a folder without files.
        QVERIFY(files.list_folder(dir.filePath("missing"), true).empty());
    }

    // The links a cleanup takes out: those to files and those that lead nowhere, at any depth
    // with `recursive`; never one to a folder, nor anything behind it, nor a hidden one.
    void lists_links_that_lead_to_no_folder()
    {
        const auto [folder, outside] = folders();
        QVERIFY(write_file(folder + "/b.jpg", "1"));
        QVERIFY(write_file(outside + "/behind/inner.jpg", "1"));
        QVERIFY(QDir().mkpath(folder + "/sub/deeper"));
        QVERIFY(QDir().mkpath(folder + "/.hidden"));
        QVERIFY(QFile::link(folder + "/b.jpg", folder + "/link.jpg"));
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/dangling.jpg"));
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/.hidden-link.jpg"));
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/.hidden/dangling.jpg"));
        QVERIFY(QFile::link(folder + "/nowhere.jpg", folder + "/sub/deeper/dangling.jpg"));
        QVERIFY(QFile::link(outside + "/behind", folder + "/sub/folder-link"));
        // This link leads nowhere and would qualify, but it lies behind folder-link. It would turn
        // up below sub/folder-link if the walk entered linked folders.
        QVERIFY(QFile::link(outside + "/behind/gone.jpg", outside + "/behind/dangling.jpg"));

        file_operations files;
        QStringList top = files.list_links(folder, false);
        top.sort();
        // The link in sub/deeper is absent because the call stays at the top level, and
        // .hidden-link.jpg because hidden names are passed over at any level.
        QCOMPARE(top, (QStringList { folder + "/dangling.jpg", folder + "/link.jpg" }));
        QStringList all = files.list_links(folder, true);
        all.sort();
        // Going deeper adds one link to the two from the top. The one in .hidden stays out, as
        // hidden folders are not entered.
        QCOMPARE(all,
            (QStringList { folder + "/dangling.jpg", folder + "/link.jpg",
                folder + "/sub/deeper/dangling.jpg" }));
        QVERIFY(files.list_links(dir.filePath("missing"), true).isEmpty());
        QVERIFY(files.list_links(QString(), true).isEmpty());
    }

    // The empty path is no folder, never the current one.
    void empty_path_is_no_folder()
    {
        const auto [folder, unused] = folders();
        Q_UNUSED(unused);
        QVERIFY(write_file(folder + "/a.jpg"));
        const QString previous = QDir::currentPath();
        // Qt takes an empty QDir path for the current folder. With a.jpg lying there, a method
        // that passed the empty path on would find something.
        QVERIFY(QDir::setCurrent(folder));
        file_operations files;
        // The three answers are gathered into one value first, so that the current folder is
        // restored before a check can end the function.
        const bool listed_nothing = files.list_folder(QString(), false).empty()
            && files.count_files(QString(), true) == 0
            && files.list_subfolders(QString()).isEmpty();
        QDir::setCurrent(previous);
        QVERIFY(listed_nothing);
    }
};

// Runs with a QCoreApplication alone, so no display is needed; the cases call file_operations
// directly and do not wait for events.
QTEST_GUILESS_MAIN(tst_file_operations)
#include "tst_file_operations.moc"
