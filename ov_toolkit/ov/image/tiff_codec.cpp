#include "ov/image/tiff_codec.h"

#include "ov/image/image_freeimage.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/pixel_memory.h"
#include "ov/image/tiff_lzw.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace ov::detail {

namespace {

thread_local int silenced = 0;

} // namespace

libtiff_silence::libtiff_silence()
{
    ++silenced;
}

libtiff_silence::~libtiff_silence()
{
    --silenced;
}

bool libtiff_silence::active()
{
    return silenced > 0;
}

namespace {

int memory_close(thandle_t)
{
    return 0;
}

int memory_map(thandle_t, void**, toff_t*)
{
    return 0;
}

void memory_unmap(thandle_t, void*, toff_t)
{
}

// A TIFF file's bytes, read in place by several libtiff handles at once.
struct memory_source {
    const unsigned char* data;
    toff_t size;
    toff_t at;
};

tmsize_t source_read(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<memory_source*>(handle);
    const toff_t available = source->at < source->size ? source->size - source->at : 0;
    const tmsize_t n = tmsize_t(std::min<toff_t>(available, toff_t(size)));
    std::memcpy(buffer, source->data + source->at, std::size_t(n));
    source->at += toff_t(n);
    return n;
}

tmsize_t source_write(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t source_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<memory_source*>(handle);
    if (whence == SEEK_SET)
        source->at = offset;
    else if (whence == SEEK_CUR)
        source->at += offset;
    else
        source->at = source->size + offset;
    return source->at;
}

toff_t source_size(thandle_t handle)
{
    return static_cast<memory_source*>(handle)->size;
}

TIFF* open_source(memory_source& source)
{
    return TIFFClientOpen("", "rm", &source, &source_read, &source_write, &source_seek,
        &memory_close, &source_size, &memory_map, &memory_unmap);
}

// Whether FreeImage reads the picture as 24-bit RGB from strips with its generic strip reader.
bool is_plain_rgb(TIFF* tiff)
{
    std::uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, format = SAMPLEFORMAT_UINT;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    return !TIFFIsTiled(tiff) && photometric == PHOTOMETRIC_RGB && samples == 3 && bits == 8
        && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT;
}

// Where our own LZW decoder may take a strip's bytes from the file instead of libtiff: the
// strips are LZW (without or with horizontal differencing) in the usual bit order.
struct strip_source {
    bool lzw = false;
    bool differenced = false;
};

strip_source own_decoding(TIFF* tiff)
{
    std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE,
                  fill_order = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_LZW)
        return {};
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fill_order);
    if (fill_order != FILLORDER_MSB2LSB
        || (predictor != PREDICTOR_NONE && predictor != PREDICTOR_HORIZONTAL))
        return {};
    return { true, predictor == PREDICTOR_HORIZONTAL };
}

// Decodes strip `strip` with our LZW decoder into `out` (`size` bytes and the decoder's slack),
// reading the bytes libtiff would read for it. False when libtiff must decode it: its byte
// count is one libtiff reads in a way of its own (none, or far more than the strip needs), it
// lies past the end of the file, or the decoder leaves it to libtiff.
bool decode_own(
    TIFF* tiff, const QByteArray& bytes, std::uint32_t strip, unsigned char* out, std::size_t size)
{
    if (strip >= TIFFNumberOfStrips(tiff))
        return false;
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, strip);
    const std::uint64_t count = TIFFGetStrileByteCount(tiff, strip);
    const std::uint64_t file_size = std::uint64_t(bytes.size());
    if (count == 0 || count > file_size || offset > file_size - count)
        return false;
    if (count > 1024 * 1024) {
        const tmsize_t strip_size = TIFFStripSize(tiff);
        if (strip_size != 0 && (count - 4096) / 10 > std::uint64_t(strip_size))
            return false;
    }
    return lzw_decode(reinterpret_cast<const unsigned char*>(bytes.constData()) + offset,
        std::size_t(count), out, size);
}

