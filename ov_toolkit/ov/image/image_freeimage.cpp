/*
 * Owns a FreeImage bitmap together with the Little CMS handle of its ICC profile and a pair of
 * transforms, one for each direction. The default constructor, to which the others except the move
 * constructor delegate, runs init() to set up the libraries once per process. Setting a usable
 * profile updates the record in the bitmap, reopens the handle and builds transforms to and from
 * sRGB. Those are laid out for the bitmap's depth at that moment, so the bitmap has to be in place
 * first. Depth conversions swap in a new bitmap and unload the old one.
 */
#include "ov/image/image_freeimage.h"

#include "ov/core/assert_or_throw.h"
#include "ov/image/freeimage_messages.h"
#include "ov/image/icc_profile_helpers.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/matrix_shaper_transform.h"
#include "ov/image/pixel_memory.h"
#include "ov/image/tiff_codec.h"

#include <QtCore/QtGlobal>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

namespace ov {

namespace {

constexpr unsigned red_mask_32 = 0x00FF0000;
constexpr unsigned green_mask_32 = 0x0000FF00;
constexpr unsigned blue_mask_32 = 0x000000FF;

// FreeImage hands out a record even for a bitmap without a profile, so a non-null pointer alone
// proves nothing; data and size must be tested as well.
bool has_icc_bytes(const FIICCPROFILE* record)
{
    return record && record->data && record->size > 0;
}

void deinitialise_freeimage()
{
    FreeImage_DeInitialise();
}

} // namespace

void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message)
{
    // FIF_UNKNOWN has no format name to look up, and the lookup may give null for others; both
    // print as "Unknown".
    const char* format = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(fif);
    std::cerr << std::endl;
    std::cerr << "FreeImage Error (fif=" << int(fif) << ", format=" << (format ? format : "Unknown")
              << " Format): '" << (message ? message : "") << "'" << std::endl;
    detail::note_freeimage_message(message);
}

void LCMS2ErrorHandler(cmsContext, cmsUInt32Number error_code, const char* text)
{
    std::cerr << "LCMS2 Error (" << error_code << "): " << (text ? text : "") << std::endl;
}

int image_freeimage::non_d50_profile_fallback = 0;
bool image_freeimage::ignore_non_d50_profile = false;

namespace {

// FreeImage asks libtiff for every EXIF tag it knows, and libtiff reports each one a picture
// does not carry as an "Internal error" of TIFFFieldWithTag: some 58 lines per TIFF in the
// operator's log that say nothing about the picture. Those are dropped; libtiff's other texts
// go to the debug log. A picture that really cannot be read is reported by the loader itself.
void libtiff_to_debug(const char* module, const char* format, va_list arguments)
{
    if ((module && std::strcmp(module, "TIFFFieldWithTag") == 0)
        || detail::libtiff_silence::active())
        return;
    // vsnprintf cuts longer texts at 511 characters and still terminates them.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qDebug("libtiff: %s: %s", module ? module : "", text);
}

} // namespace

void image_freeimage::init()
{
    // Threads that construct their first images together wait here until the one running the
    // set-up is done, so none uses FreeImage half initialised.
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(&FreeImageErrorHandler);
        cmsSetLogErrorHandler(&LCMS2ErrorHandler);
        TIFFSetErrorHandler(&libtiff_to_debug);
        TIFFSetWarningHandler(&libtiff_to_debug);
        std::atexit(&deinitialise_freeimage);
    });
}

image_freeimage::image_freeimage()
{
    init();
}

image_freeimage::image_freeimage(int width, int height, pixel_w value)
    : image_freeimage()
{
    allocate_8(width, height, value.w);
}

image_freeimage::image_freeimage(int width, int height, pixel<1, unsigned char> value)
    : image_freeimage()
{
    allocate_8(width, height, value[0]);
}

// Filled as whole 32-bit words, row by row. The delegated constructor has already completed, so
// the destructor still frees the bitmap if something here throws.
image_freeimage::image_freeimage(int width, int height, pixel_argb value)
    : image_freeimage()
{
    allocate_32(width, height);
    if (!bitmap_)
        return;
    const std::uint32_t word = value.value();
    const int w = this->width();
    detail::for_each_row_strip<image_freeimage>(
        this->height(), size(), [this, word, w](int first, int last) {
            for (int y = first; y <= last; ++y)
                std::fill_n(reinterpret_cast<std::uint32_t*>(data_row(y)), w, word);
        });
}

void image_freeimage::allocate_32(int width, int height)
{
    // FreeImage clears new pixels.
    bitmap_ = FreeImage_Allocate(width, height, 32, red_mask_32, green_mask_32, blue_mask_32);
}

