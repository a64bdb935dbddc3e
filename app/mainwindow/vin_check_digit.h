#pragma once

#include <QtCore/QChar>
#include <QtCore/QString>

#include <array>

// Check characters of a vehicle identification number: the North American one, which stands at
// the 9th position of the VIN, and the European one, which is written beside the VIN.
using vin_weights = std::array<int, 17>;

// The weights of the North American check character; the 9th position (the character itself)
// weighs nothing.
const vin_weights& vin_weights_position_9();
const vin_weights& vin_weights_eu();

// The weighted sum of the characters' values modulo 11 as "0" to "9" or "X"; a character without
// a value counts 0, an empty VIN gives "0". Positions past the 17th weigh nothing.
QChar vin_check_digit(const QString& vin, const vin_weights& weights);
