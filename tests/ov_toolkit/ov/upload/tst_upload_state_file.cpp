/*
 * Checks how upload state files are named, written and read back. Most tests are data-driven: a
 * "_data" slot fills a table, and the slot of the same name runs once per row, fetching columns by
 * name and type. Tests that touch the disk make their own temporary folder, so they share no state
 * and can run in any order. The hash vectors come first because the expected file names further
 * down are built from the same hashes.
 */
#include "ov/upload/upload_state_file.h"
#include "support/json_keys_twice.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ov::upload_state_file;
using read_result = upload_state_file::read_result;

// QtTest keeps table cells as QVariant, so the enum has to be a known metatype before addColumn
// and QFETCH can use it. The macro must stand at global scope, ahead of the class.
Q_DECLARE_METATYPE(read_result)

class tst_upload_state_file : public QObject {
    Q_OBJECT

private slots:
    // The test vectors published with the FNV algorithm (32-bit FNV-1a).
    void fnv1a_published_vectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<quint32>("hash");
        // With no bytes to mix in, the result is the FNV offset basis itself.
        QTest::newRow("empty") << QByteArray() << 0x811c9dc5u;
        QTest::newRow("a") << QByteArray("a") << 0xe40c292cu;
        QTest::newRow("b") << QByteArray("b") << 0xe70c2de5u;
        QTest::newRow("c") << QByteArray("c") << 0xe60c2c52u;
        QTest::newRow("fo") << QByteArray("fo") << 0x6222e842u;
        QTest::newRow("foo") << QByteArray("foo") << 0xa9f37ed7u;
        QTest::newRow("foob") << QByteArray("foob") << 0x3f5076efu;
        QTest::newRow("foobar") << QByteArray("foobar") << 0xbf9cf968u;
    }
    void fnv1a_published_vectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(quint32, hash);
        QCOMPARE(upload_state_file::fnv1a32(input), hash);
    }

    void file_names_data()
    {
        QTest::addColumn<qulonglong>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // Index 7 is padded to "007", and the hash part is the vector for "foobar" from the table
        // above, 0xbf9cf968, in lower-case hex.
        QTest::newRow("padded to three") << 7ull << "foobar"
                                         << "007-bf9cf968.item";
        QTest::newRow("two digits") << 12ull << "a"
                                    << "012-e40c292c.item";
        QTest::newRow("three digits") << 123ull << "a"
                                      << "123-e40c292c.item";
        // Three digits are a minimum width, not a limit: 1234 keeps all four, so names stop
        // sorting by index as plain text from 1000 on.
        QTest::newRow("four digits") << 1234ull << "a"
                                     << "1234-e40c292c.item";
        // The hash is written without leading zeros.
        QTest::newRow("short hash") << 1ull << "pkg-8"
                                    << "001-32cf644.item";
        // The hash is over the id's UTF-8 bytes.
        QTest::newRow("utf-8") << 2ull << QString::fromUtf8("Ünïcode-ABC123-3-EXTERIOR")
                               << "002-f93c53.item";
    }
    void file_names()
    {
        QFETCH(qulonglong, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(upload_state_file::file_name(index, id), name);
        // The name must lead back to the index. index_of is signed because -1 marks a foreign
        // name, hence the cast.
        QCOMPARE(upload_state_file::index_of(name), qint64(index));
    }

    void index_of_foreign_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("index");
        QTest::newRow("no dash") << "abc.item" << qint64(-1);
        QTest::newRow("empty index") << "-abc.item" << qint64(-1);
        QTest::newRow("letters") << "12a-ff.item" << qint64(-1);
        // The suffix must end the name, so a leftover such as "001-ff.item.tmp" is not counted as
        // a state file.
        QTest::newRow("other suffix") << "001-ff.item.tmp" << qint64(-1);
        // These 22 digits exceed the largest qint64, which has 19. The number must be refused, not
        // wrapped into some other index.
        QTest::newRow("overlong number") << "1234567890123456789012-ff.item" << qint64(-1);
        // Zero is a valid index, so callers have to compare with -1 rather than test for zero.
        QTest::newRow("zero") << "000-ff.item" << qint64(0);
        QTest::newRow("no padding") << "5-ff.item" << qint64(5);
    }
    void index_of_foreign_names()
    {
        QFETCH(QString, name);
        QFETCH(qint64, index);
        QCOMPARE(upload_state_file::index_of(name), index);
    }

    void write_then_read()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("001-x.item");
        QJsonObject object { { "id", "x" }, { "state", 4 },
            { "local_files", QJsonArray { "/a/b c.jpg", QString::fromUtf8("/ä/ß.jpg") } } };
        // The first write creates the file; the second, with another state, has to replace one
        // that exists.
        QVERIFY(upload_state_file::write(path, object));
        // Replacing it leaves no temporary file beside it.
        object.insert("state", 1);
        QVERIFY(upload_state_file::write(path, object));
        // Hidden files are listed too, so a leftover whose name begins with a dot would also fail
        // the comparison.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "001-x.item" });

        QJsonObject read;
        QCOMPARE(upload_state_file::read(path, read), read_result::ok);
        QCOMPARE(read, object);
        // Written indented, as people read these files.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A line break, four spaces and a quote occur only when members stand on lines of their
        // own; compact JSON would have no line break.
        QVERIFY(file.readAll().contains("\n    \""));
    }

    void write_into_missing_folder_fails_with_a_reason()
    {
        QTemporaryDir dir;
        QString error;
        // The folder "gone" is never made, so this also holds write() to not creating parent
        // folders.
        QVERIFY(
            !upload_state_file::write(dir.filePath("gone/001-x.item"), { { "id", "x" } }, &error));
        QVERIFY(!error.isEmpty());
    }

    void read_results_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<read_result>("result");
        QTest::newRow("object") << QByteArray("{\"id\": \"x\"}") << read_result::ok;
        QTest::newRow("empty object") << QByteArray("{}") << read_result::ok;
        // An empty file exists, so it counts as damaged and not as missing.
        QTest::newRow("empty file") << QByteArray() << read_result::damaged;
        QTest::newRow("cut short") << QByteArray("{\"id\": \"x\"") << read_result::damaged;
        // Well-formed JSON is not enough: the outermost value must be an object, which also rules
        // out the "null" row.
        QTest::newRow("array") << QByteArray("[1, 2]") << read_result::damaged;
        QTest::newRow("null") << QByteArray("null") << read_result::damaged;
        // The length is given because the third byte is NUL; without it the array would end after
        // two bytes.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << read_result::damaged;
        QTest::newRow("trailing garbage") << QByteArray("{} x") << read_result::damaged;
        // No state file names a key twice; Qt would leak the first list.
        QTest::newRow("key named twice")
            << QByteArray("{\"local_files\": [\"a\"], \"local_files\": []}")
            << read_result::damaged;
        // Keys Qt takes for one though their texts differ, and keys that only look alike.
        const QByteArray usable = "{\"id\": \"x\"}";
        QTest::newRow("byte order mark spelt twice")
            << json_keys_twice::with_members(usable, json_keys_twice::byte_order_mark_spelt_twice())
            << read_result::damaged;
        QTest::newRow("NUL at the same place")
            << json_keys_twice::with_members(usable, json_keys_twice::nul_at_the_same_place())
            << read_result::damaged;
        QTest::newRow("byte order mark before a key") << json_keys_twice::with_members(
            usable, json_keys_twice::byte_order_mark_before_a_key())
                                                      << read_result::ok;
    }
    void read_results()
    {
        QFETCH(QByteArray, content);
        QFETCH(read_result, result);
        QTemporaryDir dir;
        const QString path = dir.filePath("001-x.item");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // QFile buffers what it writes. Closing puts the bytes into the file before read() opens
        // it by path.
        file.close();
        QJsonObject object;
        QString error;
        QCOMPARE(upload_state_file::read(path, object, &error), result);
        // The message goes with the result: empty on ok, filled on damaged.
        QCOMPARE(error.isEmpty(), result == read_result::ok);
    }

    void read_missing_and_unreadable()
    {
        QTemporaryDir dir;
        QJsonObject object;
        // A missing file is told apart from one that is there but cannot be read. A folder under
        // the file's name gives the second case without depending on permissions, which would not
        // stop a test run as root.
        QCOMPARE(upload_state_file::read(dir.filePath("none.item"), object), read_result::missing);
        QVERIFY(QDir(dir.path()).mkdir("folder.item"));
        QCOMPARE(
            upload_state_file::read(dir.filePath("folder.item"), object), read_result::unreadable);
    }
};

QTEST_GUILESS_MAIN(tst_upload_state_file)
#include "tst_upload_state_file.moc"
