#include "config/preset_body_check.h"

#include <QtCore/QMetaType>

namespace {

constexpr quint32 null_length = 0xFFFFFFFFu;

// The fewest bytes one element can take: a map entry is an empty key (4) and a variant of no
// value (type 4, null flag 1); a variant alone is 5; a text or a map is at least its count (4).
constexpr qint64 min_map_entry = 9;
constexpr qint64 min_variant = 5;
constexpr qint64 min_counted = 4;

class walker {
public:
    explicit walker(const QByteArray& bytes)
        : data_(bytes)
    {
    }

    QString fault;

    // A map as QMap<QString, QVariant> is streamed: a count, then key and value per entry.
    bool map(int depth)
    {
        if (depth > preset_body_check::max_depth)
            return fail(QStringLiteral("maps or lists nested deeper than %1 levels")
                            .arg(preset_body_check::max_depth));
        quint32 count = 0;
        if (!counted(count, min_map_entry))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!string() || !variant(depth))
                return false;
        }
        return true;
    }

    // A list of maps, as the light scenes are streamed.
    bool map_list()
    {
        quint32 count = 0;
        if (!counted(count, min_counted))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!map(1))
                return false;
        }
        return true;
    }

private:
    // A variant inside a container of level `depth`: type id, null flag, then the value.
    bool variant(int depth)
    {
        quint32 type = 0;
        if (!u32(type) || !skip(1)) // the null flag
            return false;
        switch (type) {
        case QMetaType::UnknownType: // a value never set: nothing follows
            return true;
        case QMetaType::Bool:
            return skip(1);
        case QMetaType::Int:
        case QMetaType::UInt:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float: // written in double precision
            return skip(8);
        case QMetaType::QString:
            return string();
        case QMetaType::QByteArray:
            return byte_array();
        case QMetaType::QStringList: {
            quint32 count = 0;
            if (!counted(count, min_counted))
                return false;
            for (quint32 i = 0; i < count; ++i) {
                if (!string())
                    return false;
            }
            return true;
        }
        case QMetaType::QVariantList: {
            if (depth + 1 > preset_body_check::max_depth)
                return fail(QStringLiteral("maps or lists nested deeper than %1 levels")
                                .arg(preset_body_check::max_depth));
            quint32 count = 0;
            if (!counted(count, min_variant))
                return false;
            for (quint32 i = 0; i < count; ++i) {
                if (!variant(depth + 1))
                    return false;
            }
            return true;
        }
        case QMetaType::QVariantMap:
            return map(depth + 1);
        default:
            return fail(QStringLiteral("a value of type %1, which no setting holds").arg(type));
        }
    }

    bool string()
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        if (length == null_length)
            return true;
        if (length % 2 != 0)
            return fail(QStringLiteral("a text of an odd byte length %1").arg(length));
        return skip(length);
    }

    bool byte_array()
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        return length == null_length || skip(length);
    }

    // A count whose elements, at `min_size` bytes each, fit into the bytes left.
    bool counted(quint32& count, qint64 min_size)
    {
        if (!u32(count))
            return false;
        const qint64 left = data_.size() - pos_;
        if (qint64(count) > left / min_size)
            return fail(QStringLiteral("a count of %1 that the %2 bytes left cannot hold")
                            .arg(count)
                            .arg(left));
        return true;
    }

    bool u32(quint32& value)
    {
        if (data_.size() - pos_ < 4)
            return truncated();
        const auto* p = reinterpret_cast<const uchar*>(data_.constData() + pos_);
        value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        pos_ += 4;
        return true;
    }

    bool skip(qint64 count)
    {
        if (data_.size() - pos_ < count)
            return truncated();
        pos_ += count;
        return true;
    }

    bool truncated() { return fail(QStringLiteral("the data ends too early")); }

    bool fail(const QString& text)
    {
        if (fault.isEmpty())
            fault = text;
        return false;
    }

    const QByteArray& data_;
    qint64 pos_ = 0;
};

} // namespace

preset_body_check::result preset_body_check::check(const QByteArray& body, quint8 version)
{
    walker walk(body);
    result r;
    r.ok = walk.map(1) && walk.map_list() && walk.map(1) && (version < 2 || walk.map(1));
    if (!r.ok)
        r.fault = walk.fault;
    return r;
}