// Decodes the strips [first, last] into the bitmap's rows; false when one is incomplete.
// LZW strips go through our decoder, the rest (and any strip it leaves) through libtiff.
bool decode_strips(const QByteArray& bytes, FIBITMAP* bitmap, int first, int last)
{
    const libtiff_silence quiet;
    memory_source source { reinterpret_cast<const unsigned char*>(bytes.constData()),
        toff_t(bytes.size()), 0 };
    TIFF* tiff = open_source(source);
    if (!tiff)
        return false;
    const std::uint32_t width = FreeImage_GetWidth(bitmap);
    const std::uint32_t height = FreeImage_GetHeight(bitmap);
    std::uint32_t rows_per_strip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::max<std::uint32_t>(1, std::min(rows_per_strip, height));
    const tmsize_t line = TIFFScanlineSize(tiff);
    bool ok = line == tmsize_t(width) * 3;
    const strip_source own = own_decoding(tiff);
    std::vector<unsigned char> strip(
        ok ? std::size_t(line) * rows_per_strip + lzw_output_slack : 0);
    for (int s = first; s <= last && ok; ++s) {
        const std::uint32_t top = std::uint32_t(s) * rows_per_strip;
        const std::uint32_t rows = std::min(rows_per_strip, height - top);
        const tmsize_t wanted = tmsize_t(rows) * line;
        const std::uint32_t index = TIFFComputeStrip(tiff, top, 0);
        // libtiff undoes the differencing itself.
        bool differenced = false;
        if (own.lzw && decode_own(tiff, bytes, index, strip.data(), std::size_t(wanted)))
            differenced = own.differenced;
        else
            ok = TIFFReadEncodedStrip(tiff, index, strip.data(), wanted) == wanted;
        for (std::uint32_t r = 0; r < rows && ok; ++r) {
            const unsigned char* in = strip.data() + std::size_t(r) * std::size_t(line);
            unsigned char* out = FreeImage_GetScanLine(bitmap, int(top + r));
            if (differenced) {
                unsigned char red = 0, green = 0, blue = 0;
                for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
                    red = (unsigned char)(red + in[0]);
                    green = (unsigned char)(green + in[1]);
                    blue = (unsigned char)(blue + in[2]);
                    out[0] = blue;
                    out[1] = green;
                    out[2] = red;
                    out[3] = 0xFF;
                }
            } else {
                for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = 0xFF;
                }
            }
        }
    }
    TIFFClose(tiff);
    return ok;
}

// The tags of FreeImage's writer for a 32-bit RGBA bitmap that describe the pixels. (libtiff
// writes the directory sorted by tag, whatever the order they were set in.)
void set_layout(TIFF* tiff, FIBITMAP* bitmap)
{
    std::uint16_t extra[1] = { EXTRASAMPLE_UNASSALPHA };
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(FreeImage_GetWidth(bitmap)));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(FreeImage_GetHeight(bitmap)));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(4));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
}

void set_compression(TIFF* tiff)
{
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, 2);
}

// Compresses strips [first, last] of the bitmap into `strips` as libtiff's writer does with
// LZW and horizontal differencing: the same bytes, from our own encoder.
void compress_strips(FIBITMAP* bitmap, std::uint32_t rows_per_strip, int first, int last,
    std::vector<std::vector<unsigned char>>& strips)
{
    const std::uint32_t width = FreeImage_GetWidth(bitmap);
    const std::uint32_t height = FreeImage_GetHeight(bitmap);
    const std::size_t row_bytes = std::size_t(width) * 4;
    std::vector<unsigned char> row(row_bytes);
    lzw_encoder encoder;
    for (int s = first; s <= last; ++s) {
        const std::uint32_t top = std::uint32_t(s) * rows_per_strip;
        const std::uint32_t count = std::min(rows_per_strip, height - top);
        encoder.start();
        for (std::uint32_t r = 0; r < count; ++r) {
            const unsigned char* in = FreeImage_GetScanLine(bitmap, int(top + r));
            unsigned char* out = row.data();
            // TIFF keeps red, green, blue, alpha; each sample goes as its difference from the
            // same sample of the pixel to its left.
            unsigned char red = 0, green = 0, blue = 0, alpha = 0;
            for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = (unsigned char)(in[2] - red);
                out[1] = (unsigned char)(in[1] - green);
                out[2] = (unsigned char)(in[0] - blue);
                out[3] = (unsigned char)(in[3] - alpha);
                red = in[2];
                green = in[1];
                blue = in[0];
                alpha = in[3];
            }
            encoder.add(row.data(), row_bytes);
        }
        encoder.finish();
        strips[std::size_t(s)].assign(encoder.data(), encoder.data() + encoder.size());
    }
}

} // namespace

