/*
 * Checks the behaviour that package kinds share, using the scripted package as the concrete class:
 * state names, file lists built from folders and single files, the base folder, change signals,
 * and saving and loading the common state. Tests that need the disk build their own temporary
 * folder, so no case relies on files left by another. Two tests switch the process's current
 * folder, which is shared by the whole run, and put it back before they check their results.
 */
#include "ov/upload/upload_state_file.h"
#include "scripted_upload_package.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ov::upload_package_state;

namespace {

// Missing parent folders are created, so callers can name a deep path directly. A failed QVERIFY
// returns from this helper only: the test is marked as failed, but the caller runs on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A folder with a.jpg and left/b.jpg, plus what add_dir must skip (hidden files, ExifTool's
// temporaries) or descend into.
struct shot_folder {
    // Owns everything on disk: the folder and its files are deleted when the struct goes out of
    // scope, so paths taken from it are valid only while it lives.
    QTemporaryDir dir;
    QString root;
    shot_folder()
    {
        root = dir.filePath("shot");
        // By name alone a.jpg would come before the folder "left"; finding it after the files of
        // left/ is what shows that folders go first.
        touch(root + "/a.jpg");
        touch(root + "/left/b.jpg");
        touch(root + "/left/deeper/c.jpg");
        touch(root + "/.hidden.jpg");
        touch(root + "/left/b.jpg_exiftool_tmp");
        touch(root + "/a.jpg_exiftool_tmp");
        touch(root + "/z.jpg");
    }
};

} // namespace

