#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace ov {

// Cuts the six cube faces that nona wrote into a folder ("face0000.tif" to "face0005.tif", in
// the order f, b, u, d, l, r) into the viewer's tiles: one folder per level, named by its
// number, holding the tiles "<face><row>_<column>.jpg" (the tiles at the right and bottom edge
// are smaller), and the folder "fallback" with one scaled image per face. Each level is scaled
// from the one above it with smooth filtering; the fallback images from the full face.
//
// The faces are loaded, scaled and encoded on worker threads, several faces at a time; run()
// returns when everything is written or has failed. The faces stay where they are.
class multires_tiler {
public:
    struct job {
        QString folder;
        // Edge of a face at the highest level; the faces must have this size.
        int cube_edge = 0;
        int max_level = 0;
        int tile_size = 512;
        int fallback_size = 1024;
        int quality = 95;
        // Convert the faces from their own colour profile to sRGB before cutting.
        bool to_srgb = false;
        // Worker threads; 0: one per processor the image library may use.
        int workers = 0;
    };

    static constexpr const char* face_letters = "fbudlr";
    static QString face_file(int index);
    static QString tile_path(const QString& folder, int level, int face, int row, int column);

    // The faces done so far, reported on the calling thread after each face.
    using face_done_callback = std::function<void(int faces_done)>;

    // An empty list when every tile and fallback image was written; otherwise what went wrong,
    // one message per failure.
    static QStringList run(const job& work, const face_done_callback& face_done = {});
};

} // namespace ov
