#pragma once

// Object members that Qt 5.15's JSON parser takes for one key although their texts differ, and
// members that look alike but are two keys. Put into the answers and files a reader takes from
// outside: with arrays for values Qt leaks the first one of a key it sees twice, so a reader must
// refuse the first two kinds (the sanitizer build reports the leak otherwise) and read the third.

#include <QtCore/QByteArray>
#include <QtTest/QTest>

namespace json_keys_twice {

// "\uFEFF" and the raw byte order mark: one key to Qt, two to a decoder that drops the mark.
inline QByteArray byte_order_mark_spelt_twice()
{
    return QByteArray("\"\\uFEFF\":[0,1,2,3],\"\xEF\xBB\xBF\":[]");
}

// Two escape-free keys of one length with a NUL at the same place: Qt compares them with
// strncmp, which stops at the NUL.
inline QByteArray nul_at_the_same_place()
{
    static const char text[] = "\"a\0b\":[0,1,2,3],\"a\0c\":[]";
    return QByteArray(text, int(sizeof text) - 1);
}

// "a" and a byte order mark followed by "a": two keys.
inline QByteArray byte_order_mark_before_a_key()
{
    return QByteArray("\"a\":1,\"\xEF\xBB\xBF"
                      "a\":2");
}

// The document with the members put first into its first object.
inline QByteArray with_members(const QByteArray& document, const QByteArray& members)
{
    QByteArray text = document;
    const int brace = text.indexOf('{');
    if (brace < 0)
        return text;
    const bool empty = text.mid(brace + 1).trimmed().startsWith('}');
    text.insert(brace + 1, empty ? members : members + ',');
    return text;
}

// The three kinds as the rows of a reader test's table: the members, and whether the reader
// reads a document that holds them.
inline void add_member_rows()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("read");
    QTest::newRow("byte order mark spelt twice") << byte_order_mark_spelt_twice() << false;
    QTest::newRow("NUL at the same place") << nul_at_the_same_place() << false;
    QTest::newRow("byte order mark before a key") << byte_order_mark_before_a_key() << true;
}

} // namespace json_keys_twice
