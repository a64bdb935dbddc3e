#pragma once

#include "ov/image/image_crossbreed.h"
#include "ov/image/image_freeimage.h"
#include "ov/image/image_simple.h"
#include "ov/image/point_2d.h"
#include "ov/image/unified_pixel_iterator.h"

#include <QtCore/QString>

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ov {

// One of the image classes with the picture's metadata (tag name to value, as ExifTool prints
// them) and what kind of file it came from.
template <class Impl> class image_unified {
public:
    using impl_type = Impl;
    using pixel_type = typename image_pixel_traits<Impl>::type;

    Impl image;
    std::map<std::string, std::string> metadata;
    bool is_jpeg = false;
    bool is_tiff = false;
    bool is_raw = false;
    // Set once correct_orientation has turned or mirrored the pixels: a saved copy then must
    // not carry the old orientation tag, or viewers would turn it a second time.
    bool orientation_corrected = false;

    image_unified() = default;

    // A new image. FreeImage: 32 bits, every pixel 0, or opaque black when `opaque` is set.
    // Crossbreed: opaque black when `opaque` is set, else uninitialised. Simple: uninitialised
    // whatever `opaque` says.
    template <typename B, std::enable_if_t<std::is_same<B, bool>::value, int> = 0>
    image_unified(int width, int height, B opaque)
        : image(make_image(width, height, opaque))
    {
    }

    // The pixels of a FreeImage bitmap in this image class, without metadata or flags. For
    // the crossbreed no colour transform is applied: it shows the source's pixels as stored.
    explicit image_unified(const image_freeimage& source)
        : image(source)
    {
    }

    image_unified(const image_unified& other)
        : image(other.image)
        , metadata(other.metadata)
        , is_jpeg(other.is_jpeg)
        , is_tiff(other.is_tiff)
        , is_raw(other.is_raw)
        , orientation_corrected(other.orientation_corrected)
    {
        // A crossbreed copy would otherwise share its pixels with the source through Qt.
        if constexpr (std::is_same<Impl, image_crossbreed>::value)
            image.copy_pixels_from(other.image);
    }

    // The crossbreed keeps the source's pixels where they are and takes a copy of its own.
    image_unified(image_unified&& other)
        : image(take_image(other.image))
        , metadata(std::move(other.metadata))
        , is_jpeg(other.is_jpeg)
        , is_tiff(other.is_tiff)
        , is_raw(other.is_raw)
        , orientation_corrected(other.orientation_corrected)
    {
        other.metadata.clear();
    }

    image_unified& operator=(const image_unified& other)
    {
        if (this == &other)
            return *this;
        if constexpr (std::is_same<Impl, image_crossbreed>::value)
            image.copy_pixels_from(other.image);
        else
            image = other.image;
        metadata = other.metadata;
        is_jpeg = other.is_jpeg;
        is_tiff = other.is_tiff;
        is_raw = other.is_raw;
        orientation_corrected = other.orientation_corrected;
        return *this;
    }

    image_unified& operator=(image_unified&& other) = default;
    ~image_unified() = default;

    // Loading, orientation, tone and saving; defined in image_loading.cpp, image_orientation.cpp,
    // image_tone.cpp and image_saving.cpp for the five image classes.

    // Reads the picture at `path` (see load).
    image_unified(const QString& path, bool direct, bool, bool fix_orientation);
    // Reads a picture file: its metadata through ExifTool, its pixels through the image class,
    // then puts it upright (fix_orientation) and gives camera-raw pictures a display gamma.
    // `direct`, or a resource path (":/..."), reads only the pixels. True when a picture was
    // loaded.
    bool load(const QString& path, bool direct, bool, bool fix_orientation);
    // Mirrors or turns the pixels by the correction number (2 to 8, see image_orientation.cpp);
    // any other number changes nothing.
    void correct_orientation(int correction);
    // Every colour channel through the power curve with the given exponent; alpha stays.
    void gamma(float exponent);
    // Levels stretch that clips `percent` per cent of the pixels at each end of the brightness
    // range; alpha stays.
    void adjust_black_white(float percent);
    // Writes the picture to `path` and then, unless `no_metadata`, its width and height and,
    // with `copy_metadata`, its own metadata through ExifTool. The file appears complete or not
    // at all. False when nothing was written or the pixels or the metadata failed.
    bool save(const QString& path, std::string format, int quality, bool, bool copy_metadata,
        bool reset_orientation, bool no_metadata) const;

    // Pixel operations, each in a source file of its own and built for the image classes named
    // there. Those that return an image return pixels only (no metadata, flags or colour
    // profile), unless they return an unchanged copy. Unless said otherwise they spread their
    // work over the image type's workers and return when it is done.

    // Every pixel the colour (image_fill.cpp).
    void fill(pixel_type colour);
    // The picture moved by whole pixels: a positive dx to the left, a positive dy down; the
    // uncovered pixels take the colour (image_translated.cpp).
    image_unified translated(int dx, int dy, pixel_type colour) const;
    // Nearest-sample resampling to a new size; not for image_simple<3> (image_scaled_fast.cpp).
    image_unified scaled_fast(int width, int height) const;
    // A window of the source from (ox, oy), `scale` source pixels per target pixel, on a
    // canvas of the given size; not for image_simple<3> (image_scaled_fast.cpp).
    image_unified scaled_and_translated_fast(
        int ox, int oy, int width, int height, float scale, bool centre) const;
    // Turned about the centre by `angle` degrees, clockwise as displayed, on a canvas of the
    // same size (image_rotated.cpp).
    image_unified rotated(float angle, bool bilinear) const;
    // Area reduction or bilinear enlargement; not for image_simple<3>
    // (image_scaled_bilinear.cpp).
    image_unified scaled_bilinear(int width, int height) const;
    // Drawing, in place on the calling thread (image_draw.cpp).
    void draw_line(int x0, int y0, int x1, int y1, pixel_type colour);
    void draw_line(int x0, int y0, int x1, int y1, pixel_type colour, float width, float hardness);
    void draw_path(const std::vector<point_2d>& points, pixel_type colour, float width,
        float hardness, bool closed);
    int draw_polygon(const std::vector<point_2d>& points, pixel_type colour);
    // Box blur in place; image_simple<1>, image_simple<4> and image_freeimage (blur_box.cpp).
    void blur_box(int radius, bool rows, bool columns);

private:
    static Impl make_image(int width, int height, bool opaque)
    {
        if constexpr (std::is_same<Impl, image_freeimage>::value) {
            if (opaque)
                return image_freeimage(width, height, pixel_argb(0xFF000000u));
            return image_freeimage(width, height, true);
        } else if constexpr (std::is_same<Impl, image_crossbreed>::value) {
            if (opaque)
                return image_crossbreed(width, height, pixel_argb(0xFF000000u));
            return image_crossbreed(width, height, true);
        } else {
            return Impl(width, height, true);
        }
    }

    static Impl take_image(Impl& source)
    {
        if constexpr (std::is_same<Impl, image_crossbreed>::value) {
            image_crossbreed copy;
            copy.copy_pixels_from(source);
            return copy;
        } else {
            return std::move(source);
        }
    }
};

} // namespace ov
