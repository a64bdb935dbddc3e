// JSON from outside with a key named twice in one object is refused before Qt parses it (Qt 5.15
// leaks the first value of such a key when it is an array or an object); everything else reads
// as Qt reads it.
#include "zbk/json/strict_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// What the scan of a document costs is counted here: every allocation through operator new (the
// standard containers) adds to the bytes in use, and the highest count since the last reset is
// kept.
namespace {

std::atomic<long long> bytes_in_use { 0 };
std::atomic<long long> peak_bytes { 0 };

void* counted_allocation(std::size_t size)
{
    // The size goes in front of the block, so that the release can count it back.
    void* block = std::malloc(size + alignof(std::max_align_t));
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const long long now = bytes_in_use += (long long)size;
    long long peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) { }
    return static_cast<char*>(block) + alignof(std::max_align_t);
}

void counted_release(void* pointer)
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - alignof(std::max_align_t);
    bytes_in_use -= (long long)*static_cast<std::size_t*>(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return counted_allocation(size);
}
void* operator new[](std::size_t size)
{
    return counted_allocation(size);
}
void operator delete(void* pointer) noexcept
{
    counted_release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    counted_release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    counted_release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    counted_release(pointer);
}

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
        // Qt merges an object's keys only when the object is complete: cut short, Qt refuses
        // it with its own error and keeps nothing.
        QTest::newRow("cut short after the second key")
            << QByteArray("{\"a\":[1],\"a\":2") << -1 << "";
        QTest::newRow("closed by the wrong bracket")
            << QByteArray("{\"a\":[1],\"a\":{}]") << -1 << "";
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
            QCOMPARE(zbk::json::duplicate_key_offset(text), offset);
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

    // A refused key shows every character that would not print, or would break the log line,
    // as an escape: a right-to-left override would show the rest of the line reversed.
    void refusal_escapes_what_does_not_print_data()
    {
        QTest::addColumn<QByteArray>("spelt"); // the character inside the key, as JSON
        QTest::addColumn<QString>("shown");
        QTest::newRow("C1 control") << QByteArray("\\u0085") << "\\u0085";
        QTest::newRow("zero-width space") << QByteArray("\xE2\x80\x8B") << "\\u200b";
        QTest::newRow("left-to-right mark") << QByteArray("\\u200E") << "\\u200e";
        QTest::newRow("right-to-left override") << QByteArray("\xE2\x80\xAE") << "\\u202e";
        QTest::newRow("left-to-right isolate") << QByteArray("\\u2066") << "\\u2066";
        QTest::newRow("soft hyphen") << QByteArray("\\u00AD") << "\\u00ad";
        QTest::newRow("private use") << QByteArray("\xEE\x80\x80") << "\\ue000";
        QTest::newRow("non-character") << QByteArray("\\uFFFF") << "\\uffff";
        QTest::newRow("line separator") << QByteArray("\xE2\x80\xA8") << "\\u2028";
        QTest::newRow("paragraph separator") << QByteArray("\\u2029") << "\\u2029";
        QTest::newRow("tag character beyond U+FFFF")
            << QByteArray("\xF3\xA0\x80\x81") << "\\udb40\\udc01";
        QTest::newRow("private use beyond U+FFFF")
            << QByteArray("\\uDB80\\uDC00") << "\\udb80\\udc00";
        QTest::newRow("DEL") << QByteArray("\x7F") << "\\u007f";
        QTest::newRow("unpaired surrogate") << QByteArray("\\uDC00") << "\\udc00";
        // What prints stays as it is.
        QTest::newRow("space") << QByteArray(" ") << " ";
        QTest::newRow("no-break space") << QByteArray("\\u00A0") << QString(QChar(0xA0));
        QTest::newRow("accent") << QByteArray("\xC3\xA9") << QString(QChar(0xE9));
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80")
                               << QString::fromUtf8("\xF0\x9F\x98\x80");
    }
    void refusal_escapes_what_does_not_print()
    {
        QFETCH(QByteArray, spelt);
        QFETCH(QString, shown);
        const QByteArray key = "k" + spelt + "k";
        const QByteArray text = "{\"" + key + "\":[0],\"" + key + "\":{}}";
        QString error;
        QVERIFY(zbk::json::parse(text, &error).isNull());
        QCOMPARE(error, QStringLiteral("the key \"k%1k\" appears twice in one object").arg(shown));
    }

    // Qt sorts a complete object's members and merges only neighbours that compare equal; its
    // comparison is not transitive between keys with and without escapes, so of three keys two
    // can be equal and still stay apart. The guard refuses exactly what Qt merges.
    void three_keys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset"); // of the key the refusal names, -1 when Qt keeps all
        QTest::addColumn<int>("members"); // Qt's members with plain values
        // Raw "a<NUL>b" and "a<NUL>d" are equal to strncmp; "a\u0000c" sorts between them.
        QTest::newRow("NUL keys kept apart by an escaped one")
            << raw("{\"a\0b\":[0],\"a\0d\":{},\"a\\u0000c\":[]}") << -1 << 3;
        QTest::newRow("escaped one in the middle")
            << raw("{\"a\0d\":[0],\"a\\u0000c\":{},\"a\0b\":[]}") << -1 << 3;
        QTest::newRow("escaped one first")
            << raw("{\"a\\u0000c\":[0],\"a\0b\":{},\"a\0d\":[]}") << -1 << 3;
        // Here the escaped key equals one raw key and that one the other: all three meet.
        QTest::newRow("all three one key")
            << raw("{\"a\0b\":[0],\"a\\u0000c\":{},\"a\0c\":[]}") << 25 << 1;
        QTest::newRow("escaped key and its raw twin")
            << raw("{\"a\\u0000c\":[0],\"a\0c\":{},\"a\0d\":[]}") << 16 << 2;
        QTest::newRow("three keys kept apart in a nested object")
            << raw("[1,{\"x\":{\"a\0b\":[0],\"a\0d\":{},\"a\\u0000c\":[]}}]") << -1 << 3;
    }
    void three_keys()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QFETCH(int, members);
        // Qt's own reading with plain values, which it does not leak.
        QByteArray plain = text;
        plain.replace("[0]", "0").replace("{}", "0").replace("[]", "0");
        const QJsonDocument qt_plain = QJsonDocument::fromJson(plain);
        const QJsonObject object = qt_plain.isArray()
            ? qt_plain.array().at(1).toObject().value("x").toObject()
            : qt_plain.object();
        QCOMPARE(object.size(), members);
        QCOMPARE(offset >= 0, members < 3);

        QCOMPARE(zbk::json::duplicate_key_offset(text), offset);
        QString error;
        const QJsonDocument guarded = zbk::json::parse(text, &error);
        QCOMPARE(guarded.isNull(), offset >= 0);
        if (offset < 0) {
            QVERIFY(error.isEmpty());
            QCOMPARE(guarded, QJsonDocument::fromJson(text));
        }
    }

    // Qt refuses a document nested deeper than 1024 levels as soon as it gets there; the guard
    // follows no further, so a reply of nothing but brackets costs it no more than Qt.
    void nested_deeper_than_qt_reads_data()
    {
        QTest::addColumn<int>("depth"); // of the values of the object inside the brackets
        QTest::addColumn<bool>("read"); // by Qt
        QTest::newRow("as deep as Qt reads") << 1024 << true;
        QTest::newRow("one level deeper") << 1025 << false;
    }
    void nested_deeper_than_qt_reads()
    {
        QFETCH(int, depth);
        QFETCH(bool, read);
        const QByteArray object = "{\"a\":[],\"a\":{}}";
        const QByteArray text = QByteArray(depth - 2, '[') + object + QByteArray(depth - 2, ']');
        QCOMPARE(zbk::json::duplicate_key_offset(text), read ? depth - 2 + 8 : -1);
        QString error;
        QVERIFY(zbk::json::parse(text, &error).isNull());
        if (!read) {
            QJsonParseError qt_error;
            QJsonDocument::fromJson(text, &qt_error);
            QCOMPARE(qt_error.error, QJsonParseError::DeepNesting);
            QCOMPARE(error, qt_error.errorString());
        }
    }
    void deep_brackets_cost_bounded_memory()
    {
        // A reply of 4 MB of '[' (a camera reply read whole could be one): Qt stops after
        // 1 KB, and so does the guard.
        const QByteArray text(4 * 1024 * 1024, '[');
        peak_bytes = bytes_in_use.load();
        const long long before = bytes_in_use.load();
        QCOMPARE(zbk::json::duplicate_key_offset(text), -1);
        QVERIFY2(peak_bytes.load() - before < 256 * 1024,
            qPrintable(QStringLiteral("the scan held %1 bytes").arg(peak_bytes.load() - before)));
        QString error;
        QVERIFY(zbk::json::parse(text, &error).isNull());
        QJsonParseError qt_error;
        QJsonDocument::fromJson(text, &qt_error);
        QCOMPARE(error, qt_error.errorString());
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
