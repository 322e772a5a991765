#pragma once
// An independent model of the lines that scene/tangent_frames.h draws, built
// from the geometry: at the centre of each face (the point of its plane on
// its outward axis, the cube being centred with edge 2), lifted a little
// along the outward normal, a line along each of the face's T, B and N; at
// each vertex a line towards the light. Each end is projected through the
// program's camera (45 degrees vertically, the cube six units in front of
// the eye, turned by the angle), and a picture is held to it: where the
// model puts a visible line's end, within two pixels, a pixel of the line's
// colour; a few pixels beyond it along the line, none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "scene/cube_tables.h"
#include "scene/tangent_frames.h"
#include "tests/support/light_model.h"
#include "tests/support/shading_model.h"

namespace framelines {

// Pure red, green, blue or yellow: which channels a line's pixels hold.
struct Line {
    lightmodel::Vec3 start, end;  // in the cube's coordinates
    bool colour[3];
};

inline std::vector<Line> modelLines(double degrees, lightmodel::Vec3 eyeLight, bool withLightVectors) {
    std::vector<Line> lines;
    for (int f = 0; f < cubeFaceCount; ++f) {
        lightmodel::Vec3 axes[3];
        for (int i = 0; i < 3; ++i)
            axes[i] = {tangentFrames[f][i][0], tangentFrames[f][i][1], tangentFrames[f][i][2]};
        const lightmodel::Vec3 n = axes[2];
        const lightmodel::Vec3 start = {n.x * (1 + frameLineLift), n.y * (1 + frameLineLift),
                                        n.z * (1 + frameLineLift)};
        for (int i = 0; i < 3; ++i) {
            const lightmodel::Vec3 end = {start.x + frameLineLength * axes[i].x,
                                          start.y + frameLineLength * axes[i].y,
                                          start.z + frameLineLength * axes[i].z};
            lines.push_back({start, end, {i == 0, i == 1, i == 2}});
        }
    }
    if (!withLightVectors) return lines;
    const lightmodel::Vec3 light = lightmodel::objectLight(degrees, eyeLight);
    for (int v = 0; v < cubeVertexCount; ++v) {
        const lightmodel::Vec3 p = {double(cubeVertices[v][0]), double(cubeVertices[v][1]),
                                    double(cubeVertices[v][2])};
        const lightmodel::Vec3 d = {light.x - p.x, light.y - p.y, light.z - p.z};
        const double scale = lightLineLength / lightmodel::length(d);
        lines.push_back({p, {p.x + scale * d.x, p.y + scale * d.y, p.z + scale * d.z}, {true, true, false}});
    }
    return lines;
}

// Where a point of the cube lands in a width x height frame: window x and y
// (pixel (px, py) covers [px, px + 1)), and its distance in front of the eye.
struct Projected {
    double x, y, depth;
};

inline Projected project(double degrees, lightmodel::Vec3 p, int width, int height) {
    double m[16];
    lightmodel::modelTransform(degrees, m);
    const double eye[3] = {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                           m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                           m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
    const double aspect = double(width) / height;
    return {(1.0 + focal / aspect * eye[0] / -eye[2]) * width / 2.0,
            (1.0 + focal * eye[1] / -eye[2]) * height / 2.0, -eye[2]};
}

// Whether the cube stands between the eye and the point.
inline bool hidden(double degrees, lightmodel::Vec3 p, int width, int height) {
    const Projected at = project(degrees, p, width, height);
    const shading::Hit hit = shading::castRay(degrees, at.x, at.y, width, height);
    return hit.face >= 0 && project(degrees, hit.point, width, height).depth < at.depth - 0.01;
}

// Holds the picture (`pixelOf(px, py)`: its RGB(A) bytes, bottom row 0) to
// the model's lines, the visible ones whose picture is long enough to show
// where it ends (12 pixels): near each end a pixel of the line's colour,
// none of it 3 to 8 pixels further on. Answers how many ends were checked.
template <typename PixelOf>
int expectLinesWhereTheModelPutsThem(double degrees, int width, int height,
                                     lightmodel::Vec3 eyeLight, bool withLightVectors,
                                     PixelOf pixelOf) {
    auto hasColour = [&](int px, int py, const bool colour[3]) {
        if (px < 0 || py < 0 || px >= width || py >= height) return false;
        const unsigned char* p = pixelOf(px, py);
        for (int k = 0; k < 3; ++k)
            if (colour[k] ? p[k] < 200 : p[k] > 60) return false;
        return true;
    };
    // Any pixel of the colour whose centre lies within `radius` of (x, y).
    auto colourNear = [&](double x, double y, double radius, const bool colour[3]) {
        for (int py = int(std::floor(y - radius)); py <= int(std::ceil(y + radius)); ++py)
            for (int px = int(std::floor(x - radius)); px <= int(std::ceil(x + radius)); ++px)
                if (std::hypot(px + 0.5 - x, py + 0.5 - y) <= radius && hasColour(px, py, colour))
                    return true;
        return false;
    };
    int checked = 0;
    for (const Line& line : modelLines(degrees, eyeLight, withLightVectors)) {
        if (hidden(degrees, line.end, width, height)) continue;
        const Projected a = project(degrees, line.start, width, height);
        const Projected b = project(degrees, line.end, width, height);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < 12.0) continue;
        const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
        ++checked;
        if (!colourNear(b.x, b.y, 2.0, line.colour))
            ADD_FAILURE() << "no pixel of the line from (" << a.x << ", " << a.y << ") within two "
                          << "pixels of its end (" << b.x << ", " << b.y << ")";
        for (double d = 3.0; d <= 8.0; d += 1.0)
            if (colourNear(b.x + d * ux, b.y + d * uy, 1.0, line.colour)) {
                ADD_FAILURE() << "the line from (" << a.x << ", " << a.y << ") to (" << b.x << ", "
                              << b.y << ") goes on " << d << " pixels past its end";
                break;
            }
    }
    std::printf("%d line ends where the model puts them\n", checked);
    return checked;
}

}  // namespace framelines
