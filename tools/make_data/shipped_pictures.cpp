// The pictures the program reads at run time, by their names in Data/
// (facts::colourPictureName and normalMapName):
//   the colour texture, 64 x 64, every pixel white;
//   the normal map, 256 x 256: a 4 x 4 grid of tiles with rounded, bevelled
//   edges, grooves between them and a domed rivet in the middle of each, as
//   tangent-space normals.
//
// The output must be the same bytes on every machine and with every build
// flag, because a test compares it with the committed files: only exact IEEE
// operations (+ - * / sqrt) decide a byte, and they are built without
// contraction into fused multiply-adds (see normal_maps/CMakeLists.txt and
// CMakeLists.txt here).
#include "tools/make_data/shipped_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bmp/bmp_writer.h"
#include "bumpmap_facts.h"
#include "normal_maps/normal_map.h"
#include "tools/make_data/output_file.h"

namespace {

// A uniform colour carries no detail, so its size only has to suit every
// OpenGL: a power of two, and a multiple of 4 wide so that its rows need no
// padding under the default unpack alignment. 64 keeps the file small.
const int whiteSize = 64;

const int mapSize = 256;
const int tileSize = 64;          // 4 x 4 tiles; the map tiles seamlessly
const double tileHalfSize = 30;   // the raised square, leaving a 4-pixel groove
const double cornerRadius = 8;    // of the raised square's corners
const double bevelWidth = 5;      // the slope from groove to tile top
const double tileHeight = 4;      // in pixels, so slopes read as true angles
const double rivetRadius = 10;    // the dome's footprint
const double rivetSphere = 14;    // radius of the sphere the dome is cut from

// Signed distance from (u, v) to the edge of the raised rounded square,
// negative inside; (u, v) is measured from the tile's centre.
double roundedSquareDistance(double u, double v) {
    const double qx = std::fabs(u) - (tileHalfSize - cornerRadius);
    const double qy = std::fabs(v) - (tileHalfSize - cornerRadius);
    const double ox = std::max(qx, 0.0);
    const double oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - cornerRadius;
}

// Height at the centre of pixel (x, y) of the map, y counted upwards from the
// bottom row. It needs no context: the tiles are fixed.
double tileHeightAt(const void*, int x, int y) {
    const double u = (x % tileSize) + 0.5 - tileSize / 2;
    const double v = (y % tileSize) + 0.5 - tileSize / 2;

    // Groove, then a smoothstep bevel (flat at both ends), then the flat top.
    double h = 0;
    const double inside = -roundedSquareDistance(u, v);
    if (inside >= bevelWidth) {
        h = tileHeight;
    } else if (inside > 0) {
        const double t = inside / bevelWidth;
        h = tileHeight * t * t * (3 - 2 * t);
    }

    // A spherical cap: a crisp rim where it meets the tile top.
    const double r2 = u * u + v * v;
    if (r2 < rivetRadius * rivetRadius)
        h += std::sqrt(rivetSphere * rivetSphere - r2) -
             std::sqrt(rivetSphere * rivetSphere - rivetRadius * rivetRadius);
    return h;
}

}  // namespace

int writeShippedPictures(const std::string& dir) {
    std::error_code ignored;  // a folder that cannot be made shows when its file cannot be written
    std::filesystem::create_directories(dir, ignored);

    const std::vector<unsigned char> white(static_cast<std::size_t>(whiteSize) * whiteSize * 3, 255);
    HeightSource tiles;
    tiles.width = mapSize;
    tiles.height = mapSize;
    tiles.wrap = true;  // the tiles repeat across the map's edges without a seam
    tiles.heightAt = tileHeightAt;
    if (!writeOutputFile(dir + "/" + facts::colourPictureName, encodeBmp(whiteSize, whiteSize, white)))
        return 1;
    if (!writeOutputFile(dir + "/" + facts::normalMapName,
                         encodeBmp(mapSize, mapSize, normalMapPixels(tiles))))
        return 1;
    return 0;
}
