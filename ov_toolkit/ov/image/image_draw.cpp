#include "ov/core/assert_or_throw.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_rows.h"
#include "ov/image/pixel_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ov {

namespace {

// A float toward zero as an int, saturated (the positions drawn here stay near the image).
int truncated(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return int(v);
}

// Cohen-Sutherland against columns 0 .. width - 1 and rows 0 .. height - 1; false when the
// segment lies outside. Intersections in single precision: the product first, then the
// quotient, then the start added, truncated toward zero.
bool clip(int& x0, int& y0, int& x1, int& y1, int width, int height)
{
    const auto code = [width, height](int x, int y) {
        int c = x < 0 ? 1 : x > width - 1 ? 2 : 0;
        c |= y < 0 ? 4 : y > height - 1 ? 8 : 0;
        return c;
    };
    // Each pass puts one end on a border; a few passes always do. The bound only guards
    // against truncation walking a point off and on a border for ever.
    for (int pass = 0; pass < 16; ++pass) {
        const int c0 = code(x0, y0);
        const int c1 = code(x1, y1);
        if ((c0 | c1) == 0)
            return true;
        if (c0 & c1)
            return false;
        const int c = c0 ? c0 : c1;
        // 64 bits before the floats: the differences of two ints need not fit an int.
        const float dx = float(std::int64_t(x1) - x0);
        const float dy = float(std::int64_t(y1) - y0);
        int x = 0;
        int y = 0;
        if (c & 8) {
            y = height - 1;
            x = truncated(float(x0) + dx * float(std::int64_t(y) - y0) / dy);
        } else if (c & 4) {
            y = 0;
            x = truncated(float(x0) + dx * float(std::int64_t(y) - y0) / dy);
        } else if (c & 2) {
            x = width - 1;
            y = truncated(float(y0) + dy * float(std::int64_t(x) - x0) / dx);
        } else {
            x = 0;
            y = truncated(float(y0) + dy * float(std::int64_t(x) - x0) / dx);
        }
        if (c == c0) {
            x0 = x;
            y0 = y;
        } else {
            x1 = x;
            y1 = y;
        }
    }
    return false;
}

// Even-odd scan conversion: for every row the polygon reaches, the spans [a, b) between
// pairs of sorted crossings. An edge counts on the rows after its smaller y up to and including
// its larger y; horizontal edges never count.
template <class Span>
void scan_convert(const std::vector<point_2d>& points, int width, int height, Span&& span)
{
    if (points.size() < 2 || width <= 0 || height <= 0)
        return;
    int top = points[0].y;
    int bottom = points[0].y;
    for (const point_2d& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rows outside the polygon's extent have no crossings, so they are not visited. A polygon
    // whose top is the largest int reaches no row (top + 1 would overflow).
    if (top >= height - 1)
        return;
    const int first = std::max(0, top + 1);
    const int last = std::min(height - 1, bottom);
    // One entry per edge at most on any row: sized by the edges, not by the image's rows.
    std::vector<int> crossings;
    crossings.reserve(points.size());
    for (int y = first; y <= last; ++y) {
        crossings.clear();
        std::size_t previous = points.size() - 1;
        for (std::size_t i = 0; i < points.size(); previous = i++) {
            const point_2d a = points[i];
            const point_2d b = points[previous];
            if ((a.y < y && y <= b.y) || (b.y < y && y <= a.y))
                crossings.push_back(truncated(double(std::int64_t(b.x) - a.x)
                        * (double(std::int64_t(y) - a.y) / double(std::int64_t(b.y) - a.y))
                    + a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            int a = crossings[k];
            int b = crossings[k + 1];
            if (a >= width)
                break;
            if (b < 1)
                continue;
            a = std::max(a, 0);
            b = std::min(b, width);
            span(y, a, b);
        }
    }
}

template <class Impl> detail::pixel_view drawable_view(Impl& image)
{
    const detail::pixel_view v = detail::view_of(image);
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        // The drawing writes 32-bit pixels: other depths are refused before anything is
        // written, with the pixel accessor's check.
        if (!v.empty()) {
            const int bpp_ = v.bpp;
            assert_or_throw(bpp_ == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__, "bpp_==4");
        }
    }
    return v;
}

void set_pixel(const detail::pixel_view& v, int x, int y, const std::array<unsigned char, 4>& c)
{
    std::memcpy(v.at(x, y), c.data(), std::size_t(v.bpp));
}

// The soft line of an already clipped segment (x0, y0) - (x1, y1).
void soft_line(const detail::pixel_view& v, int x0, int y0, int x1, int y1,
    const std::array<unsigned char, 4>& colour, float width, float hardness)
{
    if (x0 == x1 && y0 == y1) {
        set_pixel(v, x0, y0, colour);
        return;
    }
    // No width, no line. A hardness of 1 or more is the limit of the ramp: a hard edge at
    // half the width; below 0 the ramp is only longer.
    if (!(width > 0.0f))
        return;
    const bool hard = !(hardness < 1.0f);
    const std::int64_t dx = std::int64_t(x1) - x0;
    const std::int64_t dy = std::int64_t(y1) - y0;
    const std::int64_t len2 = dx * dx + dy * dy;
    const float len = std::sqrt(float(len2));
    const float gx = float(dx) / len * width;
    const float gy = float(dy) / len * width;
    const float fx0 = float(x0);
    const float fy0 = float(y0);
    const float fx1 = float(x1);
    const float fy1 = float(y1);
    const std::vector<point_2d> corners {
        { truncated(fx0 + gy - gx), truncated(fy0 - gx - gy) },
        { truncated(fx1 + gy + gx), truncated(fy1 - gx + gy) },
        { truncated(fx1 - gy + gx), truncated(fy1 + gx + gy) },
        { truncated(fx0 - gy - gx), truncated(fy0 + gx - gy) },
    };
    scan_convert(corners, v.width, v.height, [&](int y, int a, int b) {
        unsigned char* row = v.row(y);
        for (int x = a; x < b; ++x) {
            // The nearest point of the segment.
            const float t
                = float((std::int64_t(x) - x0) * dx + (std::int64_t(y) - y0) * dy) / float(len2);
            std::int64_t nx = x0;
            std::int64_t ny = y0;
            if (t > 1.0f) {
                nx = x1;
                ny = y1;
            } else if (!(t < 0.0f)) {
                nx = truncated(fx0 + t * float(dx));
                ny = truncated(fy0 + t * float(dy));
            }
            const std::int64_t ex = x - nx;
            const std::int64_t ey = y - ny;
            const float d = std::sqrt(float(ex * ex + ey * ey));
            const float p = d / width - (hard ? 1.0f : hardness) * 0.5f;
            std::int32_t q;
            if (hard)
                q = p > 0.0f ? 1024 : 0;
            else
                q = truncated(1024.0f * (p > 0.0f ? p / (1.0f - hardness) : p));
            q = std::clamp(q, 0, 1024);
            unsigned char* px = row + std::ptrdiff_t(x) * v.bpp;
            for (int c = 0; c < v.bpp; ++c)
                px[c] = static_cast<unsigned char>(
                    (unsigned(q) * px[c] + unsigned(1024 - q) * colour[std::size_t(c)]) / 1024u);
        }
    });
}

} // namespace

template <class Impl>
void image_unified<Impl>::draw_line(int x0, int y0, int x1, int y1, pixel_type colour)
{
    const detail::pixel_view v = drawable_view(image);
    if (v.empty() || !clip(x0, y0, x1, y1, v.width, v.height))
        return;
    const std::array<unsigned char, 4> bytes = detail::colour_bytes(colour);
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set_pixel(v, x0, y0, bytes);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

template <class Impl>
void image_unified<Impl>::draw_line(
    int x0, int y0, int x1, int y1, pixel_type colour, float width, float hardness)
{
    const detail::pixel_view v = drawable_view(image);
    if (v.empty() || !clip(x0, y0, x1, y1, v.width, v.height))
        return;
    soft_line(v, x0, y0, x1, y1, detail::colour_bytes(colour), width, hardness);
}

template <class Impl>
void image_unified<Impl>::draw_path(const std::vector<point_2d>& points, pixel_type colour,
    float width, float hardness, bool closed)
{
    const detail::pixel_view v = drawable_view(image);
    if (v.empty() || points.size() < 2)
        return;
    const std::array<unsigned char, 4> bytes = detail::colour_bytes(colour);
    const auto segment = [&](point_2d a, point_2d b) {
        if (clip(a.x, a.y, b.x, b.y, v.width, v.height))
            soft_line(v, a.x, a.y, b.x, b.y, bytes, width, hardness);
    };
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        segment(points[k], points[k + 1]);
    if (closed)
        segment(points.back(), points.front());
}

template <class Impl>
int image_unified<Impl>::draw_polygon(const std::vector<point_2d>& points, pixel_type colour)
{
    const detail::pixel_view v = drawable_view(image);
    if (v.empty())
        return 0;
    const std::array<unsigned char, 4> bytes = detail::colour_bytes(colour);
    std::int64_t painted = 0;
    scan_convert(points, v.width, v.height, [&](int y, int a, int b) {
        for (int x = a; x < b; ++x)
            set_pixel(v, x, y, bytes);
        painted += b - a;
    });
    return int(std::min<std::int64_t>(painted, INT32_MAX));
}

#define OV_DRAW(IMPL)                                                                              \
    template void image_unified<IMPL>::draw_line(int, int, int, int, pixel_type);                  \
    template void image_unified<IMPL>::draw_line(int, int, int, int, pixel_type, float, float);    \
    template void image_unified<IMPL>::draw_path(                                                  \
        const std::vector<point_2d>&, pixel_type, float, float, bool);                             \
    template int image_unified<IMPL>::draw_polygon(const std::vector<point_2d>&, pixel_type);

using simple1 = image_simple<1, unsigned char>;
using simple3 = image_simple<3, unsigned char>;
using simple4 = image_simple<4, unsigned char>;
OV_DRAW(simple1)
OV_DRAW(simple3)
OV_DRAW(simple4)
OV_DRAW(image_crossbreed)
OV_DRAW(image_freeimage)
#undef OV_DRAW

} // namespace ov
