/*
 * Turns preset bytes into Qt values and back without using QDataStream. The reader moves one
 * cursor through its data, and the first read that fails clears ok; fixed-size reads after that
 * yield zero, so a caller can decode a whole file and check ok and at_end() once at the end.
 * Strings, lists and maps are built from the integer reads, and variant() and map() call each
 * other for nested values. The writer appends to a growing buffer in call order and covers fewer
 * types than the reader. The header has no counterpart in the reader, so its fields are read one
 * by one with u32, u16 and u8.
 */
#pragma once

// A decoder and an encoder of the preset file written from its byte layout alone (big-endian
// integers, UTF-16 texts with a byte length, variants as type id + null flag + value), so that
// the program's stream code is checked against the format and not against itself.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstring>

namespace preset_bytes {

// The numbers equal Qt's QMetaType ids, for example 1 for bool, 10 for QString and 38 for float.
// They are literals because they are part of the file layout.
enum type_id : quint32 {
    t_bool = 1,
    t_int = 2,
    t_uint = 3,
    t_longlong = 4,
    t_ulonglong = 5,
    t_double = 6,
    t_map = 8,
    t_list = 9,
    t_string = 10,
    t_stringlist = 11,
    t_bytearray = 12,
    t_float = 38,
};

class reader {
public:
    explicit reader(QByteArray bytes)
        : data(std::move(bytes))
    {
    }

    QByteArray data;
    int pos = 0;
    // Once false it stays false; no method sets it back.
    bool ok = true;
    // Kept apart because QVariantMap sorts its keys and drops duplicates, which hides the order in
    // the file. A nested map's keys follow the key that holds it.
    QStringList map_key_order; // keys of every map, in the order met

    // Looks only at the cursor, so a decode is complete when this and ok are both true.
    bool at_end() const { return pos == data.size(); }

    quint64 unsigned_int(int bytes)
    {
        // A read that does not fit leaves the cursor where it is: with 3 bytes left, u32() clears
        // ok and returns 0 without consuming them.
        if (!ok || pos + bytes > data.size()) {
            ok = false;
            return 0;
        }
        quint64 value = 0;
        // The highest byte comes first: 01 02 gives 1 << 8 | 2 = 258. Without the cast to unsigned
        // char, a byte such as FF could be sign-extended and fill the higher bits.
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | static_cast<unsigned char>(data[pos++]);
        return value;
    }
    quint8 u8() { return quint8(unsigned_int(1)); }
    quint16 u16() { return quint16(unsigned_int(2)); }
    quint32 u32() { return quint32(unsigned_int(4)); }

    double f64()
    {
        const quint64 bits = unsigned_int(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    QString string()
    {
        const quint32 length = u32();
        // A length of all one bits marks a null string, so no characters follow it.
        if (!ok || length == 0xFFFFFFFFu)
            return QString();
        // The length counts bytes and each character takes two, so an odd length cannot be valid.
        if (length % 2 != 0 || pos + int(length) > data.size()) {
            ok = false;
            return QString();
        }
        QString text;
        for (quint32 i = 0; i < length / 2; ++i)
            text.append(QChar(u16()));
        return text;
    }

    QVariant variant()
    {
        const quint32 type = u32();
        // The flag's value is ignored, but its byte must be consumed or the value after it would
        // be read one byte off.
        u8(); // null flag
        switch (type) {
        case t_bool:
            return QVariant(u8() != 0);
        case t_int:
            return QVariant(qint32(u32()));
        case t_uint:
            return QVariant(u32());
        case t_longlong:
            return QVariant(qint64(unsigned_int(8)));
        case t_ulonglong:
            return QVariant(quint64(unsigned_int(8)));
        case t_double:
            return QVariant(f64());
        case t_float:
            // Streams in double precision write a float as 64 bits.
            return QVariant(float(f64()));
        case t_string:
            return QVariant(string());
        case t_map:
            return QVariant(map());
        case t_list: {
            QVariantList list;
            const quint32 count = u32();
            // Testing ok on each turn ends the loop at the first entry that cannot be read, so a
            // count far larger than the data does not run to its end.
            for (quint32 i = 0; ok && i < count; ++i)
                list << variant();
            return list;
        }
        case t_stringlist: {
            QStringList list;
            const quint32 count = u32();
            for (quint32 i = 0; ok && i < count; ++i)
                list << string();
            return list;
        }
        case t_bytearray: {
            const quint32 length = u32();
            if (length == 0xFFFFFFFFu)
                return QByteArray();
            if (pos + int(length) > data.size()) {
                ok = false;
                return QVariant();
            }
            const QByteArray bytes = data.mid(pos, int(length));
            // mid() copies without moving the cursor, so it is advanced by hand.
            pos += int(length);
            return bytes;
        }
        }
        // The size of an unknown type's value is not known, so it cannot be skipped and the decode
        // ends as failed.
        ok = false;
        return QVariant();
    }

    QVariantMap map()
    {
        QVariantMap result;
        const quint32 count = u32();
        for (quint32 i = 0; ok && i < count; ++i) {
            // The key is read in its own statement because the evaluation order of insert()'s
            // arguments is not fixed, and the key precedes the value in the file. If a key
            // repeats, the later value stays in the map while map_key_order lists both.
            const QString key = string();
            map_key_order << key;
            result.insert(key, variant());
        }
        return result;
    }
};

class writer {
public:
    QByteArray data;

    void unsigned_int(quint64 value, int bytes)
    {
        // Highest byte first: 258 in two bytes is shifted by 8 and then by 0, giving 01 02.
        for (int i = bytes - 1; i >= 0; --i)
            data.append(char((value >> (8 * i)) & 0xFF));
    }
    void u8(quint8 v) { unsigned_int(v, 1); }
    void u16(quint16 v) { unsigned_int(v, 2); }
    void u32(quint32 v) { unsigned_int(v, 4); }

    void string(const QString& text)
    {
        // The length is in bytes: "ab" is written as 4, then 00 61 00 62. A null string is written
        // with length 0, not with the null marker the reader knows.
        u32(quint32(text.size() * 2));
        for (QChar c : text)
            u16(c.unicode());
    }

    void variant(const QVariant& value)
    {
        switch (value.userType()) {
        case QMetaType::Bool:
            // The comma operator evaluates from left to right, which fixes the order on disk: type
            // id, null flag, value.
            u32(t_bool), u8(0), u8(value.toBool() ? 1 : 0);
            return;
        case QMetaType::Int:
            u32(t_int), u8(0), u32(quint32(value.toInt()));
            return;
        case QMetaType::UInt:
            u32(t_uint), u8(0), u32(value.toUInt());
            return;
        case QMetaType::Double: {
            u32(t_double), u8(0);
            const double d = value.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            unsigned_int(bits, 8);
            return;
        }
        case QMetaType::QString:
            u32(t_string), u8(0), string(value.toString());
            return;
        case QMetaType::QVariantMap:
            u32(t_map), u8(0), map(value.toMap());
            return;
        }
        // Lists, floats and other types without a case end the process here, so a test cannot go
        // on with an incomplete file.
        qFatal("preset_bytes::writer: no encoding for type %d", value.userType());
    }

    // Smallest key first: the opposite of what Qt writes, which readers must accept too.
    void map(const QVariantMap& values)
    {
        u32(quint32(values.size()));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            string(it.key());
            variant(it.value());
        }
    }

    // Seven bytes in all: four, two and one. The type id of a 'Y' profile, 89, is written as 00
    // 59.
    void header(quint32 magic, quint16 type_id, quint8 version)
    {
        u32(magic);
        u16(type_id);
        u8(version);
    }
};

} // namespace preset_bytes
