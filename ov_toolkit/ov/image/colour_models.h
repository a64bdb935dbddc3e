#pragma once

#include "ov/image/pixel.h"

namespace ov {

// RGB and two hue-based colour models. HSV in whole degrees (any integer, normalised into
// 0 .. 359) and whole percent; HCL in thousandths of a degree and 1/100000 of full scale,
// where chroma is the largest minus the smallest channel and lightness their mean. Pure
// functions, safe from any thread.

// A pixel of the given hue, saturation and value. pixel<3>: red, green, blue in bytes 0, 1, 2;
// pixel<4>: blue, green, red in bytes 0, 1, 2 and 0 in byte 3. Saturation and value are not
// clamped: each channel keeps the low 8 bits.
template <class P> P pixel_hsv(int hue, int saturation, int value);

// Hue, saturation and value of an 8-bit colour, in single precision and truncated, so blue
// comes out as 239 degrees.
void rgb_to_hsv(unsigned char red, unsigned char green, unsigned char blue, int& hue,
    int& saturation, int& value);

// 8-bit channels (T = int or unsigned char) of a hue, chroma and lightness; chroma beyond what
// the lightness allows is cut.
template <class T> void hcl_to_rgb_8(int hue, int chroma, int lightness, T& red, T& green, T& blue);
// The same in 16-bit channels (T = unsigned short, int or float, holding 0 .. 65535).
template <class T>
void hcl_to_rgb_16(int hue, int chroma, int lightness, T& red, T& green, T& blue);
// 16-bit channels (T = unsigned short) that keep the chroma and move the lightness instead.
template <class T>
void hcl_to_rgb_16_adapt_luminance(int hue, int chroma, int lightness, T& red, T& green, T& blue);

// Hue, chroma and lightness of a colour. The 8-bit form gives a hue of 360000 for a red
// maximum with equal green and blue, the 16-bit form 0.
void rgb_to_hcl(unsigned char red, unsigned char green, unsigned char blue, int& hue, int& chroma,
    int& lightness);
void rgb_to_hcl(unsigned short red, unsigned short green, unsigned short blue, int& hue,
    int& chroma, int& lightness);

} // namespace ov