void image_freeimage::allocate_8(int width, int height, unsigned char value)
{
    bitmap_ = FreeImage_Allocate(width, height, 8);
    if (!bitmap_)
        return;
    // Only the w pixels of a row are set, not the bytes FreeImage adds to bring the row to a
    // multiple of four.
    const int w = this->width();
    detail::for_each_row_strip<image_freeimage>(
        this->height(), size(), [this, value, w](int first, int last) {
            for (int y = first; y <= last; ++y)
                std::memset(data_row(y), value, std::size_t(w));
        });
}

// The clone brings its ICC record along, but handles cannot be shared, since each object closes
// its own. They are reopened from the record, so the copy gets transforms to and from sRGB even
// where the source had been given others through create_transform().
image_freeimage::image_freeimage(const image_freeimage& other)
    : image_freeimage()
{
    bitmap_ = other.bitmap_ ? FreeImage_Clone(other.bitmap_) : nullptr;
    const FIICCPROFILE* record = get_icc_profile();
    if (has_icc_bytes(record))
        open_profile_and_transforms(record->data, std::size_t(record->size));
}

image_freeimage& image_freeimage::operator=(const image_freeimage& other)
{
    // Releasing our own bitmap first would destroy the source of the clone.
    if (this == &other)
        return *this;
    if (bitmap_)
        detail::unload_bitmap(bitmap_);
    bitmap_ = other.bitmap_ ? FreeImage_Clone(other.bitmap_) : nullptr;
    // Comes after the clone because it attaches the record to bitmap_ and picks the transform
    // format from that bitmap's depth.
    set_icc_profile(other.get_icc_profile());
    return *this;
}

image_freeimage::image_freeimage(image_freeimage&& other) noexcept
    : bitmap_(other.bitmap_)
    , icc_profile_transform_(other.icc_profile_transform_)
    , icc_profile_transform_reverse_(other.icc_profile_transform_reverse_)
    , icc_profile_(other.icc_profile_)
{
    // Ownership has moved, so the source must forget the pointers or its destructor would free
    // them a second time.
    other.bitmap_ = nullptr;
    other.icc_profile_transform_ = nullptr;
    other.icc_profile_transform_reverse_ = nullptr;
    other.icc_profile_ = nullptr;
}

image_freeimage& image_freeimage::operator=(image_freeimage&& other) noexcept
{
    if (this == &other)
        return *this;
    // After release() our four pointers are null, so the swaps hand exactly those nulls to the
    // other object and leave it empty.
    release();
    std::swap(bitmap_, other.bitmap_);
    std::swap(icc_profile_transform_, other.icc_profile_transform_);
    std::swap(icc_profile_transform_reverse_, other.icc_profile_transform_reverse_);
    std::swap(icc_profile_, other.icc_profile_);
    return *this;
}

image_freeimage::~image_freeimage()
{
    release();
}

// Frees the bitmap, the profile handle and both transforms. Nulling the pointers afterwards keeps
// a later release() or the destructor from freeing them again, and the move assignment relies on
// it.
void image_freeimage::release()
{
    if (bitmap_)
        detail::unload_bitmap(bitmap_);
    if (icc_profile_)
        cmsCloseProfile(icc_profile_);
    if (icc_profile_transform_)
        cmsDeleteTransform(icc_profile_transform_);
    if (icc_profile_transform_reverse_)
        cmsDeleteTransform(icc_profile_transform_reverse_);
    bitmap_ = nullptr;
    icc_profile_ = nullptr;
    icc_profile_transform_ = nullptr;
    icc_profile_transform_reverse_ = nullptr;
}

// Takes ownership of the bitmap; null just drops the current one. Handing back the bitmap already
// held keeps it alive. The profile handle and the transforms are not touched, so a caller who
// changes the depth must see to them separately.
void image_freeimage::set_bitmap(FIBITMAP* bitmap)
{
    if (bitmap_ && bitmap_ != bitmap)
        detail::unload_bitmap(bitmap_);
    bitmap_ = bitmap;
}

// Takes over the ICC profile only, not the pixels. If the other image has none, the record of this
// one is removed too.
void image_freeimage::copy_impl_details(const image_freeimage& other)
{
    set_icc_profile(other.get_icc_profile());
}

int image_freeimage::width() const
{
    return bitmap_ ? int(FreeImage_GetWidth(bitmap_)) : 0;
}

int image_freeimage::height() const
{
    return bitmap_ ? int(FreeImage_GetHeight(bitmap_)) : 0;
}

