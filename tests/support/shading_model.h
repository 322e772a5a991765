#pragma once
// An independent model of the lit picture, in double precision: for a pixel
// of a frame drawn at a given angle, the face it sees, what unit 1 samples
// from the normalization cube map there (the unit light direction) and the
// DOT3 of that with the normal map (N . L, the final colour under the white
// colour map). Built from the geometry and OpenGL's rules: a ray through the
// pixel centre, the light vector of light_model.h at the point it meets,
// OpenGL's cube-map face selection over the texels of cube_map_model.h, and
// linear filtering of the normal map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "scene/cube_tables.h"
#include "tests/support/cube_map_model.h"
#include "tests/support/light_model.h"

namespace shading {

// A texture's texels as OpenGL holds them: RGB bytes, row 0 at t = 0.
struct Texture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// A normal map whose every normal is N, (128, 128, 255).
inline Texture flatNormals() { return {1, 1, {128, 128, 255}}; }

// Where the ray through (x, y) of a width x height frame meets the cube, in
// the cube's coordinates; face -1 when it misses. The projection is the
// program's: 45 degrees vertically, the aspect of the frame, the cube six
// units in front of the eye and turned by `degrees`.
struct Hit {
    int face = -1;
    lightmodel::Vec3 point{};
};

inline Hit castRay(double degrees, double x, double y, int width, int height) {
    const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    const double aspect = double(width) / height;
    const double eye[3] = {(x - width / 2.0) / (width / 2.0) * aspect / focal,
                           (y - height / 2.0) / (height / 2.0) / focal, -1.0};
    // Into the cube's coordinates: R^T (p - t), t = (0, 0, -6).
    double r[3][3];
    lightmodel::rotation(degrees, r);
    const double eyeOrigin[3] = {0.0, 0.0, 6.0};
    double origin[3], direction[3];
    for (int j = 0; j < 3; ++j) {
        origin[j] = r[0][j] * eyeOrigin[0] + r[1][j] * eyeOrigin[1] + r[2][j] * eyeOrigin[2];
        direction[j] = r[0][j] * eye[0] + r[1][j] * eye[1] + r[2][j] * eye[2];
    }
    // Slabs: the ray enters the cube where the last of the three pairs of
    // planes is crossed, through the face on that axis that it meets first.
    double enter = -1e300, leave = 1e300;
    int axis = -1;
    for (int j = 0; j < 3; ++j) {
        if (direction[j] == 0.0) {
            if (std::fabs(origin[j]) > 1.0) return {};
            continue;
        }
        double first = (-1.0 - origin[j]) / direction[j], second = (1.0 - origin[j]) / direction[j];
        if (first > second) std::swap(first, second);
        if (first > enter) {
            enter = first;
            axis = j;
        }
        leave = std::min(leave, second);
    }
    if (axis < 0 || enter > leave || enter <= 0.0) return {};
    Hit hit;
    hit.point = {origin[0] + enter * direction[0], origin[1] + enter * direction[1],
                 origin[2] + enter * direction[2]};
    const double outward = direction[axis] > 0.0 ? -1.0 : 1.0;
    for (int f = 0; f < cubeFaceCount; ++f)
        if (tangentFrames[f][2][axis] == outward) hit.face = f;
    return hit;
}

// Pixels whose centre lies at least one pixel inside a face (where the
// rasteriser has no say), at least one pixel clear of the cube, or neither.
enum class Region { inside, edge, outside };

inline Region regionOf(double degrees, int px, int py, int width, int height) {
    int face = -2;
    bool anyHit = false, oneFace = true;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Hit hit = castRay(degrees, px + 0.5 + dx, py + 0.5 + dy, width, height);
            anyHit = anyHit || hit.face >= 0;
            if (face == -2) face = hit.face;
            oneFace = oneFace && hit.face == face;
        }
    if (!anyHit) return Region::outside;
    return oneFace ? Region::inside : Region::edge;
}

// A texel of the normalization cube map as a value in [0, 1].
inline double cubeTexel(int face, int row, int col, int component) {
    static const std::vector<unsigned char> faces[model::faceCount] = {
        model::face(0), model::face(1), model::face(2), model::face(3), model::face(4), model::face(5)};
    return faces[face][static_cast<std::size_t>((row * model::faceSize + col) * 3 + component)] /
           255.0;
}