// Qt Test runs a slot once for each row of the table filled by the slot of the same name ending in
// _data; the other slots run once.
class tst_upload_package : public QObject {
    Q_OBJECT

private slots:
    // The state column is a plain int because two rows lie outside the enum: 5 is one past error
    // (4) and -1 is below waiting (0). Both must give the fallback texts instead of reading past a
    // table of names. The numbers are fixed here because state files hold the state as a number
    // too, so reordering the enum would change the meaning of saved files.
    void state_names_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printable");
        QTest::newRow("waiting") << 0 << "Waiting"
                                 << "upload_package_state::waiting";
        QTest::newRow("uploading") << 1 << "Uploading"
                                   << "upload_package_state::uploading";
        QTest::newRow("paused") << 2 << "Paused"
                                << "upload_package_state::paused";
        QTest::newRow("done") << 3 << "Done"
                              << "upload_package_state::done";
        QTest::newRow("error") << 4 << "Error"
                               << "upload_package_state::error";
        QTest::newRow("beyond") << 5 << "Unknown"
                                << "undefined";
        QTest::newRow("negative") << -1 << "Unknown"
                                  << "undefined";
    }
    void state_names()
    {
        QFETCH(int, state);
        QFETCH(QString, name);
        QFETCH(QString, printable);
        const auto s = static_cast<upload_package_state>(state);
        QCOMPARE(ov::upload_package::state_to_name(s), name);
        QCOMPARE(ov::upload_package::state_to_printable(s), printable);
    }

    void defaults()
    {
        scripted_upload_package package("p");
        QCOMPARE(package.get_state(), upload_package_state::waiting);
        QVERIFY(package.get_local_files().isEmpty());
        QVERIFY(package.get_local_base_dir().isEmpty());
        QVERIFY(package.get_auto_clean_uuid().isEmpty());
        QVERIFY(package.get_userdata().isEmpty());
    }

    void add_dir_lists_folders_first_and_keeps_subfolder_names()
    {
        shot_folder shot;
        scripted_upload_package package("p");
        // With an empty third argument the relative names start at the added folder itself, so
        // "shot" does not appear in them.
        QVERIFY(package.add_dir(shot.root, true, QString()));
        const QString root = QDir(shot.root).absolutePath();
        // Folders before files, at every level, then by name; no hidden entries, no temporaries.
        QCOMPARE(package.get_local_files(),
            QStringList({ root + "/left/deeper/c.jpg", root + "/left/b.jpg", root + "/a.jpg",
                root + "/z.jpg" }));
        QCOMPARE(package.get_relative_files(),
            QStringList({ "left/deeper/c.jpg", "left/b.jpg", "a.jpg", "z.jpg" }));
    }

    void add_dir_without_recursion_skips_subfolders()
    {
        shot_folder shot;
        scripted_upload_package package("p");
        // Without recursion the whole of left/ is passed over, b.jpg as well as deeper/c.jpg, and
        // the call still succeeds.
        QVERIFY(package.add_dir(shot.root, false, QString()));
        QCOMPARE(package.get_relative_files(), QStringList({ "a.jpg", "z.jpg" }));
    }

    void add_dir_relative_to_a_given_folder()
    {
        shot_folder shot;
        scripted_upload_package package("p");
        // The reference folder is one level above shot, so the names keep the "shot/left/" part
        // although only left/ was added.
        QVERIFY(package.add_dir(shot.root + "/left", true, shot.dir.path()));
        QCOMPARE(package.get_relative_files(),
            QStringList({ "shot/left/deeper/c.jpg", "shot/left/b.jpg" }));
    }

    // A link leads out of the folder (a file or folder elsewhere, or nowhere): nothing behind it
    // is sent, whatever depth it lies at.
    void add_dir_lists_no_links()
    {
        shot_folder shot;
        // Lies beside shot, not below it, so its files can be reached from the added folder only
        // through the links made next.
        const QString outside = shot.dir.filePath("outside");
        touch(outside + "/private.jpg");
        touch(outside + "/folder/inner.jpg");
        QVERIFY(QFile::link(outside + "/private.jpg", shot.root + "/linked.jpg"));
        QVERIFY(QFile::link(outside + "/private.jpg", shot.root + "/left/linked.jpg"));
        // The target is never created, so this link points nowhere; it must be left out without
        // making add_dir fail.
        QVERIFY(QFile::link(outside + "/gone.jpg", shot.root + "/dangling.jpg"));
        QVERIFY(QFile::link(outside + "/folder", shot.root + "/linked folder"));
        scripted_upload_package package("p");
        QVERIFY(package.add_dir(shot.root, true, QString()));
        QCOMPARE(package.get_relative_files(),
            QStringList({ "left/deeper/c.jpg", "left/b.jpg", "a.jpg", "z.jpg" }));
    }

    void add_dir_missing_or_empty()
    {
        QTemporaryDir dir;
        scripted_upload_package package("p");
        // The result tells whether the path is a folder, not whether anything was found: a missing
        // path gives false, while an empty folder gives true and adds nothing.
        QVERIFY(!package.add_dir(dir.filePath("missing"), true, QString()));
        QVERIFY(QDir(dir.path()).mkdir("empty"));
        QVERIFY(package.add_dir(dir.filePath("empty"), true, QString()));
        // A file is no folder.
        touch(dir.filePath("file.jpg"));
        QVERIFY(!package.add_dir(dir.filePath("file.jpg"), true, QString()));
        // Checked after all three calls, so neither the failures nor the empty folder may leave an
        // entry in either list.
        QVERIFY(package.get_local_files().isEmpty());
        QVERIFY(package.get_relative_files().isEmpty());
    }

    void add_file_data()
    {
        QTest::addColumn<QString>("relative_dir"); // inside the temporary folder; "-" = none
        QTest::addColumn<QString>("base_dir"); // "-" = none
        QTest::addColumn<QString>("relative");
        // Both folders are given and they disagree: against the base folder shot/left the name
        // would be "b.jpg", so "left/b.jpg" shows that relative_dir wins.
        QTest::newRow("against relative_dir") << "shot"
                                              << "shot/left"
                                              << "left/b.jpg";
        // With no relative_dir the base folder is the reference, and from shot the file is
        // "left/b.jpg".
        QTest::newRow("against the base folder") << "-"
                                                 << "shot"
                                                 << "left/b.jpg";
        // The file need not lie below the reference: from shot/left/deeper it is one level up,
        // which gives "../b.jpg".
        QTest::newRow("upwards") << "shot/left/deeper"
                                 << "-"
                                 << "../b.jpg";
    }
    void add_file()
    {
        QFETCH(QString, relative_dir);
        QFETCH(QString, base_dir);
        QFETCH(QString, relative);
        shot_folder shot;
        scripted_upload_package package("p");
        // Set before the file is added, since the row without a relative_dir expects its name to
        // be worked out from this folder.
        if (base_dir != "-")
            QVERIFY(package.set_local_base_dir(shot.dir.filePath(base_dir)));
        const QString file = shot.root + "/left/b.jpg";
        QVERIFY(package.add_file(
            file, relative_dir == "-" ? QString() : shot.dir.filePath(relative_dir)));
        QCOMPARE(package.get_local_files(), QStringList { file });
        QCOMPARE(package.get_relative_files(), QStringList { relative });
    }

    void add_file_with_no_reference_is_relative_to_the_current_folder()
    {
        shot_folder shot;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(shot.root));
        scripted_upload_package package("p");
        // The result is kept and checked only after the current folder is restored. A failing
        // QVERIFY returns at once, which would leave later tests running in a folder that is about
        // to be deleted.
        const bool added = package.add_file(shot.root + "/left/b.jpg", QString());
        QDir::setCurrent(before);
        QVERIFY(added);
        QCOMPARE(package.get_relative_files(), QStringList { "left/b.jpg" });
    }

    void add_file_missing_changes_nothing()
    {
        QTemporaryDir dir;
        scripted_upload_package package("p");
        QVERIFY(!package.add_file(dir.filePath("gone.jpg"), dir.path()));
        // Both lists are checked because they are parallel: an entry in one without its partner in
        // the other would pair wrong names with files.
        QVERIFY(package.get_local_files().isEmpty());
        QVERIFY(package.get_relative_files().isEmpty());
    }

    void add_files_goes_on_past_a_missing_file()
    {
        shot_folder shot;
        scripted_upload_package package("p");
        // An empty list counts as success, as no file in it was missing.
        QVERIFY(package.add_files({}, shot.root));
        // The missing file stands in the middle on purpose: the result is false, yet z.jpg after
        // it must still be added, so false does not mean that nothing changed.
        QVERIFY(!package.add_files(
            { shot.root + "/a.jpg", shot.root + "/gone.jpg", shot.root + "/z.jpg" }, shot.root));
        QCOMPARE(package.get_relative_files(), QStringList({ "a.jpg", "z.jpg" }));
    }

    void set_local_base_dir_rules()
    {
        shot_folder shot;
        scripted_upload_package package("p");
        // The trailing slash is dropped, so the stored value equals the absolute path without it.
        QVERIFY(package.set_local_base_dir(shot.root + "/"));
        QCOMPARE(package.get_local_base_dir(), QDir(shot.root).absolutePath());
        // A missing folder or a file keeps the previous value.
        QVERIFY(!package.set_local_base_dir(shot.root + "/missing"));
        QVERIFY(!package.set_local_base_dir(shot.root + "/a.jpg"));
        QCOMPARE(package.get_local_base_dir(), QDir(shot.root).absolutePath());
        // Made absolute against the current folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(shot.root));
        // Checked only after the current folder is put back, so that a failure here cannot leave
        // the process in the temporary folder.
        const bool relative_ok = package.set_local_base_dir("left");
        QDir::setCurrent(before);
        QVERIFY(relative_ok);
        QCOMPARE(package.get_local_base_dir(), QDir(shot.root + "/left").absolutePath());
        // The root loses its one "/".
        QVERIFY(package.set_local_base_dir("/"));
        // What remains of "/" is an empty string, the same value a new package has, so the getter
        // cannot tell the root from a base folder that was never set.
        QCOMPARE(package.get_local_base_dir(), QString());
    }

    void change_state_signals_even_without_a_change()
    {
        scripted_upload_package package("p");
        QStringList order;
        // Connected without a receiver object, the lambdas run directly inside change_state, so
        // the order is complete when the call returns and no event loop is needed.
        connect(&package, &ov::upload_package::state_changed,
            [&](ov::upload_package* p, upload_package_state s) {
                QCOMPARE(p, &package);
                order << QStringLiteral("state %1").arg(int(s));
            });
        connect(&package, &ov::upload_package::changed, [&](ov::upload_package* p) {
            QCOMPARE(p, &package);
            order << "changed";
        });
        package.change_state(upload_package_state::error);
        package.change_state(upload_package_state::error);
        // Each call gives state_changed first and changed second. The second call sets the state
        // that is already there (error, 4) and must signal all the same, so listeners cannot take
        // a signal as proof of a new state.
        QCOMPARE(order, QStringList({ "state 4", "changed", "state 4", "changed" }));
        QCOMPARE(package.get_state(), upload_package_state::error);
    }

    void state_travels_through_queued_signals()
    {
        scripted_upload_package package("p");
        QSignalSpy spy(&package, &ov::upload_package::state_changed);
        QVERIFY(spy.isValid());
        // Starts at a value other than the one sent, so paused can only come from the delivered
        // signal.
        upload_package_state seen = upload_package_state::waiting;
        // A queued connection stores copies of the arguments until the event loop delivers them,
        // which Qt can do only for registered types; without the registration the slot would not
        // be called. Passing this as the context is what allows the connection type to be chosen.
        connect(
            &package, &ov::upload_package::state_changed, this,
            [&](ov::upload_package*, upload_package_state s) { seen = s; }, Qt::QueuedConnection);
        package.change_state(upload_package_state::paused);
        QTRY_COMPARE_WITH_TIMEOUT(
            seen, upload_package_state::paused, test_support::event_wait_ms());
        // The short name, without its namespace, must lead to the same type id, because queued
        // connections look argument types up by the name written in the signal.
        QCOMPARE(QMetaType::type("upload_package_state"), qMetaTypeId<ov::upload_package_state>());
    }

    // What every package kind keeps of the base in its state file comes back the same.
    void common_state_round_trip()
    {
        shot_folder shot;
        QTemporaryDir folder;
        // The id has letters outside ASCII, so the test covers its way both into the file name and
        // into the file's contents.
        scripted_upload_package package(QString::fromUtf8("Ünï-1"));
        QVERIFY(package.add_dir(shot.root, true, QString()));
        package.set_auto_clean_uuid("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}");
        package.set_userdata({ { "placeholders", QVariantMap { { "v", "VIN1" } } }, { "n", 3 } });
        package.change_state(upload_package_state::paused);
        QVERIFY(package.save(folder.path(), 7));

        // The path is built by the same function the state files use, so the naming rule is not
        // repeated here; index 7 and the id must both have reached it through save().
        const QString path
            = folder.filePath(ov::upload_state_file::file_name(7, QString::fromUtf8("Ünï-1")));
        QVERIFY(QFile::exists(path));
        const auto read = scripted_upload_package::load(path);
        QVERIFY(read);
        QCOMPARE(read->get_id(), package.get_id());
        QCOMPARE(read->get_state(), upload_package_state::paused);
        QCOMPARE(read->get_local_files(), package.get_local_files());
        QCOMPARE(read->get_relative_files(), package.get_relative_files());
        QCOMPARE(read->get_auto_clean_uuid(), package.get_auto_clean_uuid());
        // The number 3 may come back from JSON as another numeric type; the comparison still holds
        // because QVariant compares numbers by value.
        QCOMPARE(read->get_userdata(), package.get_userdata());
    }

    // Each row spoils one member and leaves the rest acceptable, and the whole file must then be
    // refused: a wrong member is not replaced by its default. Nor are values converted, so neither
    // the text "1" nor the fraction 1.5 passes as a state.
    void damaged_common_state_is_refused_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A well-formed pair of lists, used in the last row so that the missing id is the only
        // reason for refusal.
        const QByteArray files = R"("local_files": ["/x"], "relative_files": ["x"])";
        QTest::newRow("state as text") << QByteArray(R"({"id": "p", "state": "1"})");
        QTest::newRow("state beyond error") << QByteArray(R"({"id": "p", "state": 5})");
        QTest::newRow("negative state") << QByteArray(R"({"id": "p", "state": -1})");
        QTest::newRow("fractional state") << QByteArray(R"({"id": "p", "state": 1.5})");
        QTest::newRow("files not a list") << QByteArray(R"({"id": "p", "local_files": "/x"})");
        QTest::newRow("a file not text")
            << QByteArray(R"({"id": "p", "local_files": [1], "relative_files": ["x"]})");
        // Two local files against one relative name: the entries belong together by position, so
        // "/y" would have no name to be sent under.
        QTest::newRow("lists do not pair")
            << QByteArray(R"({"id": "p", "local_files": ["/x", "/y"], "relative_files": ["x"]})");
        QTest::newRow("userdata a list") << QByteArray(R"({"id": "p", "userdata": []})");
        QTest::newRow("uuid a number") << QByteArray(R"({"id": "p", "auto_clean_uuid": 7})");
        QTest::newRow("id missing") << QByteArray("{" + files + "}");
    }
    void damaged_common_state_is_refused()
    {
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        const QString path = dir.filePath("001-x.item");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
        // Closing writes out the buffered bytes; load() opens the path on its own and could
        // otherwise find an empty file.
        file.close();
        QVERIFY(!scripted_upload_package::load(path));
    }

    void absent_members_take_their_defaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("001-x.item");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the id is required. An absent member is accepted where a malformed one is refused,
        // and the id inside the file ("p") need not match the one in its name ("x").
        file.write(R"({"id": "p"})");
        file.close();
        const auto read = scripted_upload_package::load(path);
        QVERIFY(read);
        QCOMPARE(read->get_state(), upload_package_state::waiting);
        QVERIFY(read->get_local_files().isEmpty());
    }

    void unparsable_file_is_reported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("001-x.item");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"id\": ");
        file.close();
        // Has to be set up before the call that logs. It also makes the message compulsory, since
        // the test fails if the warning never comes. The path is escaped because its dots and
        // other signs would act as pattern characters.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Can't read saved state %1: .+")
                                   .arg(QRegularExpression::escape(path))));
        QVERIFY(!scripted_upload_package::load(path));
        // A missing file is no news.
        QVERIFY(!scripted_upload_package::load(dir.filePath("002-x.item")));
    }

    void save_failure_is_reported()
    {
        QTemporaryDir dir;
        scripted_upload_package package("p");
        // The announcement is logged before the attempt to write, so a failed save gives two
        // messages, and both must appear.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Saving state of \"p\" to .*"));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^Could not write the upload state of \"p\" to .*gone/001-"));
        // The folder "gone" does not exist and save() must not create it. Index 1 appears in the
        // expected file name as "001-", padded to three digits.
        QVERIFY(!package.save(dir.filePath("gone"), 1));
    }
};

// Starts an application object without a GUI, which is enough for the event loop that the queued
// signal test waits on.
QTEST_GUILESS_MAIN(tst_upload_package)
#include "tst_upload_package.moc"