// Whole bytes only: 48 bits give 6, while palette depths of 1 or 4 bits give 0.
int image_freeimage::bytes_per_pixel() const
{
    return bitmap_ ? int(FreeImage_GetBPP(bitmap_) / 8) : 0;
}

// Includes FreeImage's padding to four bytes: a 24-bit row of 5 pixels holds 15 bytes and reports
// 16. Step between rows with this, not with width times pixel size.
int image_freeimage::bytes_per_line() const
{
    return bitmap_ ? int(FreeImage_GetPitch(bitmap_)) : 0;
}

int image_freeimage::number_of_bitplanes() const
{
    const BITMAPINFOHEADER* header = bitmap_ ? FreeImage_GetInfoHeader(bitmap_) : nullptr;
    return header ? int(header->biPlanes) : 0;
}

unsigned char* image_freeimage::data() const
{
    return data_row(0);
}

unsigned char* image_freeimage::data_ptr() const
{
    return data_row(0);
}

// Gives writable pixels even from a const image, because constness covers the handle and not the
// bitmap behind it. The caller keeps y within 0 to height() - 1.
unsigned char* image_freeimage::data_row(int y) const
{
    return bitmap_ ? FreeImage_GetScanLine(bitmap_, y) : nullptr;
}

// Counts pixel bytes without row padding: 5 x 2 pixels at 24 bits give 30, although the two rows
// occupy 32.
std::size_t image_freeimage::size() const
{
    if (!bitmap_)
        return 0;
    return std::size_t(FreeImage_GetWidth(bitmap_)) * FreeImage_GetHeight(bitmap_)
        * (FreeImage_GetBPP(bitmap_) / 8);
}

// True from 8 bits per pixel up, which is where bytes_per_pixel() is at least 1; a 4-bit palette
// bitmap counts as false.
image_freeimage::operator bool() const
{
    return bitmap_ && FreeImage_GetBPP(bitmap_) > 7;
}

pixel_argb& image_freeimage::get(int x, int y) const
{
    const int bpp_ = bytes_per_pixel();
    // Also catches an image without a bitmap, whose depth is 0. The clamps below therefore do not
    // meet an upper bound of -1, for which std::clamp is undefined.
    assert_or_throw(bpp_ == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__, "bpp_==4");
    // Coordinates outside land on the border: in a picture 640 wide, x = -3 reads column 0 and x =
    // 700 reads column 639.
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return reinterpret_cast<pixel_argb*>(data_row(y))[x];
}

void image_freeimage::set_bytes_per_pixel(int n)
{
    if (!bitmap_)
        return;
    FIBITMAP* converted = nullptr;
    switch (n) {
    case 1:
        converted = FreeImage_ConvertTo8Bits(bitmap_);
        break;
    case 2:
        converted = FreeImage_ConvertToUINT16(bitmap_);
        break;
    case 3:
        converted = FreeImage_ConvertTo24Bits(bitmap_);
        break;
    case 4:
        converted = FreeImage_ConvertTo32Bits(bitmap_);
        break;
    case 6:
        converted = FreeImage_ConvertToRGB16(bitmap_);
        break;
    case 8:
        converted = FreeImage_ConvertToRGBA16(bitmap_);
        break;
    default:
        // Any other size leaves the bitmap and its ICC record as they were.
        return;
    }
    // FreeImage does not carry the ICC record over; the caller asked for bare pixels.
    if (converted)
        FreeImage_DestroyICCProfile(converted);
    // The old bitmap goes even when the conversion gave null, so the caller must test for an empty
    // image afterwards.
    detail::unload_bitmap(bitmap_);
    bitmap_ = converted;
}

namespace {

// Replaces `bitmap` by `converted`, carrying the ICC record across.
FIBITMAP* replace_keeping_icc(FIBITMAP* bitmap, FIBITMAP* converted)
{
    // This record belongs to the old bitmap, so its bytes have to be attached to the new one
    // before the old one is unloaded. A failed conversion returns null and the old bitmap is gone
    // all the same.
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (converted && has_icc_bytes(record))
        FreeImage_CreateICCProfile(converted, record->data, record->size);
    detail::unload_bitmap(bitmap);
    return converted;
}

} // namespace

void image_freeimage::convert_to_32_bits()
{
    if (!bitmap_ || bytes_per_pixel() == 4)
        return;
    bitmap_ = replace_keeping_icc(bitmap_, FreeImage_ConvertTo32Bits(bitmap_));
}