// OpenGL's lookup of direction l: the major axis picks the face and, by the
// cube-map table, sc and tc; then a linear, clamped sample of that face.
inline void cubeLookup(const double l[3], double c[3]) {
    const model::FaceHit hit = model::faceHit(l);
    const int face = hit.face;
    const double sc = hit.sc, tc = hit.tc, ma = hit.ma;
    const double size = model::faceSize;
    const double u = (sc / ma + 1.0) / 2.0 * size - 0.5;
    const double v = (tc / ma + 1.0) / 2.0 * size - 0.5;
    const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto at = [](int i) { return std::clamp(i, 0, model::faceSize - 1); };
    for (int k = 0; k < 3; ++k)
        c[k] = (1 - fu) * (1 - fv) * cubeTexel(face, at(v0), at(u0), k) +
               fu * (1 - fv) * cubeTexel(face, at(v0), at(u0 + 1), k) +
               (1 - fu) * fv * cubeTexel(face, at(v0 + 1), at(u0), k) +
               fu * fv * cubeTexel(face, at(v0 + 1), at(u0 + 1), k);
}

// A linear sample at (s, t) with OpenGL's default repeat, in [0, 1].
inline void sampleRepeating(const Texture& texture, double s, double t, double c[3]) {
    const double u = s * texture.width - 0.5, v = t * texture.height - 0.5;
    const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto texel = [&](int i, int j, int k) {
        const int col = (i % texture.width + texture.width) % texture.width;
        const int row = (j % texture.height + texture.height) % texture.height;
        return texture.rgb[static_cast<std::size_t>((row * texture.width + col) * 3 + k)] / 255.0;
    };
    for (int k = 0; k < 3; ++k)
        c[k] = (1 - fu) * (1 - fv) * texel(u0, v0, k) + fu * (1 - fv) * texel(u0 + 1, v0, k) +
               (1 - fu) * fv * texel(u0, v0 + 1, k) + fu * fv * texel(u0 + 1, v0 + 1, k);
}

// How the rasterizer cuts a face's quad (its vertices 0 to 3) into two
// triangles: along the diagonal from vertex 0 to vertex 2, or from 1 to 3.
// Whatever is an affine function of the point, as the light vectors and the
// texture coordinates are, comes out the same either way; the light colours of
// the stage without the cube map are not, and differ between the two.
// Measured: Mesa's llvmpipe and softpipe cut along 1-3, emscripten's
// emulation of quads on WebGL along 0-2.
enum class QuadSplit { diagonal02, diagonal13 };

// The light colours (scene/light_colours.h) interpolated to a point of face
// f: each corner's tangent-space light vector, unit length and biased, mixed
// by the point's weights in the triangle of the split that holds it.
// Perspective-correct interpolation is affine in the face's own plane.
inline void interpolatedLightColour(lightmodel::Vec3 light, int face, double s, double t,
                                    QuadSplit split, double colour[3]) {
    double weight[4] = {};
    if (split == QuadSplit::diagonal02) {
        if (s >= t) {  // the triangle 0, 1, 2
            weight[0] = 1 - s, weight[1] = s - t, weight[2] = t;
        } else {  // 0, 2, 3
            weight[0] = 1 - t, weight[2] = s, weight[3] = t - s;
        }
    } else if (s + t <= 1) {  // 0, 1, 3
        weight[0] = 1 - s - t, weight[1] = s, weight[3] = t;
    } else {  // 1, 2, 3
        weight[1] = 1 - t, weight[2] = s + t - 1, weight[3] = 1 - s;
    }
    for (int k = 0; k < 3; ++k) colour[k] = 0.0;
    for (int corner = 0; corner < 4; ++corner) {
        const lightmodel::Vec3 l = lightmodel::tangentLight(light, 4 * face + corner);
        const double n = lightmodel::length(l);
        const double unit[3] = {l.x / n, l.y / n, l.z / n};
        for (int k = 0; k < 3; ++k) colour[k] += weight[corner] * (unit[k] + 1.0) / 2.0;
    }
}

// What the units make of pixel (px, py), bottom row 0. `light` is unit 1's
// cube-map sample, `diffuse` the DOT3 term, both in [0, 1]; face -1 when the
// pixel's centre misses the cube. `tolerance` bounds, in 1/255, how far an
// honest 8-bit pipeline may draw the diffuse term from the model here.
struct Pixel {
    int face = -1;
    double light[3] = {};
    double diffuse = 0.0;
    double tolerance = 0.0;
    // Unit 0's filtered sample of the normal map, in [0, 1], and how far a
    // picture of it may be from the model, in 1/255.
    double normal[3] = {};
    double normalTolerance = 0.0;
    // The stage without the cube map: the interpolated light colour (a
    // biased vector shorter than one between the corners) and its DOT3 with
    // the normal map, within `interpolatedTolerance`, reasoned as
    // `tolerance` is with the light colour for the cube map's sample.
    double lightColour[3] = {};
    double interpolatedDiffuse = 0.0;
    double interpolatedTolerance = 0.0;
};

