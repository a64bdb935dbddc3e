#pragma once

#include <lcms2.h>

namespace ov::detail {

// A Little CMS context for 8-bit BGRA transforms. Where Little CMS would evaluate a pair of
// matrix-shaper profiles through its 8-bit matrix-shaper tables one pixel at a time (three
// indirect calls per pixel), transforms made in this context run whole rows through the same
// tables, built the same way: the bytes are Little CMS's own. Every other transform (other
// formats, CLUT profiles, gamut checks, a Little CMS other than the version whose tables are
// mirrored) is left to Little CMS unchanged. The context lives for the whole process;
// transforms made in it are safe to run on several threads at once, as any Little CMS
// transform is.
cmsContext matrix_shaper_context();

} // namespace ov::detail
