#pragma once

#include "ov/image/image_crossbreed.h"
#include "ov/image/image_freeimage.h"
#include "ov/image/image_simple.h"
#include "ov/image/unified_pixel_iterator.h"

#include <map>
#include <string>
#include <type_traits>
#include <utility>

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
        return *this;
    }

    image_unified& operator=(image_unified&& other) = default;
    ~image_unified() = default;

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
