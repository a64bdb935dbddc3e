#pragma once

#include "hardware/light_scene.h"

#include <QtCore/QMap>
#include <QtCore/QVector>

#include <cstdint>

// A light scene of a DMX light controller: a list of DMX channels (1 to 512), each with a level
// from 0 to 255. Every entry is one 32-bit word, level * 2^24 + channel number, stored as such
// under "channel%03d" in the scene's component map.
class light_scene_dmx : public light_scene {
public:
    static constexpr int max_channel = 512;

    ~light_scene_dmx() override;

    static quint32 make_entry(quint16 channel, quint8 level)
    {
        return (quint32(level) << 24) | quint32(channel);
    }
    static quint16 channel_of(quint32 entry) { return quint16(entry & 0xFFFFu); }
    static quint8 level_of(quint32 entry) { return quint8(entry >> 24); }

    // Appends the entries of every key "channel001" ... "channel512" found in the map, in
    // ascending channel order, to the list as they are stored.
    bool read_from_map(const component_map& map) override;
    void write_to_map(component_map& map, bool for_preset) const override;

    QString get_key(quint16 channel) const;

    // The level of every channel in the list; where a channel is listed twice, the later entry
    // counts.
    QMap<quint16, quint8> levels() const;

    // The entries in the order in which they were read or added.
    QVector<quint32> channels;
};
