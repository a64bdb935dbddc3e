#pragma once

#include <array>

// The option values the operator picks from for the 360-degree camera, shared by the selectors
// (which show them) and the connector (which sends them). Constant data, so that every static
// table built from them is ready before any other static initialisation needs it.
namespace ricoh_theta {

struct ev_entry {
    int index;
    float ev;
};

constexpr int ev_min = -6;
constexpr int ev_max = 6;
constexpr std::array<ev_entry, 13> ev_table { { { -6, -2.0f }, { -5, -1.7f }, { -4, -1.3f },
    { -3, -1.0f }, { -2, -0.7f }, { -1, -0.3f }, { 0, 0.0f }, { 1, 0.3f }, { 2, 0.7f }, { 3, 1.0f },
    { 4, 1.3f }, { 5, 1.7f }, { 6, 2.0f } } };

struct shutter_speed_entry {
    float seconds;
    const char* label;
};

// Five of the fractions (1/60, 1/30, 1/15, 1/13, 1/6) are the truncated decimals the camera
// settings have always been stored with, not the exact quotients.
constexpr std::array<shutter_speed_entry, 61> shutter_speed_table { {
    { 0.00004f, "1/25000" },
    { 0.00005f, "1/20000" },
    { 0.0000625f, "1/16000" },
    { 0.00008f, "1/12500" },
    { 0.0001f, "1/10000" },
    { 0.000125f, "1/8000" },
    { 0.00015625f, "1/6400" },
    { 0.0002f, "1/5000" },
    { 0.00025f, "1/4000" },
    { 0.0003125f, "1/3200" },
    { 0.0004f, "1/2500" },
    { 0.0005f, "1/2000" },
    { 0.000625f, "1/1600" },
    { 0.0008f, "1/1250" },
    { 0.001f, "1/1000" },
    { 0.00125f, "1/800" },
    { 0.0015625f, "1/640" },
    { 0.002f, "1/500" },
    { 0.0025f, "1/400" },
    { 0.003125f, "1/320" },
    { 0.004f, "1/250" },
    { 0.005f, "1/200" },
    { 0.00625f, "1/160" },
    { 0.008f, "1/125" },
    { 0.01f, "1/100" },
    { 0.0125f, "1/80" },
    { 0.01666666f, "1/60" },
    { 0.02f, "1/50" },
    { 0.025f, "1/40" },
    { 0.03333333f, "1/30" },
    { 0.04f, "1/25" },
    { 0.05f, "1/20" },
    { 0.06666666f, "1/15" },
    { 0.07692307f, "1/13" },
    { 0.1f, "1/10" },
    { 0.125f, "1/8" },
    { 0.16666666f, "1/6" },
    { 0.2f, "1/5" },
    { 0.25f, "1/4" },
    { 0.33333333f, "1/3" },
    { 0.4f, "1/2.5" },
    { 0.5f, "1/2" },
    { 0.625f, "1/1.6" },
    { 0.76923077f, "1/1.3" },
    { 1.0f, "1" },
    { 1.3f, "1.3" },
    { 1.6f, "1.6" },
    { 2.0f, "2" },
    { 2.5f, "2.5" },
    { 3.2f, "3.2" },
    { 4.0f, "4" },
    { 5.0f, "5" },
    { 6.0f, "6" },
    { 8.0f, "8" },
    { 10.0f, "10" },
    { 13.0f, "13" },
    { 15.0f, "15" },
    { 20.0f, "20" },
    { 25.0f, "25" },
    { 30.0f, "30" },
    { 60.0f, "60" },
} };

// The default of "ricoh_theta/shutter_speed": one second.
constexpr int default_shutter_speed_index = 44;
constexpr int default_color_temperature = 45;
constexpr int color_temperature_min = 25;
constexpr int color_temperature_max = 100;

// Exposure compensation of an index, 0 EV for an index outside the table.
constexpr float ev_of(int index)
{
    return index >= ev_min && index <= ev_max ? ev_table[std::size_t(index - ev_min)].ev : 0.0f;
}

// Seconds of a shutter-speed index, one second for an index outside the table.
constexpr float shutter_speed_of(int index)
{
    return index >= 0 && index < int(shutter_speed_table.size())
        ? shutter_speed_table[std::size_t(index)].seconds
        : 1.0f;
}

} // namespace ricoh_theta
