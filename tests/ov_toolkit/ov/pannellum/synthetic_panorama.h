#pragma once

// A full equirectangular panorama whose every pixel has the colour of the cube face its
// direction falls on, so that each face nona makes is one flat colour and each tile and each
// screenshot of the viewer tells which face it shows.

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace pannellum_test {

// In the face order of the tile names: f (straight ahead, the middle of the panorama), b, u
// (the top row), d, l (a quarter of the width from the left), r.
inline const char* face_letters()
{
    return "fbudlr";
}

inline QColor face_colour(int face)
{
    static const QColor colours[6] = {
        QColor(220, 30, 30), // f red
        QColor(30, 190, 40), // b green
        QColor(30, 40, 220), // u blue
        QColor(230, 220, 40), // d yellow
        QColor(210, 40, 200), // l magenta
        QColor(40, 210, 210), // r cyan
    };
    return colours[face];
}

// Which face the direction at yaw `lon` (0 ahead, negative to the left) and pitch `lat` (positive
// up), both in radians, falls on.
inline int face_of(double lon, double lat)
{
    const double x = std::cos(lat) * std::sin(lon);
    const double y = std::sin(lat);
    const double z = std::cos(lat) * std::cos(lon);
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (az >= ax && az >= ay)
        return z > 0 ? 0 : 1;
    if (ay >= ax)
        return y > 0 ? 2 : 3;
    return x > 0 ? 5 : 4;
}

inline QImage make_panorama(int width, int height)
{
    const double pi = 3.141592653589793;
    QImage image(width, height, QImage::Format_RGB32);
    std::vector<double> lons(std::size_t(width), 0.0);
    for (int x = 0; x < width; ++x)
        lons[std::size_t(x)] = (x + 0.5) / width * 2.0 * pi - pi;
    QRgb colours[6];
    for (int f = 0; f < 6; ++f)
        colours[f] = face_colour(f).rgb();
    for (int y = 0; y < height; ++y) {
        const double lat = pi / 2.0 - (y + 0.5) / height * pi;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = colours[face_of(lons[std::size_t(x)], lat)];
    }
    return image;
}

// How far two colours lie apart, channel by channel.
inline int colour_distance(QColor a, QColor b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
        std::abs(a.blue() - b.blue()) });
}

} // namespace pannellum_test
