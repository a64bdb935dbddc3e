/*
 * Moves DMX entries between the scene's list and its component map, one key per channel. Level 128
 * on channel 7 is the word 0x80000007.
 */
#include "hardware/dmx/light_scene_dmx.h"

light_scene_dmx::~light_scene_dmx() = default;

bool light_scene_dmx::read_from_map(const component_map& map)
{
    for (int channel = 1; channel <= max_channel; ++channel) {
        const auto it = map.constFind(get_key(quint16(channel)));
        if (it != map.constEnd())
            channels.append(it->toUInt());
    }
    return true;
}

// Entries that share a channel share a key, so the last one in the list is kept.
void light_scene_dmx::write_to_map(component_map& map, bool) const
{
    for (const quint32 entry : channels)
        map.insert(get_key(channel_of(entry)), entry);
}

QString light_scene_dmx::get_key(quint16 channel) const
{
    // Pads the number to three digits: channel 7 becomes "channel007".
    return QStringLiteral("channel%1").arg(channel, 3, 10, QLatin1Char('0'));
}

QMap<quint16, quint8> light_scene_dmx::levels() const
{
    QMap<quint16, quint8> result;
    for (const quint32 entry : channels)
        result.insert(channel_of(entry), level_of(entry));
    return result;
}
