#include "ov/image/jpeg_codec.h"

#include "ov/image/image_freeimage.h"
#include "ov/image/idle_processors.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/jpeg_entropy.h"
#include "ov/image/pixel_memory.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace ov::detail {

namespace {

// libjpeg's errors and warnings, reported the way FreeImage's reader and writer report them.
struct error_manager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void to_freeimage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    FreeImage_OutputMessageProc(FIF_JPEG, "%s", text);
}

// FreeImage carries on after a marker libjpeg does not know; every other error ends the
// picture.
void on_error(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    if (cinfo->err->msg_code == JERR_UNKNOWN_MARKER)
        return;
    std::longjmp(reinterpret_cast<error_manager*>(cinfo->err)->jump, 1);
}

// As libjpeg's own: only the first warning of a picture is shown.
void on_message(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    if (cinfo->err->num_warnings == 0)
        (*cinfo->err->output_message)(cinfo);
    ++cinfo->err->num_warnings;
}

void install(error_manager& errors)
{
    jpeg_std_error(&errors.base);
    errors.base.error_exit = &on_error;
    errors.base.emit_message = &on_message;
    errors.base.output_message = &to_freeimage;
}

// The header as FreeImage's reader sees it (resolution, ICC profile), without the pixels.
FIBITMAP* freeimage_header(const QByteArray& bytes)
{
    FIMEMORY* stream = FreeImage_OpenMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    if (!stream)
        return nullptr;
    FIBITMAP* header
        = FreeImage_LoadFromMemory(FIF_JPEG, stream, FIF_LOAD_NOPIXELS | JPEG_ACCURATE);
    FreeImage_CloseMemory(stream);
    return header;
}

// The decoding proper, kept free of objects with destructors: libjpeg's errors jump back into
// it.
bool decode_rows(
    jpeg_decompress_struct& cinfo, error_manager& errors, FIBITMAP*& bitmap, bool& handled)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.num_components != 3
        || (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB))
        return true;
    handled = true;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    bitmap = allocate_bitmap(FIT_BITMAP, int(cinfo.output_width), int(cinfo.output_height), 32,
        FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!bitmap) {
        FreeImage_OutputMessageProc(FIF_JPEG, "not enough memory for the picture");
        return false;
    }
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = FreeImage_GetScanLine(bitmap, int(first + i));
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void ignore_message(j_common_ptr)
{
}

// The sampling of FreeImage's flags as (horizontal, vertical) of the luminance; the chrominance
// is never sampled more than once. {0, 0}: libjpeg's default.
std::pair<int, int> luminance_sampling(int flags)
{
    if ((flags & JPEG_SUBSAMPLING_411) == JPEG_SUBSAMPLING_411)
        return { 4, 1 };
    if ((flags & JPEG_SUBSAMPLING_420) == JPEG_SUBSAMPLING_420)
        return { 2, 2 };
    if ((flags & JPEG_SUBSAMPLING_422) == JPEG_SUBSAMPLING_422)
        return { 2, 1 };
    if ((flags & JPEG_SUBSAMPLING_444) == JPEG_SUBSAMPLING_444)
        return { 1, 1 };
    return { 0, 0 };
}

void set_sampling(jpeg_compress_struct& cinfo, int flags)
{
    const auto [h0, v0] = luminance_sampling(flags);
    if (h0 == 0)
        return;
    cinfo.comp_info[0].h_samp_factor = h0;
    cinfo.comp_info[0].v_samp_factor = v0;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
}

// Rows per MCU: libjpeg's default samples the luminance twice in both directions.
int rows_per_mcu(int flags)
{
    const int v0 = luminance_sampling(flags).second;
    return 8 * (v0 == 0 ? 2 : v0);
}

// A worker's buffer for the strips it encodes, kept from one picture to the next: a fresh buffer
// per strip, grown while libjpeg writes, faults its pages in every time.
struct reused_buffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t capacity = 0;

    // At least `wanted` bytes, the first `kept` of them kept.
    void reserve(std::size_t wanted, std::size_t kept)
    {
        if (wanted <= capacity)
            return;
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[wanted]);
        if (kept > 0)
            std::memcpy(larger.get(), data.get(), kept);
        data = std::move(larger);
        capacity = wanted;
    }
};

// libjpeg's destination into a reused buffer.
struct buffer_destination {
    jpeg_destination_mgr base {};
    reused_buffer* buffer = nullptr;
    std::size_t size = 0; // the bytes written, once the picture is finished