FIBITMAP* decode_tiff(const QByteArray& bytes)
{
    memory_source source { reinterpret_cast<const unsigned char*>(bytes.constData()),
        toff_t(bytes.size()), 0 };
    // FreeImage's reading of the header below reports what libtiff finds in it.
    std::optional<libtiff_silence> quiet(std::in_place);
    TIFF* tiff = open_source(source);
    quiet.reset();
    if (!tiff)
        return nullptr;
    std::uint32_t width = 0, height = 0, rows_per_strip = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    const bool plain = is_plain_rgb(tiff) && width > 0 && height > 0 && width < (1u << 30)
        && height < (1u << 30);
    TIFFClose(tiff);
    if (!plain)
        return nullptr;

    // The resolution and the profile as FreeImage's reader takes them.
    FIMEMORY* stream = FreeImage_OpenMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    FIBITMAP* header
        = stream ? FreeImage_LoadFromMemory(FIF_TIFF, stream, FIF_LOAD_NOPIXELS) : nullptr;
    if (stream)
        FreeImage_CloseMemory(stream);
    if (!header)
        return nullptr;
    FIBITMAP* bitmap = allocate_bitmap(FIT_BITMAP, int(width), int(height), 32, FI_RGBA_RED_MASK,
        FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!bitmap || FreeImage_GetWidth(header) != width || FreeImage_GetHeight(header) != height) {
        unload_bitmap(bitmap);
        FreeImage_Unload(header);
        return nullptr;
    }
    rows_per_strip = std::max<std::uint32_t>(1, std::min(rows_per_strip, height));
    const int strips = int((height + rows_per_strip - 1) / rows_per_strip);
    std::atomic<bool> complete { true };
    for_each_row_batch<image_freeimage>(strips, std::size_t(width) * height * 4,
        std::max(1, int(64 / rows_per_strip)), [&](int first, int last) {
            if (!decode_strips(bytes, bitmap, first, last))
                complete = false;
        });
    if (!complete) {
        unload_bitmap(bitmap);
        FreeImage_Unload(header);
        return nullptr;
    }
    FreeImage_SetDotsPerMeterX(bitmap, FreeImage_GetDotsPerMeterX(header));
    FreeImage_SetDotsPerMeterY(bitmap, FreeImage_GetDotsPerMeterY(header));
    const FIICCPROFILE* icc = FreeImage_GetICCProfile(header);
    if (icc && icc->data && icc->size > 0)
        FreeImage_CreateICCProfile(bitmap, icc->data, icc->size);
    FreeImage_Unload(header);
    return bitmap;
}

bool can_write_tiff(FIBITMAP* bitmap, int flags)
{
    if (!bitmap || flags != TIFF_LZW || FreeImage_GetImageType(bitmap) != FIT_BITMAP
        || FreeImage_GetBPP(bitmap) != 32 || FreeImage_GetWidth(bitmap) == 0
        || FreeImage_GetHeight(bitmap) == 0 || FreeImage_GetThumbnail(bitmap))
        return false;
    const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap);
    if (icc && (icc->flags & FIICC_COLOR_IS_CMYK))
        return false;
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
        if (FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), bitmap) > 0)
            return false;
    return true;
}

bool write_tiff(FIBITMAP* bitmap, const std::string& path, std::string& error)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) {
        error = std::strerror(errno);
        return false;
    }
    set_layout(tiff, bitmap);
    const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap);
    if (icc && icc->size && icc->data)
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(icc->size), icc->data);
    const std::uint32_t rows_per_strip = TIFFDefaultStripSize(tiff, std::uint32_t(-1));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION,
        double((unsigned long)(0.5 + 0.0254 * FreeImage_GetDotsPerMeterX(bitmap))));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION,
        double((unsigned long)(0.5 + 0.0254 * FreeImage_GetDotsPerMeterY(bitmap))));
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, std::uint32_t(0));
    set_compression(tiff);

    // Every strip is compressed on its own (LZW starts afresh at each), so they are made on the
    // workers and written in their order.
    const std::uint32_t height = FreeImage_GetHeight(bitmap);
    const int strip_count = int((height + rows_per_strip - 1) / rows_per_strip);
    std::vector<std::vector<unsigned char>> strips(static_cast<std::size_t>(strip_count));
    const std::size_t bytes = std::size_t(FreeImage_GetWidth(bitmap)) * height * 4;
    for_each_row_batch<image_freeimage>(strip_count, bytes, std::max(1, int(64 / rows_per_strip)),
        [&](int first, int last) { compress_strips(bitmap, rows_per_strip, first, last, strips); });
    bool ok = true;
    for (int s = 0; s < strip_count && ok; ++s)
        ok = TIFFWriteRawStrip(tiff, std::uint32_t(s), strips[std::size_t(s)].data(),
                 tmsize_t(strips[std::size_t(s)].size()))
            >= 0;
    ok = ok && TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    if (!ok)
        error = "libtiff could not write it";
    return ok;
}

} // namespace ov::detail