void image_freeimage::convert_to_64_bits()
{
    if (!bitmap_ || bytes_per_pixel() == 8)
        return;
    bitmap_ = replace_keeping_icc(bitmap_, FreeImage_ConvertToRGBA16(bitmap_));
}

// Averages the first three channels with equal weight and ignores the fourth. Bitmaps below 16
// bits are left alone; above that only 4 or 8 bytes per pixel pass the check, so a 24-bit picture
// has to be converted first. The new bitmap carries no ICC record.
void image_freeimage::convert_to_8_bits()
{
    if (!bitmap_ || FreeImage_GetBPP(bitmap_) < 16)
        return;
    const int bpp = bytes_per_pixel();
    assert_or_throw(
        bpp == 4 || bpp == 8, __FILE__, __LINE__, __PRETTY_FUNCTION__, "bpp==4||bpp==8");
    const int w = width();
    const int h = height();
    FIBITMAP* grey = FreeImage_Allocate(w, h, 8);
    // Without memory for the result the source is dropped too: callers find an empty image, not
    // one still at the old depth.
    if (!grey) {
        detail::unload_bitmap(bitmap_);
        bitmap_ = nullptr;
        return;
    }
    FIBITMAP* source = bitmap_;
    detail::for_each_row_strip<image_freeimage>(h, size(), [=](int first, int last) {
        for (int y = first; y <= last; ++y) {
            unsigned char* out = FreeImage_GetScanLine(grey, y);
            // For example, channels 10, 20 and 40 sum to 70 and give 23, the fraction being cut
            // off.
            if (bpp == 4) {
                const unsigned char* in = FreeImage_GetScanLine(source, y);
                for (int x = 0; x < w; ++x)
                    out[x] = static_cast<unsigned char>(
                        (unsigned(in[4 * x]) + in[4 * x + 1] + in[4 * x + 2]) / 3);
            } else {
                // 768 is 3 * 256, averaging and reducing 16 bits to 8 in one division: three
                // channels of 65535 sum to 196605 and give 255.
                const auto* in
                    = reinterpret_cast<const std::uint16_t*>(FreeImage_GetScanLine(source, y));
                for (int x = 0; x < w; ++x)
                    out[x] = static_cast<unsigned char>(
                        (unsigned(in[4 * x]) + in[4 * x + 1] + in[4 * x + 2]) / 768);
            }
        }
    });
    detail::unload_bitmap(bitmap_);
    bitmap_ = grey;
}

// The record belongs to the bitmap: callers must not free it, and it is gone once the bitmap is
// unloaded or given another profile.
FIICCPROFILE* image_freeimage::get_icc_profile() const
{
    return bitmap_ ? FreeImage_GetICCProfile(bitmap_) : nullptr;
}

// Overwrites icc_profile_ without closing it, so callers close the old handle first. Little CMS
// keeps its own copy of the bytes, and the caller's buffer may go afterwards. If the bytes are no
// valid profile the handle is null, and create_transform() then drops the old transforms and
// reports it.
void image_freeimage::open_profile_and_transforms(const void* bytes, std::size_t size)
{
    icc_profile_ = cmsOpenProfileFromMem(bytes, cmsUInt32Number(size));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    create_transform(icc_profile_, srgb, 0);
    // A finished transform no longer needs its profiles, so the temporary sRGB one can be closed
    // here.
    if (srgb)
        cmsCloseProfile(srgb);
}

void image_freeimage::set_icc_profile(FIICCPROFILE* record)
{
    if (has_icc_bytes(record)) {
        // The record may be our own bitmap's, which attaching a new one frees.
        const auto* first = static_cast<const unsigned char*>(record->data);
        const std::vector<unsigned char> bytes(first, first + record->size);
        if (bitmap_)
            FreeImage_CreateICCProfile(
                bitmap_, const_cast<unsigned char*>(bytes.data()), long(bytes.size()));
        if (icc_profile_)
            cmsCloseProfile(icc_profile_);
        open_profile_and_transforms(bytes.data(), bytes.size());
        return;
    }
    if (bitmap_)
        FreeImage_DestroyICCProfile(bitmap_);
    if (icc_profile_)
        cmsCloseProfile(icc_profile_);
    icc_profile_ = nullptr;
}

