// Starting a shot: the checks in their order (required fields, leftovers, the same shot taken
// before), the manual shot's arming, the clean-up of old completed uploads, and cancelling.

#include "shooting_fixture.h"

#include "config/application_config.h"
#include "ov/application/language.h"
#include "support/event_wait.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtTest/QtTest>

using namespace shooting_test;

namespace {

// Upper bound for every QTRY wait below. Those macros run the event loop and go on as soon as
// their condition holds, so a generous value costs time only when a check fails.
const int wait_ms = test_support::event_wait_ms();

// Creates or truncates the file with the single byte "x", which later checks read back to show
// that a file was not touched. QFile creates no folders, so the parent folder has to exist first.
// A failing QVERIFY here returns only from this helper: the failure is recorded, but the calling
// test runs on.
void write_file(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A completed upload group for `folder` that finished at `timestamp` (seconds since 1970, as
// the database stores it: text).
void add_completed_upload(MainWindow& w, const QString& folder, const std::string& timestamp)
{
    // The folder is registered with one package and the remaining count is then set to 0, which
    // makes the group a completed one. The finishing time is written by direct SQL afterwards, so
    // that a test can choose any age. That update finds the row by its path and not by its uuid.
    project_database& db = w.database();
    const QString uuid = db.add_auto_clean_path(folder, 1);
    db.set_auto_clean_packages_remaining(uuid, 0);
    db.handle().run_sql(false, "update upload_autoclean set timestamp=%1 where path=%2;", timestamp,
        folder.toStdString());
}

// Reduces the rows to their last path component and sorts them, so that a comparison depends
// neither on the database's order nor on the random name of the temporary folder. Expected lists
// therefore have to be alphabetical, such as future, old, recent.
QStringList upload_rows(MainWindow& w)
{
    QStringList rows;
    for (const auto& entry : w.database().get_auto_clean_entries())
        rows << QFileInfo(entry.path).fileName();
    rows.sort();
    return rows;
}

} // namespace

// Each test builds its own rig, presets the name panel, settings or folders, starts a shot through
// the access helpers and then compares the recorded message boxes and device calls with what was
// expected. The box log is shared by all tests and answers the boxes through its answer function,
// so a test has to set that function before the start that asks.
class tst_shot_start : public QObject {
    Q_OBJECT

    box_log boxes;

private slots:
    // Runs once before all tests. The organization and application names have to be set before the
    // first default-constructed QSettings, because QSettings derives its storage place from them.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        boxes.install();
    }

    // QtTest runs this before every data row, not just once for each test function. Settings and
    // recorded boxes outlive a rig, so without the reset one row's values would decide the next
    // row's result.
    void init()
    {
        reset_shot_settings();
        boxes.boxes.clear();
        boxes.answer = nullptr;
        QSettings settings;
        // The old_uploads tests set these keys, the low disk space rule in one row only. Removing
        // them puts each following row back on the defaults.
        for (const auto* key :
            { &settings_keys::upload_remove_old, &settings_keys::upload_remove_old_after,
                &settings_keys::upload_remove_with_low_disk_space,
                &settings_keys::upload_remove_with_low_disk_space_limit })
            settings.remove(key->key);
    }

    // The two profiles name the same two fields differently, so the rows show that the box takes
    // its labels from the loaded profile and not from fixed text.
    void required_fields_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("text");
        QTest::newRow("general") << ":/config/vorbelin_standard.json"
                                 << "\"Project\" and \"Product ID\" mustn't be empty.\nAlso make "
                                    "sure you have a workspace directory set.";
        QTest::newRow("car") << ":/config/vorbelin_car.json"
                             << "\"Dealer ID\" and \"VIN\" mustn't be empty.\nAlso make sure you "
                                "have a workspace directory set.";
    }

    void required_fields()
    {
        QFETCH(QString, profile);
        QFETCH(QString, text);
        rig r(false, 3, profile);
        // The project is filled in and the product id is empty: one empty required field is enough
        // to refuse the start.
        access::fill_name_panel(r.w(), QStringLiteral("project"), QString());
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QCOMPARE(boxes.titles(), QStringList({ "Please fill in all required fields" }));
        QCOMPARE(boxes.boxes[0].text, text);
        // A refused start leaves no trace: no current shot type, the first-shot flag still set, no
        // queued events and no call to the turntable.
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
        QVERIFY(access::first_shot_since_finalize(r.w()));
        QVERIFY(access::sequence_events(r.w()).empty());
        QVERIFY(r.table->calls.isEmpty());
    }

    // The product id is left empty on purpose. Without detail mode this start would bring up the
    // box about required fields, so an empty box log shows that the detail mode check comes before
    // the check of the names.
    void nothing_at_all_while_detail_mode_runs()
    {
        rig r(false);
        access::fill_name_panel(r.w(), QStringLiteral("project"), QString());
        // The helper hands out a reference to the window's own flag, so the state is set directly
        // without running detail mode.
        access::detail_mode_active(r.w()) = true;
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(r.table->calls.isEmpty());
    }

    // The four stages share one window because they test what is remembered between starts: the
    // flag for the first shot since a finalisation stays set after a cancelled question, is
    // cleared by a started shot and is set again by a full cancel.
    void leftovers_are_asked_about_on_the_first_start()
    {
        rig r(false);
        QVERIFY(QDir().mkpath(r.camera_folder()));
        write_file(r.camera_folder() + "/old.jpg");

        // Cancel: nothing starts, and the question comes again.
        boxes.answer = [](const box_record&) { return int(QMessageBox::Cancel); };
        // The answers stand for the box's three buttons: Cancel gives up the start, No continues
        // without cleaning up, and Yes cleans up and continues.
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList({ "Cleanup needed" }));
        // The box names what is left where, and what each answer does with it.
        QCOMPARE(boxes.boxes[0].text,
            QString("There is some data left over from a previous, not yet finalized, processing "
                    "run:\nTempCamera: 1\n\"Clean up and continue\" moves it into the "
                    "workspace's \"Cleanup\" folder before the shot starts.\n\"Continue without "
                    "cleaning up\" keeps it where it is: the new shot counts only its own "
                    "pictures, but the pictures left over will be part of the new shot's web spin "
                    "and will be finalized with it."));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
        // The flag must survive the cancelled question. If it were cleared here, the next start
        // would pass over the picture that is still in the folder.
        QVERIFY(access::first_shot_since_finalize(r.w()));
        QVERIFY(r.table->calls.isEmpty());

