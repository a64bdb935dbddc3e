/*
 * Converts colours between RGB channels and HSV or HCL, mostly in truncating 64-bit integer
 * arithmetic; rgb_to_hsv computes in floating point. The HCL-to-RGB functions go through
 * hcl_channels, which scales its result to a given depth, and both rgb_to_hcl overloads scale what
 * hue_span_sum finds. The templates are defined here and not in the header, so other files can
 * link just the types instantiated explicitly below; a new pixel or channel type needs its own
 * line.
 */
#include "ov/image/colour_models.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ov {

namespace {

// Into 0 .. n - 1: a negative hue first becomes its remainder plus n.
std::int64_t normalised_hue(std::int64_t hue, std::int64_t n)
{
    if (hue < 0)
        hue = hue % n + n;
    // The remainder is still needed after the shift: -30 becomes 330, but -360 becomes 0 + 360 and
    // must wrap to 0.
    return hue % n;
}

struct channels {
    std::int64_t red;
    std::int64_t green;
    std::int64_t blue;
};

// The shared part of the HCL forms: the three channels at depth D (256 or 65536).
channels hcl_channels(int hue, int chroma, int lightness, std::int64_t depth)
{
    const std::int64_t l = std::clamp(lightness, 0, 100000);
    std::int64_t c = std::clamp(chroma, 0, 100000);
    const std::int64_t d = 2 * std::llabs(l - 50000);
    // Half the chroma lies on either side of l, so this cut keeps low >= 0 and high <= 100000:
    // lightness 75000 gives d = 50000, which leaves a chroma of 50000 and channels from 50000 to
    // 100000.
    if (c + d > 100000)
        c = 100000 - d;
    const std::int64_t half = c / 2;
    const std::int64_t high = l + half;
    const std::int64_t low = l - half;
    const std::int64_t h = normalised_hue(hue, 360000);
    const std::int64_t f = h % 60000;
    const std::int64_t sector = h / 60000;
    // The middle channel rises from low to high in even sectors and falls in odd ones. It stays
    // multiplied by 60000, up to 6000000000, which needs 64 bits. Hue 30000 at chroma 100000 and
    // lightness 50000 gives 3000000000, then 50000, and 128 at depth 256.
    const std::int64_t mid60
        = sector % 2 ? (60000 - f) * high + f * low : (60000 - f) * low + f * high;
    const std::int64_t top = depth - 1;
    // Full scale would otherwise give depth itself, one past the largest channel value.
    const std::int64_t max_channel = high >= 100000 ? top : high * depth / 100000;
    const std::int64_t middle
        = mid60 >= std::int64_t(6000000000) ? top : (mid60 / 60000) * depth / 100000;
    const std::int64_t min_channel = low >= 100000 ? top : low * depth / 100000;
    // The inclusive bounds do no harm: at exactly 60000 the middle channel equals the largest, so
    // both neighbouring branches return the same colour.
    if (h <= 60000)
        return { max_channel, middle, min_channel };
    if (h <= 120000)
        return { middle, max_channel, min_channel };
    if (h <= 180000)
        return { min_channel, max_channel, middle };
    if (h <= 240000)
        return { min_channel, middle, max_channel };
    if (h <= 300000)
        return { middle, min_channel, max_channel };
    return { max_channel, min_channel, middle };
}

// Hue, span (largest less smallest) and sum (largest plus smallest) of a colour.
void hue_span_sum(std::int64_t r, std::int64_t g, std::int64_t b, std::int64_t& hue,
    std::int64_t& span, std::int64_t& sum)
{
    // The enumerators index values below, so their order must stay red, green, blue.
    enum { red, green, blue } largest, smallest;
    if (r < b) {
        if (b >= g) {
            largest = blue;
            smallest = r >= g ? green : red;
        } else {
            largest = green;
            smallest = red;
        }
    } else if (r >= g) {
        largest = red;
        smallest = b >= g ? green : blue;
    } else {
        largest = green;
        smallest = blue;
    }
    const std::int64_t values[] = { r, g, b };
    span = values[largest] - values[smallest];
    sum = values[largest] + values[smallest];
    hue = 0;
    // A grey would divide by zero below; it keeps hue 0.
    if (span == 0)
        return;
    // With green smallest, g - b is zero or negative, and adding 360000 keeps the hue positive:
    // 255, 0, 255 gives -60000 + 360000 = 300000.
    if (largest == red)
        hue = smallest == green ? (g - b) * 60000 / span + 360000 : (g - b) * 60000 / span;
    else if (largest == green)
        hue = (b - r) * 60000 / span + 120000;
    else
        hue = (r - g) * 60000 / span + 240000;
}

} // namespace

