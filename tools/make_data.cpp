// Writes the two pictures the program reads at run time:
//   white.bmp    the colour texture, 64 x 64, every pixel white;
//   normal3.bmp  the normal map, 256 x 256: a 4 x 4 grid of tiles with
//                rounded, bevelled edges, grooves between them and a domed
//                rivet in the middle of each, as tangent-space normals.
// Both are 24-bit uncompressed BMP files with a 40-byte info header, bottom
// row first. Regenerate the committed copies with `make_data Data` from the
// repository root, or with the build target `regenerate_data`.
//
// The output must be the same bytes on every machine and with every build
// flag, because a test compares it with the committed files: only exact IEEE
// operations (+ - * / sqrt) decide a byte, and they are built without
// contraction into fused multiply-adds (see tools/CMakeLists.txt).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

void putLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A 24-bit BMP file of `rgb`: width * height pixels, R, G, B, bottom row first.
std::vector<unsigned char> encodeBmp(int width, int height, const std::vector<unsigned char>& rgb) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t dataOffset = 14 + 40;
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, dataOffset + imageBytes, 4);  // file size
    putLittleEndian(out, 0, 4);                        // two reserved fields
    putLittleEndian(out, dataOffset, 4);
    putLittleEndian(out, 40, 4);  // info header size
    putLittleEndian(out, static_cast<uint32_t>(width), 4);
    putLittleEndian(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
    putLittleEndian(out, 1, 2);                              // planes
    putLittleEndian(out, 24, 2);                             // bits per pixel
    putLittleEndian(out, 0, 4);                              // no compression
    putLittleEndian(out, imageBytes, 4);
    putLittleEndian(out, 2835, 4);  // 72 dots per inch, both ways
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 0, 4);  // no colour table
    putLittleEndian(out, 0, 4);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = &rgb[static_cast<std::size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

// Signed distance from (u, v) to the edge of the raised rounded square,
// negative inside; (u, v) is measured from the tile's centre.
double roundedSquareDistance(double u, double v) {
    const double qx = std::fabs(u) - (tileHalfSize - cornerRadius);
    const double qy = std::fabs(v) - (tileHalfSize - cornerRadius);
    const double ox = std::max(qx, 0.0);
    const double oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - cornerRadius;
}

// Height at the centre of pixel (x, y), y counted upwards from the bottom row.
// Indices wrap, so the map repeats without a seam.
double heightAt(int x, int y) {
    x = (x % mapSize + mapSize) % mapSize;
    y = (y % mapSize + mapSize) % mapSize;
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

// The biased form: -1 maps to 0, +1 to 255, rounding half up.
unsigned char biased(double component) {
    return static_cast<unsigned char>(std::floor((component + 1) / 2 * 255 + 0.5));
}

std::vector<unsigned char> normalMapPixels() {
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(mapSize) * mapSize * 3);
    for (int y = 0; y < mapSize; ++y) {
        for (int x = 0; x < mapSize; ++x) {
            // normal = normalize(-dh/dx, -dh/dy, 1): red along s (x to the
            // right), green along t (rows upwards), blue out of the face.
            const double nx = -(heightAt(x + 1, y) - heightAt(x - 1, y)) / 2;
            const double ny = -(heightAt(x, y + 1) - heightAt(x, y - 1)) / 2;
            const double length = std::sqrt(nx * nx + ny * ny + 1);
            rgb.push_back(biased(nx / length));
            rgb.push_back(biased(ny / length));
            rgb.push_back(biased(1 / length));
        }
    }
    return rgb;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: make_data [OUTPUT_DIR]   (default: Data)\n");
        return 2;
    }
    const std::string dir = argc == 2 ? argv[1] : "Data";
    std::error_code error;
    std::filesystem::create_directories(dir, error);

    const std::vector<unsigned char> white(static_cast<std::size_t>(whiteSize) * whiteSize * 3, 255);
    const std::string whitePath = dir + "/white.bmp";
    const std::string normalPath = dir + "/normal3.bmp";
    if (!writeFile(whitePath, encodeBmp(whiteSize, whiteSize, white))) {
        std::fprintf(stderr, "make_data: cannot write %s\n", whitePath.c_str());
        return 1;
    }
    if (!writeFile(normalPath, encodeBmp(mapSize, mapSize, normalMapPixels()))) {
        std::fprintf(stderr, "make_data: cannot write %s\n", normalPath.c_str());
        return 1;
    }
    return 0;
}
