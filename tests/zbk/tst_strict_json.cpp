// JSON from outside with a key named twice in one object is refused before Qt parses it (Qt 5.15
// leaks the first value of such a key when it is an array or an object); everything else reads
// as Qt reads it.
#include "zbk/json/strict_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

namespace {

// The bytes of a literal, NUL bytes included.
template <int size> QByteArray raw(const char (&text)[size])
{
    return QByteArray(text, size - 1);
}

} // namespace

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
        // A byte order mark inside a key is a character, not a mark to drop.
        QTest::newRow("escaped and raw byte order mark")
            << QByteArray("{\"\\uFEFF\":[0],\"\xEF\xBB\xBF\":[]}") << 14 << QString(QChar(0xFEFF));
        // Qt compares two escape-free keys with strncmp, which stops at a NUL byte.
        QTest::newRow("NUL at the same place")
            << raw("{\"a\0b\":[0],\"a\0c\":[]}") << 11 << QString::fromLatin1("a\0c", 3);
        // An unpaired surrogate reads as U+FFFD against a key without escapes.
        QTest::newRow("unpaired surrogate and U+FFFD")
            << QByteArray("{\"\\uD800\":[0],\"\xEF\xBF\xBD\":[]}") << 14
            << QString(QChar(QChar::ReplacementCharacter));

        QTest::newRow("same key in two objects") << QByteArray("[{\"a\":1},{\"a\":2}]") << -1 << "";
        QTest::newRow("nested objects")
            << QByteArray("{\"x\":{\"a\":1,\"b\":2},\"y\":{\"a\":1}}") << -1 << "";
        QTest::newRow("key text as values")
            << QByteArray("{\"a\":\"a\",\"b\":\"a\",\"c\":[\"a\",\"a\"]}") << -1 << "";
        QTest::newRow("escaped quote differs") << QByteArray("{\"a\\\"\":1,\"a\":2}") << -1 << "";
        QTest::newRow("case differs") << QByteArray("{\"a\":1,\"A\":2}") << -1 << "";
        QTest::newRow("byte order mark before a key's text") << QByteArray("{\"a\":1,\"\xEF\xBB\xBF"
                                                                           "a\":2}")
                                                             << -1 << "";
        QTest::newRow("NUL, lengths differ") << raw("{\"a\0b\":1,\"a\0bc\":2}") << -1 << "";
        QTest::newRow("NUL against an escaped NUL")
            << raw("{\"a\0b\":1,\"a\\u0000c\":2}") << -1 << "";
        QTest::newRow("two unpaired surrogates")
            << QByteArray("{\"\\uD800\":1,\"\\uDC00\":2}") << -1 << "";
        // Qt takes an escaped byte above 0x7F through a signed char: no U+00C3 comes of it.
        QTest::newRow("escaped byte above 0x7F")
            << QByteArray("{\"\\\xC3\":1,\"\\u00C3\":2}") << -1 << "";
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
            // What does not print is shown escaped: a NUL would cut a logged message short.
            QString said = key;
            for (const QChar c : { QChar('\n'), QChar(0), QChar(0xFEFF) })
                said.replace(c, QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0')));
            QCOMPARE(error, QStringLiteral("the key \"%1\" appears twice in one object").arg(said));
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

    // Two keys are one key exactly when Qt's own parser takes them for one: with plain values
    // (which Qt does not leak) its object then has a single member.
    void same_key_as_qt_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("plain") << QByteArray("a") << QByteArray("a") << true;
        QTest::newRow("escape") << QByteArray("a") << QByteArray("\\u0061") << true;
        QTest::newRow("escaped and raw byte order mark")
            << QByteArray("\\uFEFF") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("raw byte order mark and nothing")
            << QByteArray("") << QByteArray("\xEF\xBB\xBF") << false;
        QTest::newRow("byte order mark before a") << QByteArray("a")
                                                  << QByteArray("\xEF\xBB\xBF"
                                                                "a")
                                                  << false;
        QTest::newRow("NUL at the same place") << raw("a\0b") << raw("a\0c") << true;
        QTest::newRow("NUL at the start") << raw("\0x") << raw("\0y") << true;
        QTest::newRow("NUL, lengths differ") << raw("a\0b") << raw("a\0bc") << false;
        QTest::newRow("NUL at another place") << raw("ab\0") << raw("a\0b") << false;
        QTest::newRow("NUL against an escaped NUL")
            << raw("a\0b") << QByteArray("a\\u0000c") << false;
        QTest::newRow("escaped NULs")
            << QByteArray("a\\u0000b") << QByteArray("a\\u0000c") << false;
        QTest::newRow("unpaired surrogate and U+FFFD")
            << QByteArray("\\uD800") << QByteArray("\xEF\xBF\xBD") << true;
        QTest::newRow("two unpaired surrogates")
            << QByteArray("\\uD800") << QByteArray("\\uDC00") << false;
        QTest::newRow("escaped byte above 0x7F")
            << QByteArray("\\\xC3") << QByteArray("\\u00C3") << false;
        QTest::newRow("escaped byte above 0x7F twice")
            << QByteArray("\\\xC3") << QByteArray("\\\xC3") << true;
        QTest::newRow("non-character")
            << QByteArray("\xEF\xBF\xBF") << QByteArray("\\uFFFF") << true;
    }
    void same_key_as_qt()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        const QByteArray text = "{\"" + first + "\":1,\"" + second + "\":2}";
        QJsonParseError qt_error;
        const QJsonDocument qt = QJsonDocument::fromJson(text, &qt_error);
        QCOMPARE(qt_error.error, QJsonParseError::NoError);
        QCOMPARE(qt.object().size(), same ? 1 : 2);
        QCOMPARE(zbk::json::duplicate_key_offset(text) >= 0, same);
        // With containers for values the guard alone keeps Qt from leaking the first one.
        const QByteArray leaky = "{\"" + first + "\":[0],\"" + second + "\":{}}";
        const QJsonDocument guarded = zbk::json::parse(leaky);
        QCOMPARE(guarded.isNull(), same);
        if (!same)
            QCOMPARE(guarded.object().size(), 2);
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