    explicit buffer_destination(reused_buffer& into)
        : buffer(&into)
    {
        base.init_destination = &start;
        base.empty_output_buffer = &grow;
        base.term_destination = &end;
    }

private:
    static buffer_destination& of(j_compress_ptr cinfo)
    {
        return *reinterpret_cast<buffer_destination*>(cinfo->dest);
    }
    static void start(j_compress_ptr cinfo)
    {
        buffer_destination& d = of(cinfo);
        d.buffer->reserve(std::size_t(1) << 16, 0);
        d.base.next_output_byte = d.buffer->data.get();
        d.base.free_in_buffer = d.buffer->capacity;
        d.size = 0;
    }
    // Called with the buffer full.
    static boolean grow(j_compress_ptr cinfo)
    {
        buffer_destination& d = of(cinfo);
        const std::size_t used = d.buffer->capacity;
        d.buffer->reserve(2 * used, used);
        d.base.next_output_byte = d.buffer->data.get() + used;
        d.base.free_in_buffer = d.buffer->capacity - used;
        return TRUE;
    }
    static void end(j_compress_ptr cinfo)
    {
        buffer_destination& d = of(cinfo);
        d.size = d.buffer->capacity - d.base.free_in_buffer;
    }
};

// Where libjpeg writes: a file, a reused buffer, or else a buffer it allocates.
struct jpeg_destination {
    std::FILE* file = nullptr;
    unsigned char** bytes = nullptr;
    unsigned long* size = nullptr;
    buffer_destination* reused = nullptr;
};

// Rows [first, first + count) of the bitmap as a picture of their own, written to `to` the way
// FreeImage writes its 24-bit copy with `flags`.
bool encode_rows(jpeg_compress_struct& cinfo, error_manager& errors, FIBITMAP* bitmap, int flags,
    int first, int count, const jpeg_destination& to)
{
    if (setjmp(errors.jump))
        return false;
    if (to.file)
        jpeg_stdio_dest(&cinfo, to.file);
    else if (to.reused)
        cinfo.dest = &to.reused->base;
    else
        jpeg_mem_dest(&cinfo, to.bytes, to.size);
    cinfo.image_width = FreeImage_GetWidth(bitmap);
    cinfo.image_height = JDIMENSION(count);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    // FreeImage's writer: resolution in dots per inch, the sampling and quality of the flags.
    cinfo.X_density = std::uint16_t(0.5 + 0.0254 * FreeImage_GetDotsPerMeterX(bitmap));
    cinfo.Y_density = std::uint16_t(0.5 + 0.0254 * FreeImage_GetDotsPerMeterY(bitmap));
    cinfo.density_unit = 1;
    set_sampling(cinfo, flags);
    const int quality = (flags & 0x7F) == 0 ? 75 : (flags & 0x7F);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    // The profile as FreeImage writes it: "ICC_PROFILE", the marker's number and the count.
    const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap);
    if (icc && icc->size > 0 && icc->data) {
        constexpr long most = 65519; // data bytes per APP2 marker
        JOCTET marker[14 + most];
        std::memcpy(marker, "ICC_PROFILE", 12);
        const long size = long(icc->size);
        for (long at = 0; at < size; at += most) {
            const long length = std::min(size - at, most);
            marker[12] = JOCTET(at / most + 1);
            marker[13] = JOCTET(size / most + 1);
            std::memcpy(marker + 14, static_cast<const JOCTET*>(icc->data) + at, length);
            jpeg_write_marker(&cinfo, JPEG_APP0 + 2, marker, unsigned(length + 14));
        }
    }

    JSAMPROW rows[16];
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION done = cinfo.next_scanline;
        const JDIMENSION rows_now = std::min<JDIMENSION>(16, cinfo.image_height - done);
        for (JDIMENSION i = 0; i < rows_now; ++i)
            rows[i] = FreeImage_GetScanLine(bitmap, first + int(done + i));
        jpeg_write_scanlines(&cinfo, rows, rows_now);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Rows [first, first + count) as a picture of their own. `quiet`: libjpeg's complaints are
// dropped (a strip that fails is written again in one pass, which reports them).
bool encode(
    FIBITMAP* bitmap, int flags, int first, int count, bool quiet, const jpeg_destination& to)
{
    jpeg_compress_struct cinfo;
    error_manager errors;
    install(errors);
    if (quiet)
        errors.base.output_message = &ignore_message;
    cinfo.err = &errors.base;
    jpeg_create_compress(&cinfo);
    const bool encoded = encode_rows(cinfo, errors, bitmap, flags, first, count, to);
    jpeg_destroy_compress(&cinfo);
    return encoded;
}

bool encode_strip(FIBITMAP* bitmap, int flags, int first, int count, jpeg_strip& strip)
{
    thread_local reused_buffer buffer;
    buffer_destination destination(buffer);
    return encode(bitmap, flags, first, count, true, { nullptr, nullptr, nullptr, &destination })
        && read_jpeg_strip(buffer.data.get(), destination.size, strip);
}