// DOT3: 4 * sum (c - 0.5)(n - 0.5), clamped. The filtered texels reach the
// combiner as 8-bit values, as in any 8-bit pipeline: with n.b = 1 the DOT3
// doubles c.b, so a flat face shows only every other grey level.
inline double dot3(const double light[3], const double normal[3]) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k)
        d += (std::round(light[k] * 255.0) / 255.0 - 0.5) * (std::round(normal[k] * 255.0) / 255.0 - 0.5);
    return std::clamp(4.0 * d, 0.0, 1.0);
}

// How far a drawn picture may be from the model, in 1/255.
//
// Measured against llvmpipe on the flat normal map, face 0 square to the
// viewer: max 2.50, mean 0.49; 91% of the pixels within half a step. The rest
// sit one 8-bit step of the filtered cube-map texel away (llvmpipe's filter
// weights are coarser than the model's), which the DOT3 doubles to 2, plus
// half a step of output rounding: 2.5 bounds that, and flatTolerance stops
// just above it. Real faults shift many pixels: a cube map rounded instead of
// truncated moves the mean by about one step, a light vector left
// unnormalized or mirrored moves pixels by tens.
//
// The same reasoning for any normal n: one step of every cube-map channel,
// weighted by the DOT3 with 4 |n - 0.5| (2 for the flat normal's blue, next
// to nothing for its red and green), half a step of rounding, and where the
// normal map changes fast, as much as the model itself changes within an
// eighth of a texel (the reach of llvmpipe's coarser filter weights there).
// Measured on the committed normal map at two angles: no pixel beyond it.
// The light picture is one filtered cube-map sample: a step, and rounding.
constexpr double flatTolerance = 2.6, meanTolerance = 0.75, lightTolerance = 1.6;

inline Pixel pixelAt(double degrees, int px, int py, int width, int height,
                     const Texture& normals, lightmodel::Vec3 eyeLight = lightmodel::programLight,
                     QuadSplit split = QuadSplit::diagonal13) {
    const Hit hit = castRay(degrees, px + 0.5, py + 0.5, width, height);
    Pixel pixel;
    pixel.face = hit.face;
    if (hit.face < 0) return pixel;
    // On a face parallel to the screen or not, perspective-correct
    // interpolation of the vertices' light vectors and texture coordinates
    // gives their affine functions of the point.
    const lightmodel::Vec3 objectLight = lightmodel::objectLight(degrees, eyeLight);
    const lightmodel::Vec3 l = lightmodel::tangentLightAt(objectLight, hit.face, hit.point);
    const double direction[3] = {l.x, l.y, l.z};
    cubeLookup(direction, pixel.light);

    const GLint* corner = cubeVertices[4 * hit.face];
    const lightmodel::Vec3 fromCorner = {hit.point.x - corner[0], hit.point.y - corner[1],
                                         hit.point.z - corner[2]};
    const GLfloat(*frame)[3] = tangentFrames[hit.face];
    const lightmodel::Vec3 tangent = {frame[0][0], frame[0][1], frame[0][2]};
    const lightmodel::Vec3 binormal = {frame[1][0], frame[1][1], frame[1][2]};
    const double s = lightmodel::dot(tangent, fromCorner) / 2.0;
    const double t = lightmodel::dot(binormal, fromCorner) / 2.0;
    double normal[3];
    sampleRepeating(normals, s, t, normal);
    pixel.diffuse = dot3(pixel.light, normal);
    for (int k = 0; k < 3; ++k) pixel.normal[k] = normal[k];
    interpolatedLightColour(objectLight, hit.face, s, t, split, pixel.lightColour);
    pixel.interpolatedDiffuse = dot3(pixel.lightColour, normal);

    pixel.tolerance = 0.5 + 0.1;
    for (int k = 0; k < 3; ++k)
        pixel.tolerance += 4.0 * std::fabs(std::round(normal[k] * 255.0) / 255.0 - 0.5);
    double change = 0.0, normalChange = 0.0, interpolatedChange = 0.0;
    const double eighth = 1.0 / 8.0;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            double nearby[3];
            sampleRepeating(normals, s + a * eighth / normals.width, t + b * eighth / normals.height, nearby);
            change = std::max(change, std::fabs(dot3(pixel.light, nearby) - pixel.diffuse) * 255.0);
            interpolatedChange = std::max(
                interpolatedChange, std::fabs(dot3(pixel.lightColour, nearby) - pixel.interpolatedDiffuse) * 255.0);
            for (int k = 0; k < 3; ++k)
                normalChange = std::max(normalChange, std::fabs(nearby[k] - normal[k]) * 255.0);
        }
    pixel.interpolatedTolerance = pixel.tolerance + interpolatedChange;
    pixel.tolerance += change;
    // The normal map alone: one 8-bit step of its filtered texel, half a
    // step of rounding, and how much it changes within an eighth of a texel.
    pixel.normalTolerance = 1.0 + 0.5 + 0.1 + normalChange;
    return pixel;
}

