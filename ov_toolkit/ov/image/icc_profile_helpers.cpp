/*
 * Opens the embedded Adobe RGB profile through Qt's resource system and Little CMS, and converts
 * the integers and fixed-point numbers of ICC data. The conversions are independent and keep no
 * state.
 */
#include "ov/image/icc_profile_helpers.h"

#include "ov_resources.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace ov {

void* load_adobe_rgb_profile()
{
    init_toolkit_resources();
    QFile file(QStringLiteral(":/data/icc/AdobeRGB1998.icc"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::cout << "Couldn't load embedded AdobeRGB profile!" << std::endl;
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    // Little CMS copies the block when it opens a profile for reading, so bytes may go out of
    // scope.
    return cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
}

std::uint32_t cmsAdjustEndianess32(std::uint32_t value)
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8)
        | ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

double cms15Fixed16toDouble(std::int32_t value)
{
    const double sign = value < 0 ? -1.0 : 1.0;
    // Through 64 bits, so that the most negative value has a magnitude too.
    const std::int64_t magnitude = std::llabs(std::int64_t(value));
    // For -98304 the magnitude splits into 1 and 32768 / 65536, giving -1.5.
    const std::int64_t whole = magnitude / 65536;
    const double fraction = double(magnitude % 65536) / 65536.0;
    return sign * (double(whole) + fraction);
}

// The value must lie within -32768 and just under 32768, as converting a larger result is
// undefined. Halves round upwards.
std::int32_t cmsDoubleTo15Fixed16(double value)
{
    return std::int32_t(std::floor(value * 65536.0 + 0.5));
}

} // namespace ov
