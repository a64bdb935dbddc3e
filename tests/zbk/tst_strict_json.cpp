// JSON from outside with a key named twice in one object is refused before Qt parses it (Qt 5.15
// leaks the first value of such a key when it is an array or an object); everything else reads
// as Qt reads it.
#include "zbk/json/strict_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

class tst_strict_json : public QObject {
    Q_OBJECT

private slots:
    void duplicate_keys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset"); // of the second occurrence, -1 for none
        QTest::addColumn<QString>("key");

        QTest::newRow("twice") << QByteArray("{\"a\":1,\"a\":2}") << 7 << "a";
        QTest::newRow("array first") << QByteArray("{\"a\":[1],\"a\":2}") << 9 << "a";
        QTest::newRow("escape spells the same key")
            << QByteArray("{\"a\":{\"x\":1},\"\\u0061\":2}") << 13 << "a";
        QTest::newRow("surrogate pair and raw UTF-8")
            << QByteArray("{\"\xF0\x9F\x98\x80\":1,\"\\ud83d\\ude00\":2}") << 10
            << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("control escapes")
            << QByteArray("{\"a\\nb\":1,\"a\\u000ab\":2}") << 10 << "a\nb";
        QTest::newRow("empty key") << QByteArray("{\"\":1,\"\":2}") << 6 << "";
        QTest::newRow("deep inside arrays")
            << QByteArray("[{\"a\":1,\"b\":[{\"c\":1,\"c\":[2]}]}]") << 20 << "c";
        QTest::newRow("outer after inner")
            << QByteArray("{\"a\":1,\"b\":{\"a\":2},\"a\":3}") << 19 << "a";
        QTest::newRow("after a byte order mark")
            << QByteArray("\xEF\xBB\xBF{\"k\":[],\"k\":{}}") << 11 << "k";
        QTest::newRow("cut short after the second key")
            << QByteArray("{\"a\":[1],\"a\":2") << 9 << "a";
        QTest::newRow("escaped quote in the key")
            << QByteArray("{\"a\\\"\":1,\"a\\\"\":2}") << 9 << "a\"";
        QTest::newRow("whitespace everywhere")
            << QByteArray(" {\n\t\"a\" : [ ] ,\r\n \"a\" : 1 } ") << 18 << "a";

        QTest::newRow("same key in two objects") << QByteArray("[{\"a\":1},{\"a\":2}]") << -1 << "";
        QTest::newRow("nested objects")
            << QByteArray("{\"x\":{\"a\":1,\"b\":2},\"y\":{\"a\":1}}") << -1 << "";
        QTest::newRow("key text as values")
            << QByteArray("{\"a\":\"a\",\"b\":\"a\",\"c\":[\"a\",\"a\"]}") << -1 << "";
        QTest::newRow("escaped quote differs") << QByteArray("{\"a\\\"\":1,\"a\":2}") << -1 << "";
        QTest::newRow("case differs") << QByteArray("{\"a\":1,\"A\":2}") << -1 << "";
        QTest::newRow("only the first value")
            << QByteArray("{\"a\":1} {\"a\":1,\"a\":1}") << -1 << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << -1 << "";
        QTest::newRow("empty") << QByteArray() << -1 << "";
        QTest::newRow("stray closing brackets") << QByteArray("]}]}") << -1 << "";
        QTest::newRow("numbers and literals")
            << QByteArray("{\"a\":-1.5e3,\"b\":true,\"c\":null,\"d\":false}") << -1 << "";
    }
    void duplicate_keys()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QFETCH(QString, key);
        QString found;
        QCOMPARE(zbk::json::duplicate_key_offset(text, &found), offset);
        QCOMPARE(found, key);

        QString error;
        int at = -1;
        const QJsonDocument document = zbk::json::parse(text, &error, &at);
        if (offset >= 0) {
            QVERIFY(document.isNull());
            QCOMPARE(at, offset);
            QCOMPARE(error, QStringLiteral("the key \"%1\" appears twice in one object").arg(key));
        } else {
            // Everything else is Qt's own reading.
            QJsonParseError qt_error;
            const QJsonDocument qt = QJsonDocument::fromJson(text, &qt_error);
            QCOMPARE(document, qt);
            QCOMPARE(error.isEmpty(), qt_error.error == QJsonParseError::NoError);
            if (!error.isEmpty()) {
                QCOMPARE(error, qt_error.errorString());
                QCOMPARE(at, qt_error.offset);
            }
        }
    }

    // A document that repeats keys a great deal is refused quickly and whole.
    void many_keys()
    {
        QByteArray text = "{";
        for (int i = 0; i < 20000; ++i)
            text += "\"k" + QByteArray::number(i) + "\":[" + QByteArray::number(i) + "],";
        QByteArray unique = text;
        unique.chop(1);
        unique += "}";
        const QJsonDocument document = zbk::json::parse(unique);
        QCOMPARE(document.object().size(), 20000);
        text += "\"k19999\":0}";
        QVERIFY(zbk::json::parse(text).isNull());
    }
};

QTEST_APPLESS_MAIN(tst_strict_json)
#include "tst_strict_json.moc"
