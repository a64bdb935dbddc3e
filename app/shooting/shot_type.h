#pragma once

#include <QtCore/QVector>

#include <cstdint>

// The kind of a shot, one byte: what the shot buttons start and what the sequence engine, the
// post-processing control and the action panel look at.
enum class shot_type : std::uint8_t {
    none = 0,
    single = 1, // one picture position
    double_shot = 2, // front and back: two positions
    shot_360 = 3,
    manual = 4, // no sequence: the operator triggers the camera himself
};

// The shot kinds for which no web spin is offered or awaited.
extern const QVector<shot_type> shot_types_wihout_kv;