        // Continue without cleaning up: the shot starts with the picture still there ...
        boxes.boxes.clear();
        boxes.answer = [](const box_record&) { return int(QMessageBox::No); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList({ "Cleanup needed" }));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::single);
        // With the shot really started the flag is cleared, and this is what keeps the later start
        // from asking again although old.jpg is still in place.
        QVERIFY(!access::first_shot_since_finalize(r.w()));
        QVERIFY(QFile::exists(r.camera_folder() + "/old.jpg"));
        // Both conditions are needed: the sequence is also not running before it has begun, and
        // only the recorded trigger shows that it ran. The next start must come after the end of
        // this one.
        QTRY_VERIFY_WITH_TIMEOUT(
            !access::sequence_running(r.w()) && r.table->calls.contains("trigger"), wait_ms);

        // ... and the next start does not ask again.
        boxes.boxes.clear();
        access::start_regular_shot(r.w(), shot_type::single);
        QVERIFY(boxes.boxes.isEmpty());

        // After a cancel it does, and "Clean up and continue" empties the folder first. A full
        // cancel empties the name panel too.
        access::cancel_shot(r.w(), true);
        // The cancelled shot's return move ends the engine first; until then no shot starts.
        QTRY_VERIFY_WITH_TIMEOUT(
            !access::sequence_running(r.w()) && !r.w().timer_wait_devices_ready()->isActive(),
            wait_ms);
        QVERIFY(access::edit_product_id(r.w())->text().isEmpty());
        // The full cancel has emptied the product id. Without filling it in again the start would
        // be refused for its required fields, and the cleanup question would not be reached.
        access::fill_name_panel(r.w(), QStringLiteral("project"), QStringLiteral("product"));
        boxes.answer = [](const box_record&) { return int(QMessageBox::Yes); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList({ "Cleanup needed" }));
        // The picture must be gone from the camera folder by the time the start returns, since the
        // cleanup comes before the shot.
        QVERIFY(!QFile::exists(r.camera_folder() + "/old.jpg"));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::single);
    }

    // Links left in the temporary folders are told as links: never finalized or uploaded,
    // whatever the operator chooses, and taken out of the temporary folders by the cleanup, the
    // files they lead to untouched. Pictures left beside them are told as before.
    void leftover_links_are_told_as_links_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("links");
        // Pieces of text the box has to contain. The folders are known only at run time, so %c
        // stands for the camera folder and %o for the folder outside the workspace; the test
        // replaces both before it searches.
        QTest::addColumn<QStringList>("told");
        // French sets a no-break space before the colon. Built from its code point, it can be told
        // from an ordinary space in the source.
        const QString nbsp(QChar(0x00a0));
        QTest::newRow("a link alone")
            << "en" << 0 << 1
            << QStringList { "1 file left over in the temporary folders is a link to a file "
                             "elsewhere:\n%c/link_1.jpg -> %o/private_1.jpg\nA link is never "
                             "finalized or uploaded, whichever you choose. \"Clean up and "
                             "continue\" takes the link out of the temporary folders; the file "
                             "it leads to stays as it is. \"Continue without cleaning up\" leaves "
                             "the link where it is. Please remove it by hand if it does not "
                             "belong there." };
        // The second piece starts with the end of the paragraph about pictures and runs on into
        // the one about links, so it also checks their order and the blank line between them.
        QTest::newRow("a picture and two links")
            << "en" << 1 << 2
            << QStringList { "There is some data left over from a previous, not yet finalized, "
                             "processing run:\nTempCamera: 1\n",
                   "will be finalized with it.\n\n2 files left over in the temporary folders are "
                   "links to files elsewhere:\n%c/link_1.jpg -> %o/private_1.jpg\n"
                   "%c/link_2.jpg -> %o/private_2.jpg\nLinks are never finalized or uploaded" };
        QTest::newRow("two links, German")
            << "de" << 0 << 2
            << QStringList { QString::fromUtf8(
                   "2 übrig gebliebene Dateien in den temporären Ordnern sind Verweise auf "
                   "Dateien an anderem Ort:\n%c/link_1.jpg -> %o/private_1.jpg\n%c/link_2.jpg "
                   "-> %o/private_2.jpg\nVerweise werden nie abgeschlossen oder hochgeladen") };
        QTest::newRow("a link alone, French")
            << "fr" << 0 << 1
            << QStringList { QString::fromUtf8("1 fichier restant dans les dossiers temporaires "
                                               "est un lien vers un fichier situé ailleurs")
                   + nbsp + ":\n%c/link_1.jpg -> %o/private_1.jpg\n"
                   + QString::fromUtf8("Un lien n'est jamais finalisé ni téléversé") };
    }

    void leftover_links_are_told_as_links()
    {
        QFETCH(QString, language);
        QFETCH(int, pictures);
        QFETCH(int, links);
        QFETCH(QStringList, told);
        // Installed before the rig, so that the window is already built in the row's language.
        // Being declared first, this object is also destroyed after the window.
        QObject translators;
        ov::install_translators(&translators, language);
        rig r(false);
        QVERIFY(QDir().mkpath(r.camera_folder()));
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        for (int i = 1; i <= pictures; ++i)
            write_file(r.camera_folder() + QStringLiteral("/old_%1.jpg").arg(i));
        // A link and its target carry the same number, so link_2.jpg leads to private_2.jpg and
        // the expected lines can be written down in the data rows.
        for (int i = 1; i <= links; ++i) {
            const QString target = outside.filePath(QStringLiteral("private_%1.jpg").arg(i));
            write_file(target);
            QVERIFY(QFile::link(target, r.camera_folder() + QStringLiteral("/link_%1.jpg").arg(i)));
        }

        boxes.answer = [](const box_record&) { return int(QMessageBox::Cancel); };
        access::start_regular_shot(r.w(), shot_type::single);
        // The expected title goes through the same translation context and source text as the
        // window's own, so it is right in each language without a column for it.
        QCOMPARE(boxes.titles(),
            QStringList { QCoreApplication::translate("MainWindow", "Cleanup needed") });
        const QString text = boxes.boxes[0].text;
        // Each piece is taken by value because the replacement of the placeholders changes it.
        for (QString part : told) {
            part.replace("%c", r.camera_folder()).replace("%o", outside.path());
            QVERIFY2(text.contains(part), qPrintable(text));
        }
        // Only pictures are finalized with the next shot.
        QCOMPARE(text.contains(QCoreApplication::translate("MainWindow",
                     "There is some data left over from a previous, not yet finalized, processing "
                     "run:\n%1\n\"Clean up and continue\" moves it into the workspace's "
                     "\"Cleanup\" folder before the shot starts.\n\"Continue without cleaning "
                     "up\" keeps it where it is: the new shot counts only its own pictures, but "
                     "the pictures left over will be part of the new shot's web spin and will be "
                     "finalized with it.")
                                   .section("%1", 1)),
            pictures > 0);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);

        // Cleaned up: the links leave the camera's folder, the files they lead to stay as they
        // were.
        boxes.boxes.clear();
        boxes.answer = [](const box_record&) { return int(QMessageBox::Yes); };
        access::start_regular_shot(r.w(), shot_type::single);
        // Exactly one box: the Yes answer leads straight on to the shot without a second question
        // about the links.
        QCOMPARE(boxes.boxes.size(), 1);
        // QDir::System is given as well because QDir lists broken links only with it. An empty
        // list thus means that no link of either kind is left, and no picture.
        QCOMPARE(QDir(r.camera_folder()).entryList(QDir::Files | QDir::System), QStringList());
        for (int i = 1; i <= links; ++i) {
            // In "Cleanup" an entry from the camera folder carries the prefix 360_, so link_1.jpg
            // becomes 360_link_1.jpg.
            const QString kept
                = r.workspace.filePath(QStringLiteral("Cleanup/360_link_%1.jpg").arg(i));
            // The check is for a link, not merely for something at that path: the link itself has
            // to be moved, and not a copy of the private file it leads to.
            QVERIFY2(QFileInfo(kept).isSymLink(), qPrintable(kept));
            QFile target(outside.filePath(QStringLiteral("private_%1.jpg").arg(i)));
            // Moving the link must neither remove nor rewrite its target, so the byte written at
            // the beginning has to be readable still.
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("x"));
        }
        QCOMPARE(access::current_shot_type(r.w()), shot_type::single);
    }

    // A link that leads to nothing that is there (dangling) is a leftover link like one that
    // leads to a file, but told apart as leading nowhere: named in the box, at the top of a
    // temporary folder or deeper, and taken out by "Clean up and continue" with the other links,
    // safe or unsafe; nothing any link leads to is touched, and a link to a folder is never
    // followed. Paths are the workspace's; a link to a file leads to outside/private_<n>.jpg, a
    // dangling one to outside/gone_<n>.jpg.
    void dangling_links_are_told_and_taken_out_data()
    {
        // The first three columns are paths below the workspace: links whose target gets created,
        // links whose target does not, and ordinary files. The position in its list gives a link's
        // number, so the second dangling entry leads to gone_2.jpg.
        QTest::addColumn<QStringList>("to_files");
        QTest::addColumn<QStringList>("dangling");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("unsafe");
        // The links as they are kept in "Cleanup" afterwards (a safe cleanup keeps them there).
        QTest::addColumn<QStringList>("kept");
        const QStringList none;
        QTest::newRow("alone") << none << QStringList { "TempCamera/gone_1.jpg" } << none << false
                               << QStringList { "360_gone_1.jpg" };
        // The kept names are compared with a listing sorted by name, so they have to be in that
        // order here: 360_gone_1.jpg before 360_link_1.jpg.
        QTest::newRow("beside a link to a file")
            << QStringList { "TempCamera/link_1.jpg" } << QStringList { "TempCamera/gone_1.jpg" }
            << none << false << QStringList { "360_gone_1.jpg", "360_link_1.jpg" };
        // Links found in subfolders end up directly in "Cleanup": TempCamera/sub/deeper/gone_1.jpg
        // is kept as 360_gone_1.jpg, without its path.
        QTest::newRow("nested, beside a nested link to a file")
            << QStringList { "TempCamera/sub/link_1.jpg" }
            << QStringList { "TempCamera/sub/deeper/gone_1.jpg" } << none << false
            << QStringList { "360_gone_1.jpg", "360_link_1.jpg" };
        // Links in the web spin's export folder are removed even by a safe cleanup. That is why
        // the kept list is empty although the unsafe flag is false.
        QTest::newRow("at both depths of the web spin's export")
            << QStringList { "TempHtml360/korvelle/link_1.jpg" }
            << QStringList { "TempHtml360/gone_1.jpg", "TempHtml360/korvelle/gone_2.jpg" } << none
            << false << none;
        // index.html brings in the paragraph about leftover data, with the note on files other
        // than pictures in place of a count. It does not turn up in "Cleanup" either.
        QTest::newRow("beside a file that is no picture")
            << none << QStringList { "TempHtml360/gone_1.jpg" }
            << QStringList { "TempHtml360/index.html" } << false << none;
        // With the unsafe setting nothing is kept: the links from the camera folder, which a safe
        // cleanup would move, are gone for good.
        QTest::newRow("unsafe cleanup")
            << QStringList { "TempCamera/link_1.jpg" }
            << QStringList { "TempCamera/gone_1.jpg", "TempCamera/sub/gone_2.jpg" } << none << true
            << none;
    }

    void dangling_links_are_told_and_taken_out()
    {
        QFETCH(QStringList, to_files);
        QFETCH(QStringList, dangling);
        QFETCH(QStringList, others);
        QFETCH(bool, unsafe);
        QFETCH(QStringList, kept);
        QSettings settings;
        settings_keys::do_unsafe_cleanup.set_value(settings, unsafe);
        // The guard removes the key on every way out, including the early return of a failed
        // check. Otherwise the unsafe setting would stay stored for the tests that follow.
        const auto safe_again
            = qScopeGuard([] { QSettings().remove(settings_keys::do_unsafe_cleanup.key); });
        // The English forms of the count.
        QObject translators;
        ov::install_translators(&translators, QStringLiteral("en"));
        rig r(false);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString workspace = r.workspace.path();
        // Each link's line in the box, the links to files and the dangling ones apart.
        QStringList file_lines;
        QStringList dangling_lines;
        // Creates the link with its parent folders and notes the line the box should show for it.
        // The lines are collected in the order of creation and joined in that order later, so the
        // rows also fix the order in which the box names the links. A failed check inside leaves
        // only the lambda.
        const auto make_link
            = [&](const QString& relative, const QString& target, QStringList& lines) {
                  const QString link = workspace + "/" + relative;
                  QVERIFY(QDir().mkpath(QFileInfo(link).path()));
                  QVERIFY(QFile::link(outside.filePath(target), link));
                  lines << link + " -> " + outside.filePath(target);
              };
        for (int i = 0; i < to_files.size(); ++i) {
            const QString target = QStringLiteral("private_%1.jpg").arg(i + 1);
            // Writing the target is the whole difference between this loop and the next: a link
            // can be made to a path where nothing exists, and is then dangling.
            write_file(outside.filePath(target));
            make_link(to_files[i], target, file_lines);
        }
        for (int i = 0; i < dangling.size(); ++i)
            make_link(dangling[i], QStringLiteral("gone_%1.jpg").arg(i + 1), dangling_lines);
        for (const QString& other : others) {
            QVERIFY(QDir().mkpath(QFileInfo(workspace + "/" + other).path()));
            write_file(workspace + "/" + other);
        }
        // Never followed: what lies behind it is neither named nor cleaned up.
        QVERIFY(QDir().mkpath(outside.filePath("folder")));
        write_file(outside.filePath("folder/inner.jpg"));
        QVERIFY(QDir().mkpath(r.camera_folder() + "/sub"));
        // A folder behind a link, with a picture inside, stands in every row. A search that
        // followed it would name inner.jpg or move it. No row's kept list has folder_link, so it
        // must not appear in "Cleanup" either.
        QVERIFY(QFile::link(outside.filePath("folder"), r.camera_folder() + "/sub/folder_link"));
        // The names outside are noted before the first start and compared at the end, which would
        // show a file that was deleted, renamed or added by the cleanup.
        const QStringList outside_before
            = QDir(outside.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        boxes.answer = [](const box_record&) { return int(QMessageBox::Cancel); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        const QString text = boxes.boxes[0].text;
        // A dangling link leads nowhere: it is no link to a file elsewhere, whose file stays.
        const int files = int(to_files.size());
        // Builds the paragraph in singular or plural. One link gives "1 file left over in the
        // temporary folders is a link to a file elsewhere", two give "2 files" and "are links to
        // files elsewhere".
        const QString to_files_told
            = QStringLiteral("%1 file%2 left over in the temporary folders %3:\n%4\n")
                  .arg(files)
                  .arg(files == 1 ? "" : "s")
                  .arg(
                      files == 1 ? "is a link to a file elsewhere" : "are links to files elsewhere")
                  .arg(file_lines.join('\n'));
        // For a row without such links the text built above begins with "0 files", and the box
        // must not contain it.
        QCOMPARE(text.contains(to_files_told), files > 0);
        const int nowhere = int(dangling.size());
        // The same for links that lead nowhere: one gives "1 link ... leads nowhere (what it names
        // is not there)", two give "2 links ... lead nowhere (what they name is not there)". %7
        // occurs twice, and a single argument fills both places.
        const QString dangling_told
            = QStringLiteral("%1 link%2 left over in the temporary folders %3 nowhere (what %4 "
                             "not there):\n%5\n%6 never finalized or uploaded, whichever you "
                             "choose. \"Clean up and continue\" takes %7 out of the temporary "
                             "folders; \"Continue without cleaning up\" leaves %7 where %8.")
                  .arg(nowhere)
                  .arg(nowhere == 1 ? "" : "s")
                  .arg(nowhere == 1 ? "leads" : "lead")
                  .arg(nowhere == 1 ? "it names is" : "they name is")
                  .arg(dangling_lines.join('\n'))
                  .arg(nowhere == 1 ? "A link is" : "Links are")
                  .arg(nowhere == 1 ? "it" : "them")
                  .arg(nowhere == 1 ? "it is" : "they are");
        // Unlike the paragraph about links to files this one is expected without a condition,
        // since each row has at least one dangling link.
        QVERIFY2(text.contains(dangling_told), qPrintable(text));
        QVERIFY2(!text.contains("folder_link") && !text.contains("inner.jpg"), qPrintable(text));
        // Links alone must not be announced as leftover data of a processing run. Only the row
        // with index.html has anything else, and none of the rows has a picture.
        QCOMPARE(text.contains("There is some data left over from a previous, not yet finalized, "
                               "processing run:\n(files other than pictures)\n"),
            !others.isEmpty());
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);

        boxes.boxes.clear();
        boxes.answer = [](const box_record&) { return int(QMessageBox::Yes); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        // isSymLink looks at the link itself. A check with exists would follow it and report a
        // dangling link as missing even while it is still in the folder.
        for (const QString& link : to_files + dangling)
            QVERIFY2(!QFileInfo(workspace + "/" + link).isSymLink(), qPrintable(link));
        QStringList in_cleanup;
        // Every entry found here has to be a link, so ordinary files and subfolders would fail. If
        // the folder does not exist the list stays empty, which suits the rows that keep nothing.
        for (const QFileInfo& entry :
            QDir(workspace + "/Cleanup")
                .entryInfoList(
                    QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            QVERIFY2(entry.isSymLink(), qPrintable(entry.filePath()));
            in_cleanup << entry.fileName();
        }
        QCOMPARE(in_cleanup, kept);
        // What the links led to is as it was.
        QCOMPARE(
            QDir(outside.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            outside_before);
        // The list of names cannot show a file that was overwritten, so the contents are compared
        // too.
        for (int i = 0; i < to_files.size(); ++i) {
            QFile target(outside.filePath(QStringLiteral("private_%1.jpg").arg(i + 1)));
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("x"));
        }
        QVERIFY(QFileInfo::exists(outside.filePath("folder/inner.jpg")));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::single);
    }

    // Names and targets of links are anyone's: in the box their control characters, direction
    // overrides and line separators show as escapes, so that none rewrites or turns around the
    // box's lines; a link to a file and a dangling one are each told as what they are.
    void link_names_are_shown_escaped_data()
    {
        // The name and target as they are on disk, then both as the box should show them: each
        // special character becomes a backslash, the letter u and four lower-case hexadecimal
        // digits, and the rest stays as it is.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<QString>("shown_name");
        QTest::addColumn<QString>("shown_target");
        // U+202E, the right-to-left override, makes the text after it run from right to left when
        // displayed.
        const QChar override(0x202e);
        // The character 0x1b begins a terminal control sequence, here the one that clears the
        // screen. Only that character is escaped; the harmless "[2J" after it stays readable.
        QTest::newRow("escape in the name")
            << QString("a\x1b[2Jb.jpg") << QString("private.jpg") << false
            << QString("a\\u001b[2Jb.jpg") << QString("private.jpg");
        QTest::newRow("bell in the target") << QString("link.jpg") << QString("p\ab.jpg") << false
                                            << QString("link.jpg") << QString("p\\u0007b.jpg");
        QTest::newRow("direction override in the name")
            << QString("x%1gpj.jpg").arg(override) << QString("private.jpg") << false
            << QString("x\\u202egpj.jpg") << QString("private.jpg");
        QTest::newRow("line separator in the target")
            << QString("link.jpg") << QString("first%1second.jpg").arg(QChar(0x2028)) << false
            << QString("link.jpg") << QString("first\\u2028second.jpg");
        QTest::newRow("line feed in the name")
            << QString("two\nlines.jpg") << QString("private.jpg") << false
            << QString("two\\u000alines.jpg") << QString("private.jpg");
        QTest::newRow("dangling, direction override in its target")
            << QString("gone.jpg") << QString("gone%1.jpg").arg(override) << true
            << QString("gone.jpg") << QString("gone\\u202e.jpg");
        QTest::newRow("dangling, escape in its name")
            << QString("g\x1bone.jpg") << QString("gone.jpg") << true << QString("g\\u001bone.jpg")
            << QString("gone.jpg");
    }

    void link_names_are_shown_escaped()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(bool, dangling);
        QFETCH(QString, shown_name);
        QFETCH(QString, shown_target);
        // The English forms of the count.
        QObject translators;
        ov::install_translators(&translators, QStringLiteral("en"));
        rig r(false);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QVERIFY(QDir().mkpath(r.camera_folder()));
        // The target is created only for a link that should lead to a file.
        if (!dangling)
            write_file(outside.filePath(target));
        QVERIFY(QFile::link(outside.filePath(target), r.camera_folder() + "/" + name));
        // Checks the set-up rather than the window: isFile follows the link, so it is true only if
        // the file system took the unusual names and the target is there.
        QCOMPARE(QFileInfo(r.camera_folder() + "/" + name).isFile(), !dangling);

        boxes.answer = [](const box_record&) { return int(QMessageBox::Cancel); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        const QString text = boxes.boxes[0].text;
        // The line is put together from the shown forms, while the folders on both sides are used
        // as they are.
        const QString line
            = r.camera_folder() + "/" + shown_name + " -> " + outside.path() + "/" + shown_target;
        const QString heading = dangling
            ? QString("1 link left over in the temporary folders leads nowhere (what it names is "
                      "not there):\n")
            : QString("1 file left over in the temporary folders is a link to a file "
                      "elsewhere:\n");
        // Heading, entry and line end are searched for as one piece. This proves that the link
        // stands under the heading of its own kind and takes up exactly one line.
        QVERIFY2(text.contains(heading + line + "\n"), qPrintable(text));
        // The line feed is not in this list because the box uses it between its own lines. A name
        // that contains one is covered by the next check.
        for (const QChar raw : { QChar(0x1b), QChar(0x07), QChar(0x202e), QChar(0x2028) })
            QVERIFY2(!text.contains(raw), qPrintable(text));
        // Where the shown form differs from the raw one, the raw one must be absent from the whole
        // box. Rows in which both are equal are let through, as the name has to appear there.
        QVERIFY2(name == shown_name || !text.contains(name), qPrintable(text));
        QVERIFY2(target == shown_target || !text.contains(target), qPrintable(text));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
    }

    // A start refused for its names leaves the names the workspace holds as they were: a cancel
    // empties the product id field, and the cancelled shot's pictures in the temporary folders
    // still belong to those names.
    void a_start_refused_for_its_names_keeps_the_workspaces_names_data()
    {
        // The rows are what the panel holds at the start. The first repeats the workspace's
        // project; the others change it too, so that names taken over before the check would be
        // noticed.
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("label");
        QTest::newRow("product id field emptied") << "project"
                                                  << ""
                                                  << "";
        QTest::newRow("another project, no product id") << "other"
                                                        << ""
                                                        << "front";
        // A label with a slash would name a folder inside another one, and the product id of the
        // next row would lead out of its parent folder. Both are refused with the same box as an
        // empty field.
        QTest::newRow("a label that is no folder name") << "other"
                                                        << "another"
                                                        << "a/b";
        QTest::newRow("a product id that is no folder name") << "other"
                                                             << "../up"
                                                             << "";
    }

    void a_start_refused_for_its_names_keeps_the_workspaces_names()
    {
        QFETCH(QString, project);
        QFETCH(QString, product);
        QFETCH(QString, label);
        rig r(false);
        file_copier& copier = r.w().copier();
        // A label that is in none of the rows, so a copier that took over the panel's label is
        // told apart from one that kept its own.
        copier.set_label_name("side");
        // Only the panel's fields are changed here, not the copier, as if the operator had typed
        // them in.
        access::combo_project(r.w())->setEditText(project);
        access::edit_product_id(r.w())->setText(product);
        access::combo_label(r.w())->setEditText(label);

        access::start_regular_shot(r.w(), shot_type::shot_360);
        QCOMPARE(boxes.titles(), QStringList { "Please fill in all required fields" });
        // The project and product compared here are the ones the rig starts with. All three names
        // have to be unchanged, not just the one that was refused.
        QCOMPARE(copier.get_project_name(), QString("project"));
        QCOMPARE(copier.get_product_id(), QString("product"));
        QCOMPARE(copier.get_label_name(), QString("side"));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
        QVERIFY(r.table->calls.isEmpty());
    }

    void a_shot_taken_before_is_asked_about()
    {
        // The profile checks for shots taken before.
        rig r(false);
        // A name of its own: the database outlives the window, and other tests start shots.
        access::fill_name_panel(r.w(), QStringLiteral("taken"), QStringLiteral("product"));
        // The database knows a shot by project and product joined with an underscore, so "taken"
        // and "product" give "taken_product". The same name is expected as the current shot's name
        // further down.
        r.w().database().add_shot("taken_product");

        boxes.answer = [](const box_record&) { return int(QMessageBox::No); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList({ "Shot already exists" }));
        // The expected text takes its field labels from the active configuration, as the words for
        // project and product id depend on the specialization.
        const name_panel_labels labels = MainWindow::labels_for_specialization(
            application_config::instance()->product_specialization);
        QCOMPARE(boxes.boxes[0].text,
            QString("You already did a shot with this combination of %1, %2 and Label.\nDo you "
                    "want to continue?\nExisting images might get overwritten!")
                .arg(labels.project_label, labels.product_id_short_label));
        // After No the shot's name is empty again, so nothing suggests that a shot of that name is
        // under way.
        QCOMPARE(access::current_shot_name(r.w()), QString(""));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);

        boxes.boxes.clear();
        boxes.answer = [](const box_record&) { return int(QMessageBox::Yes); };
        access::start_regular_shot(r.w(), shot_type::single);
        QCOMPARE(boxes.titles(), QStringList({ "Shot already exists" }));
        QCOMPARE(access::current_shot_name(r.w()), QString("taken_product"));
        QCOMPARE(access::current_shot_type(r.w()), shot_type::single);
        // The Yes answer clears the flag for asking, which the second start relies on.
        QVERIFY(!access::ask_existing_shot(r.w()));
        // The first shot has to finish before the next start. Waiting for the trigger as well
        // makes sure that the sequence had begun at all.
        QTRY_VERIFY_WITH_TIMEOUT(
            !access::sequence_running(r.w()) && r.table->calls.contains("trigger"), wait_ms);

        // Not again until a cancel or a finalisation.
        boxes.boxes.clear();
        access::start_regular_shot(r.w(), shot_type::single);
        QVERIFY(boxes.boxes.isEmpty());
        // The full cancel sets the flag for asking again, so a later start under a known name
        // brings back the question.
        access::cancel_shot(r.w(), true);
        QVERIFY(access::ask_existing_shot(r.w()));
    }

    // Two layers of 5 photos make 10 photos. Methods 2 and 4 take two pictures for each photo, so
    // 20 files are expected, and method 1 takes one, so 10. The progress bar starts with one
    // layer's share: 5 times 2 is 10, or 5 for method 1.
    void manual_shot_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QStringList>("scenes");
        // With method 2 the first count (0 files) already picks the scene of the next picture.
        QTest::newRow("method 2: two pictures per photo")
            << 2 << 20 << 10 << QStringList({ "scene 0", "scene 0" });
        QTest::newRow("method 4") << 4 << 20 << 10 << QStringList({ "scene 0" });
        QTest::newRow("method 1") << 1 << 10 << 5 << QStringList({ "scene 0" });
    }

    void manual_shot()
    {
        QFETCH(int, method);
        QFETCH(int, files);
        QFETCH(int, maximum);
        QFETCH(QStringList, scenes);
        set_setting(settings_keys::photos_in_manual_mode, 5);
        set_setting(settings_keys::postprocessing_method, method);
        set_setting(settings_keys::korvelle_vertical_layers, 2);
        rig r(true);
        // The window is the bar's parent and deletes it. The test puts it in the window's place
        // for the progress bar so that the maximum can be read directly after the start.
        auto* bar = new QProgressBar(&r.w());
        access::progress_360(r.w()) = bar;
        access::start_regular_shot(r.w(), shot_type::manual);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::manual);
        // The photos of one layer; the count handler later shows the whole target.
        QCOMPARE(bar->maximum(), maximum);
        QCOMPARE(r.w().copier().get_camera_count_target(), files);
        // The first count comes once the watch has taken up the folder.
        QTRY_COMPARE_WITH_TIMEOUT(r.lights->calls, scenes, wait_ms);
        // In a manual shot the operator turns the object, so the turntable gets no call and no
        // sequence is queued.
        QVERIFY(r.table->calls.isEmpty());
        QVERIFY(access::sequence_events(r.w()).empty());
        // Takes the bar out of the window again before the rig, and the bar with it, is destroyed.
        access::progress_360(r.w()) = nullptr;
    }

    // Two photos of two pictures each give a target of 4. The scene follows the number of pictures
    // so far: none gives scene 0 and one gives scene 1, so that the two pictures of a photo are
    // taken under different light.
    void manual_shot_with_method_2_alternates_the_scenes()
    {
        set_setting(settings_keys::photos_in_manual_mode, 2);
        set_setting(settings_keys::postprocessing_method, 2);
        rig r(true);
        access::start_regular_shot(r.w(), shot_type::manual);
        QTRY_COMPARE_WITH_TIMEOUT(r.w().copier().get_camera_count_target(), 4, wait_ms);
        // The target is in place before the picture is written, so the file is counted as part of
        // the running shot.
        QVERIFY(QDir().mkpath(r.camera_folder()));
        write_file(r.camera_folder() + "/capt0000001.jpg");
        // Waits for the number of calls first and compares the list afterwards, so that a wrong
        // scene is reported with the calls that were made.
        QTRY_COMPARE_WITH_TIMEOUT(r.lights->calls.count(), 3, wait_ms);
        // Count 0 when the watch began, then 1: the next picture under the other scene.
        QCOMPARE(r.lights->calls, QStringList({ "scene 0", "scene 0", "scene 1" }));
    }

    // The settings dialog may be opened during a manual shot: what is changed there applies to
    // the next shot. The running one completes when the tool has saved the pictures it took.
    void a_settings_change_during_the_shot_keeps_its_completion_data()
    {
        // Each row changes one of the values the shot starts with: 3 photos, 1 layer, method 2.
        // Worked out anew, the target of 6 files would become 10, 2, 12 or 3.
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("method");
        QTest::newRow("more photos in manual mode") << 5 << 1 << 2;
        QTest::newRow("fewer photos in manual mode") << 1 << 1 << 2;
        QTest::newRow("more layers") << 3 << 2 << 2;
        QTest::newRow("no background removal") << 3 << 1 << 1;
    }

    void a_settings_change_during_the_shot_keeps_its_completion()
    {
        QFETCH(int, photos);
        QFETCH(int, layers);
        QFETCH(int, method);
        set_setting(settings_keys::photos_in_manual_mode, 3);
        set_setting(settings_keys::korvelle_vertical_layers, 1);
        set_setting(settings_keys::postprocessing_method, 2);
        rig r(false);
        access::start_regular_shot(r.w(), shot_type::manual);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::manual);
        // 3 photos, 1 layer and two pictures for each photo make 6 files. The settings are changed
        // only once this target is in place, that is, during the shot.
        QTRY_COMPARE_WITH_TIMEOUT(r.w().copier().get_camera_count_target(), 6, wait_ms);

        set_setting(settings_keys::photos_in_manual_mode, photos);
        set_setting(settings_keys::korvelle_vertical_layers, layers);
        set_setting(settings_keys::postprocessing_method, method);
        // The masking tool frees the shot's three pairs, one picture each.
        const QString extracted = r.w().copier().get_path(path_type::temp_extracted);
        QVERIFY(QDir().mkpath(extracted));
        // After the first and second picture the shot must still be open. If completion followed
        // the changed settings, the row with 1 photo would already complete at the first.
        for (int i = 1; i < 3; ++i) {
            write_file(extracted + QStringLiteral("/e%1.png").arg(i));
            // The handler is called by hand after each file, so no masking tool has to run and the
            // state can be checked after every single picture.
            access::dm_fk_action_done(r.w());
            QVERIFY(!access::part_360_complete(r.w()));
        }
        write_file(extracted + QStringLiteral("/e3.png"));
        access::dm_fk_action_done(r.w());
        // Three pairs give three extracted pictures, so the third completes the shot. With the
        // changed settings, the row with 5 photos would still be waiting here.
        QVERIFY(access::part_360_complete(r.w()));
        // isVisibleTo asks whether the mark would be seen if the window were, so the check does
        // not depend on the window being on screen.
        QVERIFY(access::mark_360_complete(r.w())->isVisibleTo(&r.w()));
    }

    // The counterpart to manual_shot: with 0 light scenes the shot is armed just the same, but
    // there is no scene to choose and the lights get no call.
    void a_manual_shot_without_light_scenes_sends_none()
    {
        rig r(true, 0);
        access::start_regular_shot(r.w(), shot_type::manual);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::manual);
        QVERIFY(r.lights->calls.isEmpty());
    }

    void partial_cancel_keeps_the_watch()
    {
        set_setting(settings_keys::positions_per_360_deg, 4);
        rig r(false);
        // The turntable's answers are held back, so the shot is still in its sequence when it is
        // cancelled and cannot finish before that.
        r.table->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QTRY_COMPARE_WITH_TIMEOUT(r.w().copier().get_camera_count_target(), 4, wait_ms);
        // False asks for the partial cancel. The shot's type and the number of expected pictures
        // stay, while the full cancel used in other tests also empties the name panel.
        access::cancel_shot(r.w(), false);
        QCOMPARE(r.w().copier().get_camera_count_target(), 4);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::shot_360);
        // Of the shot's sequence nothing remains but the one event described as G0, and its step
        // is -1.
        QCOMPARE(describe(access::sequence_events(r.w())), QString("G0"));
        QCOMPARE(access::sequence_events(r.w()).front().step, -1);
        // The first-shot flag is set again, so the next start looks for leftovers once more.
        QVERIFY(access::first_shot_since_finalize(r.w()));
    }

    // "gone" is in no row's list, because its entry is dropped whatever the answer is, and even
    // when no question is asked. The names are in the sorted order of upload_rows.
    void old_uploads_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("disk_rule");
        QTest::addColumn<QStringList>("rows_left");
        QTest::addColumn<QStringList>("boxes_asked");
        QTest::newRow("delete") << int(QMessageBox::Yes) << false
                                << QStringList({ "future", "recent" })
                                << QStringList({ "Clean up old uploads?" });
        QTest::newRow("keep") << int(QMessageBox::No) << false
                              << QStringList({ "future", "old", "recent" })
                              << QStringList({ "Clean up old uploads?" });
        // The limit is 0, and free space cannot be below that. The age rule alone would offer
        // "old" for removal, but with the disk rule on nothing is asked and "old" stays, despite
        // the prepared Yes.
        QTest::newRow("disk has room")
            << int(QMessageBox::Yes) << true << QStringList({ "future", "old", "recent" })
            << QStringList();
    }

    void old_uploads()
    {
        QFETCH(int, answer);
        QFETCH(bool, disk_rule);
        QFETCH(QStringList, rows_left);
        QFETCH(QStringList, boxes_asked);
        // The tarsken branding with its upload provider cleans up completed uploads.
        rig r(false, 3, ":/config/tarsken.json");
        QVERIFY(r.w().upload_provider());
        // Upload folders lie in the workspace; the clean-up leaves anything else alone.
        QTemporaryDir uploads(r.workspace.filePath("Uploads-XXXXXX"));
        // "gone" is left out here on purpose: it gets a database entry below but no folder. The
        // subfolders make sure that the removal has to handle more than an empty folder.
        for (const char* name : { "old", "recent", "future" })
            QVERIFY(QDir().mkpath(uploads.filePath(name) + "/sub"));
        add_completed_upload(r.w(), uploads.filePath("old"), "999");
        add_completed_upload(
            r.w(), uploads.filePath("recent"), std::to_string(QDateTime::currentSecsSinceEpoch()));
        // After 2038: more than 32 bits of seconds.
        add_completed_upload(r.w(), uploads.filePath("future"), "4102444800");
        add_completed_upload(r.w(), uploads.filePath("gone"), "1000");

        set_setting(settings_keys::upload_remove_old, true);
        set_setting(settings_keys::upload_remove_old_after, 0); // taken as one minute
        // The disk rule comes on top of the age rule and does not replace it, so both are switched
        // on in that row.
        if (disk_rule) {
            set_setting(settings_keys::upload_remove_with_low_disk_space, true);
            set_setting(settings_keys::upload_remove_with_low_disk_space_limit, 0.0);
        }
        boxes.answer = [answer](const box_record&) { return answer; };
        access::clean_up_old_completed_uploads(r.w(), true);

        QCOMPARE(boxes.titles(), boxes_asked);
        // One minute is 1/1440 of a day, which is 0.000694444 with six significant digits.
        if (!boxes_asked.isEmpty())
            QCOMPARE(boxes.boxes[0].text,
                QString("Clean up old uploads?\n\nThere are uploads that can be cleaned up "
                        "(older than 0.000694444 days) to recover disk space."));
        // The row of a folder that is gone always goes.
        QCOMPARE(upload_rows(r.w()), rows_left);
        // Entry and folder have to go together: after Yes both are gone, otherwise both are still
        // there.
        QCOMPARE(QFileInfo::exists(uploads.filePath("old")), rows_left.contains("old"));
        QVERIFY(QFileInfo::exists(uploads.filePath("recent")));
        // Cut down to a signed 32-bit number, 4102444800 would turn into -192522496, a time before
        // 1970, and the newest upload would be deleted as the oldest.
        QVERIFY(QFileInfo::exists(uploads.filePath("future")));
    }

    // The age the question names reads right in every language: whole days in the language's
    // plural form, a part of a day as a number of the operator's locale.
    void old_uploads_in_every_language_data()
    {
        // The language chooses the translation and the locale the way numbers are written. They
        // are separate columns because the program sets them separately.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("told");
        // The setting is in minutes and the question in days: 1440 minutes are 1 day in the
        // singular, 2880 are 2 days, and 2160 are 1.5 days.
        QTest::newRow("en, one day") << "en"
                                     << "en_US" << 1440 << "(older than 1 day)";
        QTest::newRow("en, two days") << "en"
                                      << "en_US" << 2880 << "(older than 2 days)";
        QTest::newRow("en, a day and a half") << "en"
                                              << "en_US" << 2160 << "(older than 1.5 days)";
        QTest::newRow("de, one day") << "de"
                                     << "de_DE" << 1440 << "(älter als 1 Tag)";
        QTest::newRow("de, two days") << "de"
                                      << "de_DE" << 2880 << "(älter als 2 Tage)";
        // A part of a day takes the plural and the locale's decimal sign, here a comma.
        QTest::newRow("de, a day and a half") << "de"
                                              << "de_DE" << 2160 << "(älter als 1,5 Tage)";
        QTest::newRow("fr, one day") << "fr"
                                     << "fr_FR" << 1440 << "de plus de 1 jour peuvent";
        QTest::newRow("fr, two days") << "fr"
                                      << "fr_FR" << 2880 << "de plus de 2 jours peuvent";
        QTest::newRow("fr, a day and a half") << "fr"
                                              << "fr_FR" << 2160 << "de plus de 1,5 jours peuvent";
    }

    void old_uploads_in_every_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(int, minutes);
        QFETCH(QString, told);
        QObject translators;
        ov::install_translators(&translators, language);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // Used as a scope guard: a shared_ptr calls its deleter even when it holds a null pointer.
        // The previous default locale thus comes back on every way out, and only after the rig
        // declared below is gone.
        const std::shared_ptr<void> restore(
            nullptr, [before](void*) { QLocale::setDefault(before); });
        rig r(false, 3, ":/config/tarsken.json");
        QTemporaryDir uploads(r.workspace.filePath("Uploads-XXXXXX"));
        QVERIFY(QDir().mkpath(uploads.filePath("old")));
        // The database outlives the window, and its timestamps are unique.
        static int stamp = 2000;
        add_completed_upload(r.w(), uploads.filePath("old"), std::to_string(++stamp));
        set_setting(settings_keys::upload_remove_old, true);
        set_setting(settings_keys::upload_remove_old_after, double(minutes));
        // No leaves the upload alone, since only the wording of the question is tested.
        boxes.answer = [](const box_record&) { return int(QMessageBox::No); };
        access::clean_up_old_completed_uploads(r.w(), true);
        // The number of boxes is checked before the first one is read, so a missing question fails
        // here instead of reading past the end of the list.
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes[0].text.contains(told), qPrintable(boxes.boxes[0].text));
    }

    void no_clean_up_without_the_tarsken_uploads()
    {
        rig r(false);
        // The database outlives the window: earlier tests may have left rows.
        const int before = r.w().database().get_auto_clean_entries().size();
        // An entry whose folder does not exist is the kind that an active clean-up drops without
        // asking. If it survives, the clean-up did not even begin.
        const QString uuid = r.w().database().add_auto_clean_path("/nonexistent/folder", 1);
        r.w().database().set_auto_clean_packages_remaining(uuid, 0);
        set_setting(settings_keys::upload_remove_old, true);
        access::clean_up_old_completed_uploads(r.w(), true);
        // The new entry is counted on top of what was there before, so the result does not depend
        // on which tests ran earlier.
        QCOMPARE(r.w().database().get_auto_clean_entries().size(), before + 1);
        QVERIFY(boxes.boxes.isEmpty());
    }
};

// Supplies main with an application object, which has to exist before any widget is created. The
// moc output is included below it because the class with Q_OBJECT is defined in a source file, not
// in a header.
QTEST_MAIN(tst_shot_start)
#include "tst_shot_start.moc"
