#pragma once

#include "ov/image/pixel.h"
#include "ov/image/pixel_argb.h"
#include "ov/image/pixel_w.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <FreeImage.h>
#include <lcms2.h>

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>

namespace ov {

// Error reporters handed to FreeImage and Little CMS: they write the library's complaint to
// standard error and let the operation in progress go on.
void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message);
void LCMS2ErrorHandler(cmsContext context, cmsUInt32Number error_code, const char* text);

// A FreeImage bitmap with the picture's ICC profile (a Little CMS handle) and the two colour
// transforms between that profile and a target profile. Scan line 0 is the top row.
class image_freeimage {
public:
    // Profile the loader converts pictures into when their profile is not D50-based:
    // 0 sRGB, 1 Adobe RGB (1998).
    static int non_d50_profile_fallback;
    static bool ignore_non_d50_profile;

    // Initialises FreeImage and installs the error handlers, once per process.
    static void init();

    image_freeimage();
    // 32-bit, every pixel 0 (transparent black). The flag has no effect.
    template <typename B, std::enable_if_t<std::is_same<B, bool>::value, int> = 0>
    image_freeimage(int width, int height, B)
        : image_freeimage()
    {
        allocate_32(width, height);
    }
    // 8-bit, every pixel the given grey value.
    image_freeimage(int width, int height, pixel_w value);
    image_freeimage(int width, int height, pixel<1, unsigned char> value);
    // 32-bit, every pixel the given colour.
    image_freeimage(int width, int height, pixel_argb value);

    // Reads the picture file with colour management (load). The flag has no effect; the map
    // holds the picture's metadata as colour hints.
    image_freeimage(const QString& path, bool, const std::map<std::string, std::string>& metadata);
    // The path in UTF-8.
    explicit image_freeimage(const std::string& path);
    // The path in Latin-1; null gives an empty path.
    explicit image_freeimage(const char* path);

    image_freeimage(const image_freeimage& other);
    image_freeimage& operator=(const image_freeimage& other);
    image_freeimage(image_freeimage&& other) noexcept;
    image_freeimage& operator=(image_freeimage&& other) noexcept;
    ~image_freeimage();

    // Takes over the profile of `other` (its bitmap's ICC record) and rebuilds the transforms.
    void copy_impl_details(const image_freeimage& other);

    int width() const;
    int height() const;
    int bytes_per_pixel() const;
    // FreeImage pads every row to a multiple of 4 bytes.
    int bytes_per_line() const;
    int number_of_bitplanes() const;
    unsigned char* data() const;
    unsigned char* data_ptr() const;
    unsigned char* data_row(int y) const;
    // Pixel bytes without the row padding.
    std::size_t size() const;
    explicit operator bool() const;

    // The 32-bit pixel at (x, y), both clamped into the image. Only for 4 bytes per pixel.
    pixel_argb& get(int x, int y) const;

    // Depth conversions; none of them rebuilds the transforms.
    void set_bytes_per_pixel(int n);
    void convert_to_32_bits();
    void convert_to_64_bits();
    void convert_to_8_bits();

    FIICCPROFILE* get_icc_profile() const;
    void set_icc_profile(FIICCPROFILE* record);
    void set_icc_profile(void* profile);
    bool profile_is_d50() const;
    void create_transform(cmsHPROFILE from_profile, cmsHPROFILE to_profile, cmsUInt32Number flags);
    void create_transform(cmsHPROFILE to_profile);
    void create_dummy_transform();
    void destroy_transforms();
    cmsHTRANSFORM get_icc_profile_transform() const { return icc_profile_transform_; }
    cmsHTRANSFORM get_icc_profile_transform_reverse() const
    {
        return icc_profile_transform_reverse_;
    }
    cmsHPROFILE get_icc_profile_handle() const { return icc_profile_; }

    // Reads a picture file: decodes it, settles its colour profile (embedded, else from the
    // EXIF colour space in `metadata`, else sRGB), brings it to 8 or 16 bits per channel with
    // alpha, converts pictures with a profile that is not D50-based and builds the transforms
    // to sRGB. The pixels stay in the picture's profile. A file that cannot be read leaves an
    // empty image (operator bool false) and says why on standard error.
    void load(const QString& path, const std::map<std::string, std::string>& metadata);
    // The same from the file's bytes; `name` stands for the file in messages and chooses the
    // format by its suffix when the bytes do not tell it.
    void load_from_memory(const QByteArray& bytes, const QString& name,
        const std::map<std::string, std::string>& metadata);

    // Runs `transform` (one of this image's, or any built for its pixel format) over every
    // pixel in place, in strips on the workers.
    void transform_pixels(cmsHTRANSFORM transform);

    // Writes the bitmap with its ICC profile; the format comes from the file name. JPEG and
    // PNG take the quality (-1 the writer's best), TIFF is always LZW-compressed. False when
    // the format is unknown or the writer failed. The bitmap is upside down during the call:
    // no other thread may read the image meanwhile.
    bool save(const QString& path, int quality) const;
    // The form the unified save calls; the format name, the flag and the size play no part.
    bool save(
        const QString& path, std::string format, int quality, bool, int width, int height) const;

    FIBITMAP* get_bitmap() const { return bitmap_; }
    // Takes ownership of `bitmap` (may be null) in place of the current one; profile and
    // transforms stay.
    void set_bitmap(FIBITMAP* bitmap);

private:
    void allocate_32(int width, int height);
    void allocate_8(int width, int height, unsigned char value);
    void release();
    void open_profile_and_transforms(const void* bytes, std::size_t size);

    FIBITMAP* bitmap_ = nullptr;
    cmsHTRANSFORM icc_profile_transform_ = nullptr;
    cmsHTRANSFORM icc_profile_transform_reverse_ = nullptr;
    cmsHPROFILE icc_profile_ = nullptr;
};

} // namespace ov