// The picture encoded in `pieces` strips of whole MCU rows on the workers and joined: the same
// bytes as one pass writes. False when a strip could not be written or joined.
bool encode_in_strips(FIBITMAP* bitmap, int flags, int pieces, std::vector<std::uint8_t>& out)
{
    const int height = int(FreeImage_GetHeight(bitmap));
    const int mcu_height = rows_per_mcu(flags);
    const int mcu_rows = (height + mcu_height - 1) / mcu_height;
    // Indexed by a strip's first MCU row; the rows no strip starts at stay empty.
    auto strips = std::vector<jpeg_strip>(std::size_t(mcu_rows));
    std::atomic<bool> failed { false };
    run_strips(image_worker_pool<image_freeimage>(image_worker_count()), 0, mcu_rows,
        std::min(pieces, mcu_rows), [&](int first, int last) {
            const int top = first * mcu_height;
            const int rows = std::min(height, (last + 1) * mcu_height) - top;
            if (!encode_strip(bitmap, flags, top, rows, strips[std::size_t(first)]))
                failed = true;
        });
    if (failed)
        return false;
    std::vector<jpeg_strip> joined;
    for (jpeg_strip& strip : strips) {
        if (!strip.header.empty())
            joined.push_back(std::move(strip));
    }
    return join_jpeg_strips(joined, height, out);
}

} // namespace

int jpeg_strip_count_for(FIBITMAP* bitmap, int flags, int idle)
{
    const int height = int(FreeImage_GetHeight(bitmap));
    if (height > 0xFFFF)
        return 1; // libjpeg refuses it; let the one pass say so
    if (idle < jpeg_strip_idle_processors)
        return 1;
    // Strips of about 128 rows.
    const int mcu_height = rows_per_mcu(flags);
    const int mcu_rows = (height + mcu_height - 1) / mcu_height;
    const std::size_t bytes = std::size_t(FreeImage_GetWidth(bitmap)) * std::size_t(height) * 4;
    return std::min(row_batch_count(mcu_rows, bytes, std::max(1, 128 / mcu_height)), mcu_rows);
}

int jpeg_strip_count(FIBITMAP* bitmap, int flags)
{
    return jpeg_strip_count_for(bitmap, flags, idle_processor_count());
}

bool encode_jpeg(
    FIBITMAP* bitmap, int flags, int strips, std::vector<std::uint8_t>& out, bool* joined)
{
    out.clear();
    const bool in_strips = strips > 1 && encode_in_strips(bitmap, flags, strips, out);
    if (joined)
        *joined = in_strips;
    if (in_strips)
        return true;
    out.clear();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const bool encoded = encode(
        bitmap, flags, 0, int(FreeImage_GetHeight(bitmap)), false, { nullptr, &bytes, &size });
    if (encoded)
        out.assign(bytes, bytes + size);
    std::free(bytes);
    return encoded;
}

jpeg_decoding decode_jpeg(const QByteArray& bytes)
{
    jpeg_decoding result;
    FIBITMAP* header = freeimage_header(bytes);
    if (!header)
        return result;

    jpeg_decompress_struct cinfo;
    error_manager errors;
    install(errors);
    cinfo.err = &errors.base;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    FIBITMAP* bitmap = nullptr;
    bool handled = false;
    const bool decoded = decode_rows(cinfo, errors, bitmap, handled);
    jpeg_destroy_decompress(&cinfo);
    result.handled = handled;
    if (handled && decoded && bitmap) {
        // What FreeImage's reader took from the header and the loader carried over.
        FreeImage_SetDotsPerMeterX(bitmap, FreeImage_GetDotsPerMeterX(header));
        FreeImage_SetDotsPerMeterY(bitmap, FreeImage_GetDotsPerMeterY(header));
        const FIICCPROFILE* icc = FreeImage_GetICCProfile(header);
        if (icc && icc->data && icc->size > 0)
            FreeImage_CreateICCProfile(bitmap, icc->data, icc->size);
        result.bitmap = bitmap;
    } else {
        unload_bitmap(bitmap);
    }
    FreeImage_Unload(header);
    return result;
}

bool can_write_jpeg(FIBITMAP* bitmap)
{
    const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap);
    return bitmap && FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 32
        && !(icc && (icc->flags & FIICC_COLOR_IS_CMYK)) && FreeImage_GetWidth(bitmap) > 0
        && FreeImage_GetHeight(bitmap) > 0;
}

bool write_jpeg(FIBITMAP* bitmap, const std::string& path, int flags, std::string& error)
{
    return write_jpeg(bitmap, path, flags, jpeg_strip_count(bitmap, flags), error);
}

bool write_jpeg(
    FIBITMAP* bitmap, const std::string& path, int flags, int strips, std::string& error)
{
    // In one pass the encoder writes through this buffer, which outlives the file: it flushes
    // into it when closed.
    std::vector<char> buffer;
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bool written = false;
    if (strips > 1 && encode_in_strips(bitmap, flags, strips, bytes)) {
        written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    } else {
        buffer.resize(1 << 20);
        std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
        if (!encode(bitmap, flags, 0, int(FreeImage_GetHeight(bitmap)), false,
                { file.get(), nullptr, nullptr })) {
            error = "libjpeg could not write it";
            return false;
        }
        written = true;
    }
    if (!written || std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace ov::detail
