/*
 * Computes a VIN's check character by multiplying each character's value from a lookup table by
 * the weight of its position and reducing the sum modulo 11. The caller picks the scheme by
 * passing one of the two weight tables.
 */
#include "mainwindow/vin_check_digit.h"

#include <QtCore/QHash>

namespace {

const QHash<QChar, int>& vin_character_values()
{
    static const QHash<QChar, int> values = [] {
        QHash<QChar, int> map;
        const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const int letter_values[]
            = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 0, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9 };
        for (int i = 0; i < 26; ++i)
            map.insert(QLatin1Char(letters[i]), letter_values[i]);
        for (int digit = 0; digit <= 9; ++digit)
            map.insert(QLatin1Char(char('0' + digit)), digit);
        // The umlauts count as their base letters A, U and O do above.
        map.insert(QChar(0x00C4), 1); // Ä
        map.insert(QChar(0x00DC), 4); // Ü
        map.insert(QChar(0x00D6), 0); // Ö
        return map;
    }();
    return values;
}

} // namespace

const vin_weights& vin_weights_position_9()
{
    static const vin_weights weights { 8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2 };
    return weights;
}

const vin_weights& vin_weights_eu()
{
    static const vin_weights weights { 9, 8, 7, 6, 5, 4, 3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2 };
    return weights;
}

QChar vin_check_digit(const QString& vin, const vin_weights& weights)
{
    static const QString check_characters = QStringLiteral("0123456789X");
    int sum = 0;
    const int length = std::min(vin.size(), int(weights.size()));
    for (int i = 0; i < length; ++i)
        sum += vin_character_values().value(vin.at(i), 0) * weights[std::size_t(i)];
    // A remainder of 10 selects "X". Seventeen ones sum to 89 with the position 9 weights, giving
    // "1", and to 98 with the EU weights, giving "X".
    return check_characters.at(sum % 11);
}
