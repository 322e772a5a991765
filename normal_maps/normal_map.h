#pragma once
// Tangent-space normals from a height field, the one computation behind the
// shipped normal map, the ones make_data makes from a user's height map and
// the ones the web page makes from the same pictures.
#include <cstdint>
#include <vector>

// Heights, in pixels, of a width x height field. `heightAt(context, x, y)` is
// asked only for 0 <= x < width and 0 <= y < height, y counted upwards from
// the bottom row, and about once a pixel (three rows are kept while the
// normals need them); what lies past an edge is decided by `wrap`.
struct HeightSource {
    int width = 0;
    int height = 0;
    bool wrap = false;  // true: the field repeats (it tiles); false: edge pixels repeat
    double (*heightAt)(const void* context, int x, int y) = nullptr;
    const void* context = nullptr;
};

// How a pixel's slope is taken from the heights around it. Each is scaled so
// that a plane gets its own slope from all three, so a depth means the same
// height whichever is used; the two 3 x 3 ones also smooth across the slope,
// Scharr's a little less than Sobel's.
enum class SlopeFilter {
    central,  // the neighbours on either side, across and up: (h(x+1) - h(x-1)) / 2
    sobel,    // rows (or columns) weighted 1, 2, 1, over 8
    scharr,   // weighted 3, 10, 3, over 32
};

// Which way the normals are stored. Green up: green follows y up the picture
// (t, as OpenGL and this program read it). Green down: green points down the
// picture, the convention of Direct3D engines; it is the same map with green
// negated before it is biased, so a flat pixel stays (128, 128, 255).
struct NormalMapForm {
    SlopeFilter filter = SlopeFilter::central;
    bool greenDown = false;
};

// R, G, B per pixel, bottom row first: normalize(-dh/dx, -dh/dy, 1) biased to
// bytes, (n + 1) / 2 * 255 rounded half up. Red follows x (s, to the right),
// green follows y as `form` says, blue points out of the face. With
// `steepestSlope`, also the largest |(dh/dx, dh/dy)| of any pixel: the tangent
// of the angle by which the most tilted normal leans from flat.
std::vector<unsigned char> normalMapPixels(const HeightSource& source, const NormalMapForm& form = {},
                                           double* steepestSlope = nullptr);

// The same normals at 16 bits a channel, (n + 1) / 2 * 65535 rounded half up.
std::vector<uint16_t> normalMapPixels16(const HeightSource& source, const NormalMapForm& form = {},
                                        double* steepestSlope = nullptr);
