#pragma once
// An independent model of the cube's light transform, in double precision,
// built straight from the geometry: the model transform is
// Translate(0, 0, -6) * Rotate(angle about (0.1, 0.3, 0)), the light sits
// where the facts put it in eye coordinates (cmake/facts.cmake), and each
// vertex's vector to the light is projected on its face's T, B and N.
#include <cmath>

#include "bumpmap_facts.h"
#include "scene/cube_tables.h"

namespace lightmodel {

struct Vec3 {
    double x, y, z;
};

inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }

// Rotation by `degrees` about the normalized axis (1, 3, 0) / sqrt(10), row
// major: r[i][j] is row i, column j. Rodrigues' formula, written out.
inline void rotation(double degrees, double r[3][3]) {
    const double pi = 3.14159265358979323846;
    const double a = degrees * pi / 180.0;
    const double n = std::sqrt(10.0);
    const double ux = 1.0 / n, uy = 3.0 / n, uz = 0.0;
    const double c = std::cos(a), s = std::sin(a), k = 1.0 - c;
    r[0][0] = c + ux * ux * k;      r[0][1] = ux * uy * k - uz * s; r[0][2] = ux * uz * k + uy * s;
    r[1][0] = uy * ux * k + uz * s; r[1][1] = c + uy * uy * k;      r[1][2] = uy * uz * k - ux * s;
    r[2][0] = uz * ux * k - uy * s; r[2][1] = uz * uy * k + ux * s; r[2][2] = c + uz * uz * k;
}

// The model transform Translate(0, 0, -6) * R, as a 4x4 column-major matrix.
inline void modelTransform(double degrees, double m[16]) {
    double r[3][3];
    rotation(degrees, r);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m[row + 4 * col] = r[row][col];
        m[row + 12] = row == 2 ? -6.0 : 0.0;
        m[3 + 4 * row] = 0.0;
    }
    m[15] = 1.0;
}

// The inverse of Translate(0,0,-6) * R, as a 4x4 column-major matrix:
// R^T in the upper left, -R^T t in the last column, t = (0, 0, -6).
inline void inverseModel(double degrees, double m[16]) {
    double r[3][3];
    rotation(degrees, r);
    const double t[3] = {0.0, 0.0, -6.0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m[row + 4 * col] = r[col][row];
        m[row + 12] = -(r[0][row] * t[0] + r[1][row] * t[1] + r[2][row] * t[2]);
        m[3 + 4 * row] = 0.0;
    }
    m[15] = 1.0;
}

// The program's light, in eye coordinates.
constexpr Vec3 programLight = {facts::lightPosition[0], facts::lightPosition[1], facts::lightPosition[2]};

// The light in the cube's own coordinates: R^T (light - t), for the
// program's light or one moved elsewhere in eye coordinates.
inline Vec3 objectLight(double degrees, Vec3 eyeLight = programLight) {
    double r[3][3];
    rotation(degrees, r);
    const Vec3 d = {eyeLight.x - 0.0, eyeLight.y - 0.0, eyeLight.z - (-6.0)};
    return {r[0][0] * d.x + r[1][0] * d.y + r[2][0] * d.z,
            r[0][1] * d.x + r[1][1] * d.y + r[2][1] * d.z,
            r[0][2] * d.x + r[1][2] * d.y + r[2][2] * d.z};
}

// The vector from a point of face f to the light, along the face's T, B and
// N. Affine in the point, so interpolating it across a face from the
// vertices gives exactly this at every point in between.
inline Vec3 tangentLightAt(Vec3 light, int face, Vec3 point) {
    const Vec3 r = {light.x - point.x, light.y - point.y, light.z - point.z};
    const GLfloat(*frame)[3] = tangentFrames[face];
    Vec3 rows[3];
    for (int i = 0; i < 3; ++i) rows[i] = {frame[i][0], frame[i][1], frame[i][2]};
    return {dot(rows[0], r), dot(rows[1], r), dot(rows[2], r)};
}

// Vertex v's vector to the light, along its face's T, B and N.
inline Vec3 tangentLight(Vec3 light, int v) {
    const Vec3 vertex = {double(cubeVertices[v][0]), double(cubeVertices[v][1]),
                         double(cubeVertices[v][2])};
    return tangentLightAt(light, v / 4, vertex);
}

}  // namespace lightmodel