struct Agreement {
    int pixels = 0;  // pixels compared: those inside a face
    double maxError = 0.0, meanError = 0.0;
    int beyond = 0;  // channel values beyond their pixel's tolerance
};

// Which output of the model a picture shows: the DOT3 term (the complete
// frame under a white colour map), unit 1's sample, unit 0's, or the DOT3
// term of the stage without the cube map.
enum class Output { diffuse, light, normal, interpolatedDiffuse };

// Compares every pixel inside a face, channel by channel, with the model;
// `pixelOf(px, py)` gives the picture's RGB(A) bytes at (px, py), bottom row
// 0. Names the first few values beyond their tolerance, and answers the
// figures for the caller to bound.
//
// The light may be moved from the program's place (in eye coordinates), and
// a colour map other than white may multiply the DOT3 term, as unit 2 does.
template <typename PixelOf>
Agreement compareWithModel(double degrees, int width, int height, const Texture& normals,
                           Output output, PixelOf pixelOf,
                           lightmodel::Vec3 eyeLight = lightmodel::programLight,
                           const Texture* colours = nullptr,
                           QuadSplit split = QuadSplit::diagonal13) {
    Agreement agreement;
    double errorSum = 0.0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            if (regionOf(degrees, px, py, width, height) != Region::inside) continue;
            const Pixel modelled = pixelAt(degrees, px, py, width, height, normals, eyeLight, split);
            const unsigned char* p = pixelOf(px, py);
            double colour[3] = {1.0, 1.0, 1.0};
            if (colours != nullptr && output == Output::diffuse) {
                // Unit 2 samples at the face's own texture coordinates,
                // the normal map's.
                const Hit hit = castRay(degrees, px + 0.5, py + 0.5, width, height);
                const GLint* corner = cubeVertices[4 * hit.face];
                const GLfloat(*frame)[3] = tangentFrames[hit.face];
                const lightmodel::Vec3 fromCorner = {hit.point.x - corner[0], hit.point.y - corner[1],
                                                     hit.point.z - corner[2]};
                sampleRepeating(*colours,
                                lightmodel::dot({frame[0][0], frame[0][1], frame[0][2]}, fromCorner) / 2.0,
                                lightmodel::dot({frame[1][0], frame[1][1], frame[1][2]}, fromCorner) / 2.0,
                                colour);
            }
            for (int k = 0; k < 3; ++k) {
                double expected = 0.0, tolerance = 0.0;
                switch (output) {
                    case Output::diffuse:
                        // The DOT3 result reaches unit 2 as a byte.
                        expected = std::round(modelled.diffuse * 255.0) * colour[k];
                        tolerance = modelled.tolerance * colour[k] + (colour[k] < 1.0 ? 0.5 : 0.0);
                        break;
                    case Output::light:
                        expected = modelled.light[k] * 255.0;
                        tolerance = lightTolerance;
                        break;
                    case Output::normal:
                        expected = modelled.normal[k] * 255.0;
                        tolerance = modelled.normalTolerance;
                        break;
                    case Output::interpolatedDiffuse:
                        expected = modelled.interpolatedDiffuse * 255.0;
                        tolerance = modelled.interpolatedTolerance;
                        break;
                }
                if (colours == nullptr && output == Output::diffuse) expected = modelled.diffuse * 255.0;
                const double error = std::fabs(p[k] - expected);
                agreement.maxError = std::max(agreement.maxError, error);
                errorSum += error;
                if (error > tolerance && agreement.beyond++ < 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") of face " << modelled.face
                                  << ", channel " << k << ": " << int(p[k]) << ", expected "
                                  << expected << " within " << tolerance;
            }
            ++agreement.pixels;
        }
    if (agreement.pixels > 0) agreement.meanError = errorSum / (3.0 * agreement.pixels);
    std::printf("%d pixels inside faces, error max %.3f mean %.3f (in 1/255), %d beyond tolerance\n",
                agreement.pixels, agreement.maxError, agreement.meanError, agreement.beyond);
    return agreement;
}

}  // namespace shading