template <class P> P pixel_hsv(int hue, int saturation, int value)
{
    const std::int64_t v = std::int64_t(value) * 255 / 100;
    std::int64_t red = v;
    std::int64_t green = v;
    std::int64_t blue = v;
    if (saturation >= 1) {
        const std::int64_t h = normalised_hue(hue, 360);
        const std::int64_t s = std::int64_t(saturation) * 255 / 100;
        const std::int64_t sector = h / 60;
        const std::int64_t r = h % 60;
        const std::int64_t p = (255 - s) * v / 255;
        // Weights the saturation by the distance from the sector edge where the middle channel
        // equals v. Hue 90 at 100 percent saturation and value: sector 1, r = 30, m = 7650, mid =
        // 255 - 127 = 128, so the colour is 128, 255, 0.
        const std::int64_t m = s * (sector % 2 ? r : 60 - r);
        const std::int64_t mid = (255 - m / 60) * v / 255;
        switch (sector) {
        case 0:
            red = v, green = mid, blue = p;
            break;
        case 1:
            red = mid, green = v, blue = p;
            break;
        case 2:
            red = p, green = v, blue = mid;
            break;
        case 3:
            red = p, green = mid, blue = v;
            break;
        case 4:
            red = mid, green = p, blue = v;
            break;
        default:
            red = v, green = p, blue = mid;
            break;
        }
    }
    P pixel {};
    if constexpr (sizeof(pixel.channels) == 3) {
        pixel[0] = static_cast<unsigned char>(red);
        pixel[1] = static_cast<unsigned char>(green);
        pixel[2] = static_cast<unsigned char>(blue);
    } else {
        pixel[0] = static_cast<unsigned char>(blue);
        pixel[1] = static_cast<unsigned char>(green);
        pixel[2] = static_cast<unsigned char>(red);
        pixel[3] = 0;
    }
    return pixel;
}

template pixel<3, unsigned char> pixel_hsv<pixel<3, unsigned char>>(int, int, int);
template pixel<4, unsigned char> pixel_hsv<pixel<4, unsigned char>>(int, int, int);

void rgb_to_hsv(unsigned char red, unsigned char green, unsigned char blue, int& hue,
    int& saturation, int& value)
{
    float r = float(double(red) / 255.0);
    float g = float(double(green) / 255.0);
    float b = float(double(blue) / 255.0);
    float k = 0.0f;
    // The swaps leave the largest channel in r and the smallest in g or b, while k records the
    // matching hue offset in turns. Magenta 255, 0, 255 swaps once, so k = -1 and the hue is the
    // magnitude of -1 + 1/6, five sixths of a turn.
    if (g < b) {
        std::swap(g, b);
        k = -1.0f;
    }
    if (r < g) {
        std::swap(r, g);
        k = -0.33333334f - k;
    }
    const float chroma = r - std::min(g, b);
    // The 1e-20 terms turn the zero by zero division of greys and black into 0.
    hue = int(std::fabs(k + (g - b) / (6.0f * chroma + 1e-20f)) * 360.0f);
    saturation = int(chroma / (r + 1e-20f) * 100.0f);
    value = int(r * 100.0f);
}

template <class T> void hcl_to_rgb_8(int hue, int chroma, int lightness, T& red, T& green, T& blue)
{
    const channels c = hcl_channels(hue, chroma, lightness, 256);
    red = static_cast<T>(c.red);
    green = static_cast<T>(c.green);
    blue = static_cast<T>(c.blue);
}

template <class T> void hcl_to_rgb_16(int hue, int chroma, int lightness, T& red, T& green, T& blue)
{
    const channels c = hcl_channels(hue, chroma, lightness, 65536);
    red = static_cast<T>(c.red);
    green = static_cast<T>(c.green);
    blue = static_cast<T>(c.blue);
}

template <class T>
void hcl_to_rgb_16_adapt_luminance(int hue, int chroma, int lightness, T& red, T& green, T& blue)
{
    const int c = std::clamp(chroma, 0, 100000);
    int l = std::clamp(lightness, 0, 100000);
    // Chroma 60000 at lightness 10000 sums to 140000, so l moves to 30000, the nearest lightness
    // that allows it, and hcl_channels has nothing left to cut.
    if (2 * std::abs(l - 50000) + c > 100000)
        l = l <= 50000 ? c / 2 : 100000 - c / 2;
    hcl_to_rgb_16(hue, c, l, red, green, blue);
}

template void hcl_to_rgb_8<int>(int, int, int, int&, int&, int&);
template void hcl_to_rgb_8<unsigned char>(
    int, int, int, unsigned char&, unsigned char&, unsigned char&);
template void hcl_to_rgb_16<unsigned short>(
    int, int, int, unsigned short&, unsigned short&, unsigned short&);
template void hcl_to_rgb_16<int>(int, int, int, int&, int&, int&);
template void hcl_to_rgb_16<float>(int, int, int, float&, float&, float&);
template void hcl_to_rgb_16_adapt_luminance<unsigned short>(
    int, int, int, unsigned short&, unsigned short&, unsigned short&);

void rgb_to_hcl(unsigned char red, unsigned char green, unsigned char blue, int& hue, int& chroma,
    int& lightness)
{
    std::int64_t h = 0;
    std::int64_t span = 0;
    std::int64_t sum = 0;
    hue_span_sum(red, green, blue, h, span, sum);
    hue = int(h);
    chroma = int(span * 100000 / 255);
    lightness = int(sum * 100000 / 510);
}

void rgb_to_hcl(unsigned short red, unsigned short green, unsigned short blue, int& hue,
    int& chroma, int& lightness)
{
    std::int64_t h = 0;
    std::int64_t span = 0;
    std::int64_t sum = 0;
    hue_span_sum(red, green, blue, h, span, sum);
    // The hue is also 360000 when green is 1 below blue and the span exceeds 60000, because the
    // quotient truncates to 0.
    hue = h >= 360000 ? 0 : int(h);
    chroma = int(span * 100000 / 65535);
    lightness = int(sum * 100000 / 131070);
}

} // namespace ov
