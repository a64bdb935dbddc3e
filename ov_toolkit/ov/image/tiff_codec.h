#pragma once

#include <QtCore/QByteArray>

#include <FreeImage.h>

#include <string>

namespace ov::detail {

// TIFF from and to the image library's 32-bit bitmaps with the libtiff that FreeImage uses and
// FreeImage's tags and settings, so that files are the same bytes as FreeImage's writer gives,
// but with the strips compressed on the image workers instead of one after another.

// Decodes the first picture of a TIFF file that FreeImage reads as 24-bit RGB (8-bit RGB
// samples in strips, one plane) into a 32-bit bitmap with opaque alpha, the strips decoded on
// the image workers, carrying the ICC profile and the resolution that FreeImage reads. Null when
// the picture is of another kind or any strip cannot be decoded completely: FreeImage's reader
// then deals with it as before (damaged strips included). Must not run while FreeImage reads
// another TIFF picture.
FIBITMAP* decode_tiff(const QByteArray& bytes);

// Whether write_tiff takes this bitmap with these FreeImage save flags: 32 bits per pixel, not
// CMYK, LZW, and nothing FreeImage would write besides the pixels, the ICC profile and the
// resolution (no metadata, no thumbnail).
bool can_write_tiff(FIBITMAP* bitmap, int flags);

// Writes the bitmap (rows top-down; bytes blue, green, red, alpha) to `path` as FreeImage's
// writer does: RGB with unassociated alpha, 8 bits per sample, LZW with horizontal
// differencing, FreeImage's strip size, resolution in dots per inch and the ICC profile. False
// with `error` set when the file could not be written.
bool write_tiff(FIBITMAP* bitmap, const std::string& path, std::string& error);

// While one lives on a thread, libtiff's messages from that thread are not passed on: the
// workers' own handles on a picture repeat what the first reading already reported.
class libtiff_silence {
public:
    libtiff_silence();
    ~libtiff_silence();
    libtiff_silence(const libtiff_silence&) = delete;
    libtiff_silence& operator=(const libtiff_silence&) = delete;
    static bool active();
};

} // namespace ov::detail