void image_freeimage::set_icc_profile(void* profile)
{
    // Serialised before the old handle is closed: the caller may hand us our own handle.
    std::vector<unsigned char> bytes;
    if (profile) {
        cmsUInt32Number length = 0;
        // The first call, without a buffer, only asks for the length; the second writes the
        // profile into a buffer of that size.
        if (cmsSaveProfileToMem(profile, nullptr, &length) && length > 0) {
            bytes.resize(length);
            if (!cmsSaveProfileToMem(profile, bytes.data(), &length))
                bytes.clear();
        }
    }
    if (icc_profile_)
        cmsCloseProfile(icc_profile_);
    icc_profile_ = nullptr;
    if (!profile) {
        if (bitmap_)
            FreeImage_DestroyICCProfile(bitmap_);
        return;
    }
    if (bitmap_ && !bytes.empty())
        FreeImage_CreateICCProfile(bitmap_, bytes.data(), long(bytes.size()));
    open_profile_and_transforms(bytes.data(), bytes.size());
}

// Compares the illuminant in the attached record with D50 as exact fixed-point numbers, avoiding
// floating-point tolerance. Without a bitmap, an open profile or a long enough record the answer
// is false.
bool image_freeimage::profile_is_d50() const
{
    if (!icc_profile_ || !bitmap_)
        return false;
    const FIICCPROFILE* record = get_icc_profile();
    // The PCS illuminant lies at bytes 68 to 79 of the 128-byte header; a shorter record has
    // none to compare.
    if (!has_icc_bytes(record) || record->size < 80)
        return false;
    const auto* header = static_cast<const unsigned char*>(record->data);
    // ICC numbers are big-endian with 16 fraction bits. D50's X of 0.9642 is stored as 00 00 F6
    // D6, which is 63190, or 0.9642 * 65536 rounded. memcpy avoids any demand on the alignment of
    // the record.
    const auto read_s15fixed16 = [header](int offset) {
        std::uint32_t raw;
        std::memcpy(&raw, header + offset, sizeof raw);
        return std::int32_t(cmsAdjustEndianess32(raw));
    };
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    return read_s15fixed16(68) == cmsDoubleTo15Fixed16(d50->X)
        && read_s15fixed16(72) == cmsDoubleTo15Fixed16(d50->Y)
        && read_s15fixed16(76) == cmsDoubleTo15Fixed16(d50->Z);
}

void image_freeimage::create_transform(
    cmsHPROFILE from_profile, cmsHPROFILE to_profile, cmsUInt32Number flags)
{
    // The old pair goes before anything is checked, so a failure below leaves no transforms
    // instead of ones for the previous profile.
    destroy_transforms();
    if (!from_profile) {
        std::cerr << __func__ << " from_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    if (!to_profile) {
        std::cerr << __func__ << " to_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    // The pixel format is fixed when a transform is created: 16-bit channels above 32 bits per
    // pixel, otherwise 8-bit blue, green, red, alpha, also when there is no bitmap yet. After a
    // change between the two the transforms must be created again.
    const bool wide = bitmap_ && FreeImage_GetBPP(bitmap_) > 32;
    const cmsUInt32Number format = wide ? TYPE_RGBA_16 : TYPE_BGRA_8;
    // 8-bit pictures between matrix-shaper profiles go through whole rows at a time, with Little
    // CMS's own tables.
    cmsContext context = wide ? nullptr : detail::matrix_shaper_context();
    icc_profile_transform_ = cmsCreateTransformTHR(
        context, from_profile, format, to_profile, format, INTENT_PERCEPTUAL, flags);
    if (!icc_profile_transform_)
        std::cerr << __func__ << " failed to create icc_profile_transform!" << std::endl;
    // Created independently of the forward one, so either may be null on its own and must be
    // tested before use.
    icc_profile_transform_reverse_ = cmsCreateTransformTHR(
        context, to_profile, format, from_profile, format, INTENT_PERCEPTUAL, flags);
    if (!icc_profile_transform_reverse_)
        std::cerr << __func__ << " failed to create icc_profile_transform_reverse!" << std::endl;
}

void image_freeimage::create_transform(cmsHPROFILE to_profile)
{
    create_transform(icc_profile_, to_profile, 0);
}

// With the null-transform flag Little CMS passes colours through unchanged, so code that expects a
// transform can run without altering the picture. It still needs an open profile, or
// create_transform() gives up.
void image_freeimage::create_dummy_transform()
{
    create_transform(icc_profile_, icc_profile_, cmsFLAGS_NULLTRANSFORM);
}

void image_freeimage::destroy_transforms()
{
    if (icc_profile_transform_)
        cmsDeleteTransform(icc_profile_transform_);
    if (icc_profile_transform_reverse_)
        cmsDeleteTransform(icc_profile_transform_reverse_);
    icc_profile_transform_ = nullptr;
    icc_profile_transform_reverse_ = nullptr;
}

} // namespace ov
