// The finalisation journal as the next start reads it: a plan written by the program comes back
// whole, and a journal damaged by a crash or by hand is set aside, never followed.
#include "pipeline/workspace/finalisation_journal.h"
#include "support/json_keys_twice.h"

#include "ov/core/durable_file.h"
#include "tessaline_resources.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>

class tst_finalisation_journal : public QObject {
    Q_OBJECT

    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void a_plan_comes_back_whole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        finalisation_journal journal;
        journal.project = QStringLiteral("Studio");
        journal.product_id = QStringLiteral("1M8GDM9AXKP042788");
        journal.shot_name = QStringLiteral("spin");
        journal.tags["UserComment"] = "Ä shot";
        journal.at = finalisation_journal::stage::queued;
        // Identities at the ends of their ranges come back exactly (a 64-bit inode, a time in
        // nanoseconds beyond a double's precision).
        const file_identity picture { 2049, 18446744073709551615ull, 7340032, 1765000000123456789 };
        const file_identity earlier { 0, 1, 0, 0 };
        finalisation_journal::move camera;
        camera.from = "TempCamera/capt0000001.jpg";
        camera.to = "Originals/x_01.jpg";
        camera.picture = true;
        camera.source = picture;
        camera.replaced = earlier;
        camera.needs_metadata = true;
        finalisation_journal::move brush;
        brush.from = "TempExtracted/brush.png";
        brush.to = "Extracted/brush.png";
        brush.source = { 3, 4, 5, 6 };
        finalisation_journal::move tiles;
        tiles.from = "TempInterior360Tiles";
        tiles.to = "Interior 360 Tiles";
        tiles.folder = true;
        tiles.source = { 7, 8, 0, 0 };
        camera.uploaded = true;
        journal.moves = { camera, brush, tiles };
        journal.queued = QStringList { QStringLiteral("originals") };
        journal.uploads = QStringLiteral("{0b5c3f0e-8a51-4a4e-9d5c-2f1a6f0c9e11}");
        QVERIFY(journal.save(dir.path()));
        const std::optional<finalisation_journal> read = finalisation_journal::load(dir.path());
        QVERIFY(read);
        QCOMPARE(read->project, journal.project);
        QCOMPARE(read->product_id, journal.product_id);
        QCOMPARE(read->shot_name, journal.shot_name);
        QCOMPARE(read->tags, journal.tags);
        QCOMPARE(int(read->at), int(journal.at));
        QCOMPARE(read->queued, journal.queued);
        QCOMPARE(read->uploads, journal.uploads);
        QCOMPARE(int(read->moves.size()), 3);
        for (std::size_t i = 0; i < journal.moves.size(); ++i) {
            const finalisation_journal::move& written = journal.moves[i];
            const finalisation_journal::move& back = read->moves[i];
            QCOMPARE(back.from, written.from);
            QCOMPARE(back.to, written.to);
            QCOMPARE(back.picture, written.picture);
            QCOMPARE(back.folder, written.folder);
            QCOMPARE(back.needs_metadata, written.needs_metadata);
            QCOMPARE(back.uploaded, written.uploaded);
            QCOMPARE(back.source.to_text(), written.source.to_text());
            QVERIFY(back.source == written.source);
            QVERIFY(back.replaced == written.replaced);
        }
        QVERIFY(!read->moves[1].replaced.valid());
    }

    // A save cut short by a kill leaves its hidden file beside the journal: the next reading
    // removes it, and only it.
    void a_cut_save_leaves_nothing_behind()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        finalisation_journal journal;
        journal.project = QStringLiteral("P");
        QVERIFY(journal.save(dir.path()));
        const QString cut
            = ov::durable_file::temporary_path(finalisation_journal::path_in(dir.path()));
        QVERIFY(write(cut, "{\"project\":"));
        QVERIFY(write(dir.filePath("..finalisation-journal.new-notours"), "kept"));
        QVERIFY(write(dir.filePath("..other.new-0a1b2c3d"), "kept"));
        QVERIFY(finalisation_journal::load(dir.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({ "..finalisation-journal.new-notours", "..other.new-0a1b2c3d",
                ".finalisation-journal" }));
    }

    // A file's identity tells the very file: a later file of the same name is another one.
    void identities_tell_files_apart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("IMG_0001.JPG");
        QVERIFY(write(path, "first shot"));
        const file_identity first = file_operations::identify(path);
        QVERIFY(first.valid());
        QVERIFY(file_operations::identify(path) == first);
        // Moved within the file system it stays the same file.
        QVERIFY(QFile::rename(path, dir.filePath("moved.jpg")));
        QVERIFY(file_operations::identify(dir.filePath("moved.jpg")) == first);
        QVERIFY(!file_operations::identify(path).valid());
        // The camera writes its next shot under the same name.
        QVERIFY(write(path, "next shot!"));
        QVERIFY(file_operations::identify(path) != first);
        // A folder is not a file, and a file not a folder.
        QVERIFY(!file_operations::identify(dir.path()).valid());
        QVERIFY(file_operations::identify(dir.path(), true).valid());
        QVERIFY(!file_operations::identify(path, true).valid());
    }

    void identity_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("written by the program") << "2049:1234:5:1765000000123456789" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("three parts") << "1:2:3" << false;
        QTest::newRow("a sign") << "1:2:-3:4" << false;
        QTest::newRow("a plus") << "1:+2:3:4" << false;
        QTest::newRow("blanks") << "1: 2:3:4" << false;
        QTest::newRow("leading zero") << "1:02:3:4" << false;
        QTest::newRow("beyond 64 bits") << "1:18446744073709551616:3:4" << false;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("1:\u0662:3:4") << false;
    }

    void identity_texts()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const std::optional<file_identity> identity = file_identity::from_text(text);
        QCOMPARE(bool(identity), read);
        if (identity)
            QCOMPARE(identity->to_text(), text);
    }

    void a_damaged_journal_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray plan
            = R"("project":"p","stage":1,"moves":[{"from":"a","to":"b","source":"1:2:3:4","picture":true}])";
        // Qt's parser takes the last "moves" and leaks the first; either plan could be the
        // one that was meant.
        QTest::newRow("key named twice")
            << QByteArray("{" + plan + R"(,"moves":[{"from":"c","to":"d","picture":true}]})");
        QTest::newRow("key named twice inside a move") << QByteArray(
            R"({"project":"p","stage":1,"moves":[{"from":"a","from":"c","to":"b","source":"1:2:3:4"}]})");
        // Keys Qt takes for one though their texts differ.
        QTest::newRow("byte order mark spelt twice") << json_keys_twice::with_members(
            "{" + plan + "}", json_keys_twice::byte_order_mark_spelt_twice());
        QTest::newRow("NUL at the same place") << json_keys_twice::with_members(
            "{" + plan + "}", json_keys_twice::nul_at_the_same_place());
        QTest::newRow("cut short") << QByteArray("{" + plan.left(30));
        QTest::newRow("unknown stage") << QByteArray(R"({"project":"p","stage":9,"moves":[]})");
        QTest::newRow("move without a source")
            << QByteArray(R"({"project":"p","stage":0,"moves":[{"to":"b"}]})");
        QTest::newRow("not an object") << QByteArray("[]");
        // Written before moves named their files: a camera's later picture of the same name
        // could be taken for the planned one.
        QTest::newRow("move without the identity of its file") << QByteArray(
            R"({"project":"p","stage":0,"moves":[{"from":"a","to":"b","picture":true}]})");
        QTest::newRow("unreadable identity") << QByteArray(
            R"({"project":"p","stage":0,"moves":[{"from":"a","to":"b","source":"1:2:x:4"}]})");
        QTest::newRow("unreadable replaced file") << QByteArray(
            R"({"project":"p","stage":0,"moves":[{"from":"a","to":"b","source":"1:2:3:4","replaces":7}]})");
    }

    // Keys that only look alike are two keys: the plan is read.
    void keys_that_only_look_alike_are_read()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write(finalisation_journal::path_in(dir.path()),
            json_keys_twice::with_members(
                R"({"project":"p","stage":1,"moves":[{"from":"a","to":"b","source":"1:2:3:4","picture":true}]})",
                json_keys_twice::byte_order_mark_before_a_key())));
        const std::optional<finalisation_journal> read = finalisation_journal::load(dir.path());
        QVERIFY(read);
        QCOMPARE(read->project, QStringLiteral("p"));
        QCOMPARE(int(read->moves.size()), 1);
    }

    void a_damaged_journal_is_set_aside()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = finalisation_journal::path_in(dir.path());
        QVERIFY(write(path, bytes));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        finalisation_journal::damage damage;
        QVERIFY(!finalisation_journal::load(dir.path(), &damage));
        QVERIFY(!damage.problem.isEmpty());
        QCOMPARE(damage.aside, path + QStringLiteral(".damaged"));
        QVERIFY(!QFile::exists(path));
        QFile aside(path + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        // Set aside, it is no plan for the next start either.
        QVERIFY(!finalisation_journal::load(dir.path()));
    }

    // A journal that cannot be followed still tells which shot it was finalising, as far as what
    // is left of it says: by its names, or by the product folder its first whole move leads into
    // (the workspace stands as "%w", and "'" as a double quote).
    void a_damaged_journal_tells_its_shot_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("product");
        const QByteArray move = "{'from':'%w/TempCamera/a.jpg','to':'%w/Spring/B-17/Originals/"
                                "Spring-B-17_01.jpg','source':'1:2:3:4'}";
        QTest::newRow("cut after its first move")
            << QByteArray("{'label':'','moves':[" + move + ",{'from':'%w/Temp") << "Spring"
            << "B-17";
        QTest::newRow("cut before its names, a move with escapes")
            << QByteArray("{'moves':[{'to':'%w/Sp\\u0072ing/B-\\'17\\'/Originals/x.jpg'},{'to")
            << "Spring"
            << "B-\"17\"";
        QTest::newRow("a shot without a product id")
            << QByteArray("{'moves':[{'to':'%w/Spring/Originals/x.jpg'}") << "Spring"
            << "";
        // The web spin's folder moves first, and the compact text puts the names after the
        // moves.
        const QByteArray web_spin = "{'folder':true,'from':'%w/TempHtml360','picture':false,"
                                    "'source':'1:2:0:0','to':'%w/Spring/B-17/HTML 360'}";
        QTest::newRow("cut after the web spin's folder and a picture")
            << QByteArray("{'label':'','moves':[" + web_spin + "," + move + ",{'from':'%w/Temp")
            << "Spring"
            << "B-17";
        QTest::newRow("cut after the web spin's folder")
            << QByteArray("{'label':'','moves':[" + web_spin + ",{'from':'%w/Temp") << "Spring"
            << "B-17";
        QTest::newRow("cut after the web spin's folder, a shot without a product id")
            << QByteArray("{'moves':[{'folder':true,'to':'%w/Spring/HTML 360'},{'fr") << "Spring"
            << "";
        QTest::newRow("a picture's move after one outside the workspace")
            << QByteArray("{'moves':[{'to':'/elsewhere/X/Y/Originals/x.jpg'}," + move + ",{'fr")
            << "Spring"
            << "B-17";
        QTest::newRow("names spared by the cut")
            << QByteArray("{'product_id':'V','project':'P','stage':") << "P"
            << "V";
        QTest::newRow("a move outside the workspace")
            << QByteArray("{'moves':[{'to':'/elsewhere/P/V/Originals/x.jpg'}") << ""
            << "";
        QTest::newRow("a move that climbs out")
            << QByteArray("{'moves':[{'to':'%w/../P/V/Originals/x.jpg'}") << ""
            << "";
        QTest::newRow("a value cut short") << QByteArray("{'project':'Spr") << ""
                                           << "";
        QTest::newRow("nothing left") << QByteArray("{") << ""
                                      << "";
    }

    void a_damaged_journal_tells_its_shot()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, project);
        QFETCH(QString, product);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bytes.replace('\'', '"').replace("%w", dir.path().toUtf8());
        QVERIFY(write(finalisation_journal::path_in(dir.path()), bytes));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        finalisation_journal::damage damage;
        QVERIFY(!finalisation_journal::load(dir.path(), &damage));
        QCOMPARE(damage.project, project);
        QCOMPARE(damage.product_id, product);
    }

    // The workspace as it was set when the journal was written and as it is read now, each in
    // any of its forms (a separator at the end, a ".", a doubled separator): the same folder,
    // and the same shot.
    void a_damaged_journal_tells_its_shot_under_any_workspace_form_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        for (const char* written : { "%1", "%1/", "%1/./", "%1//" }) {
            for (const char* read : { "%1", "%1/", "%1/./", "%1//" })
                QTest::addRow("written under \"%s\", read under \"%s\"",
                    qPrintable(QString(written).arg("/ws")), qPrintable(QString(read).arg("/ws")))
                    << QString(written) << QString(read);
        }
    }

    void a_damaged_journal_tells_its_shot_under_any_workspace_form()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The paths a plan held while its workspace was set so: the folder, "/" and the rest.
        const QString at = written.arg(dir.path()) + "/";
        for (const bool folder : { false, true }) {
            const QByteArray bytes = folder ? "{\"moves\":[{\"folder\":true,\"to\":\"" + at.toUtf8()
                    + "Spring/B-17/HTML 360\"},{\"fr"
                                            : "{\"moves\":[{\"to\":\"" + at.toUtf8()
                    + "Spring/B-17/Originals/Spring-B-17_01.jpg\"},{\"fr";
            QVERIFY(write(finalisation_journal::path_in(dir.path()), bytes));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
            finalisation_journal::damage damage;
            QVERIFY(!finalisation_journal::load(read.arg(dir.path()), &damage));
            QCOMPARE(damage.project, QStringLiteral("Spring"));
            QCOMPARE(damage.product_id, QStringLiteral("B-17"));
            QVERIFY(QFile::remove(dir.filePath(".finalisation-journal.damaged")));
        }
    }

    // Why a journal was set aside: in English in the log, in the operator's language for the
    // box that tells of it.
    void the_reason_is_logged_in_english_and_told_in_the_operators_language_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cut short")
            << QByteArray("{\"project\":\"p\",\"stage\":1,\"moves\":[{\"fr") << QString()
            << "sein Text ist beschädigt und kann nicht "
               "gelesen werden";
        QTest::newRow("unknown stage")
            << QByteArray(R"({"project":"p","stage":9,"moves":[]})") << "it names no known stage"
            << "er nennt keinen bekannten Schritt";
        QTest::newRow("move without the identity of its file")
            << QByteArray(R"({"project":"p","stage":0,"moves":[{"from":"a","to":"b"}]})")
            << "it holds a move without the identity of its file"
            << "er enthält eine Verschiebung ohne die Kennung ihrer Datei";
        QTest::newRow("not an object") << QByteArray("[]") << "it does not hold a plan"
                                       << "er enthält keinen Plan";
    }

    void the_reason_is_logged_in_english_and_told_in_the_operators_language()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        QFETCH(QString, shown);
        tessaline_init_resources();
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/translations/de")));
        QCoreApplication::installTranslator(&german);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write(finalisation_journal::path_in(dir.path()), bytes));
        // The parser's own words for a cut text; the program's for the rest.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("cannot be read \\(%1").arg(QRegularExpression::escape(logged))));
        finalisation_journal::damage damage;
        QVERIFY(!finalisation_journal::load(dir.path(), &damage));
        QCoreApplication::removeTranslator(&german);
        if (!logged.isEmpty())
            QCOMPARE(damage.problem, logged);
        QVERIFY(!damage.problem.isEmpty());
        QCOMPARE(damage.shown, shown);
    }
};

QTEST_GUILESS_MAIN(tst_finalisation_journal)
#include "tst_finalisation_journal.moc"
