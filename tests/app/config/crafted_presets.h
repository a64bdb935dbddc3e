#pragma once

// Preset files made to end a reader that trusts what it finds, built byte by byte from the
// layout (see preset_bytes.h): a value of a type that cannot be stored again, counts far beyond
// the bytes that follow, and maps or lists nested until the stack runs out. Each has a good
// header of the given profile type, so only the body can refuse it.

#include "preset_bytes.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace crafted_presets {

constexpr quint32 magic = 0x53455052u;
constexpr quint32 t_datetime = 16;

inline preset_bytes::writer header(char type_id)
{
    preset_bytes::writer w;
    w.header(magic, quint16(quint8(type_id)), 2);
    return w;
}

// The three empty parts that follow the settings map.
inline void empty_tail(preset_bytes::writer& w)
{
    w.u32(0); // light scenes
    w.u32(0); // turntable map
    w.u32(0); // upload map
}

// A date-time in a time zone that does not exist: Qt reads it, and storing or writing it again
// ends the process.
inline QByteArray foreign_time_zone(char type_id)
{
    preset_bytes::writer w = header(type_id);
    w.u32(1);
    w.string(QStringLiteral("exif_copyright"));
    w.u32(t_datetime);
    w.u8(0);
    w.unsigned_int(2458000, 8); // julian day
    w.u32(1000); // milliseconds of the day
    w.u8(3); // Qt::TimeZone
    w.string(QStringLiteral("No/Such_Zone"));
    empty_tail(w);
    return w.data;
}

// Two billion light scenes announced, none there: the reader would reserve room for them all.
inline QByteArray scene_count_beyond_data(char type_id)
{
    preset_bytes::writer w = header(type_id);
    w.u32(0); // settings
    w.u32(0x7FFFFFFFu);
    w.u32(0);
    w.u32(0);
    return w.data;
}

// A list value inside the settings that announces a billion entries.
inline QByteArray list_count_beyond_data(char type_id, quint32 list_type = preset_bytes::t_list)
{
    preset_bytes::writer w = header(type_id);
    w.u32(1);
    w.string(QStringLiteral("workspace_dir"));
    w.u32(list_type);
    w.u8(0);
    w.u32(0x40000000u);
    w.u32(preset_bytes::t_bool);
    w.u8(0);
    w.u8(1);
    empty_tail(w);
    return w.data;
}

// Maps (or lists) nested `levels` deep inside the settings map.
inline QByteArray nested(char type_id, int levels, quint32 container = preset_bytes::t_map)
{
    preset_bytes::writer w = header(type_id);
    w.u32(1);
    w.string(QStringLiteral("turntable_settings"));
    for (int i = 0; i < levels; ++i) {
        w.u32(container);
        w.u8(0);
        w.u32(1);
        if (container == preset_bytes::t_map)
            w.string(QString());
    }
    w.u32(preset_bytes::t_int);
    w.u8(0);
    w.u32(7);
    empty_tail(w);
    return w.data;
}

// Every kind of crafted file, by name.
inline QList<QPair<QString, QByteArray>> all(char type_id)
{
    return {
        { QStringLiteral("date-time in a time zone that does not exist"),
            foreign_time_zone(type_id) },
        { QStringLiteral("light-scene count beyond the data"), scene_count_beyond_data(type_id) },
        { QStringLiteral("list count beyond the data"), list_count_beyond_data(type_id) },
        { QStringLiteral("string-list count beyond the data"),
            list_count_beyond_data(type_id, preset_bytes::t_stringlist) },
        { QStringLiteral("maps nested 200000 deep"), nested(type_id, 200000) },
        { QStringLiteral("lists nested 200000 deep"),
            nested(type_id, 200000, preset_bytes::t_list) },
    };
}

} // namespace crafted_presets
