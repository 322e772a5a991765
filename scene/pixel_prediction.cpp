#include "scene/pixel_prediction.h"

#include <algorithm>
#include <cmath>

#include "textures/cube_map_texels.h"

namespace {

// The program's projection: 45 degrees vertically (app/window.cpp).
const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The face that the ray through window point (x, y) meets first, and where,
// in the cube's coordinates: the eye and the ray carried back by the
// inverse model transform, then each face turned towards the ray (only
// those are drawn) tried against its plane, N . p = 1.
int faceAt(double x, double y, int width, int height, const GLfloat m[16], double point[3]) {
    const double aspect = static_cast<double>(width) / height;
    const double eye[3] = {(2.0 * x / width - 1.0) * aspect / focal, (2.0 * y / height - 1.0) / focal,
                           -1.0};
    double origin[3], ray[3];
    for (int k = 0; k < 3; ++k) {
        origin[k] = m[k + 12];
        ray[k] = m[k] * eye[0] + m[k + 4] * eye[1] + m[k + 8] * eye[2];
    }
    int found = -1;
    double nearest = 0.0;
    for (int f = 0; f < cubeFaceCount; ++f) {
        const double n[3] = {tangentFrames[f][2][0], tangentFrames[f][2][1], tangentFrames[f][2][2]};
        const double towards = dot(n, ray);
        if (towards >= 0.0) continue;  // culled
        const double distance = (1.0 - dot(n, origin)) / towards;
        if (distance <= 0.0 || (found >= 0 && distance >= nearest)) continue;
        double p[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            p[k] = origin[k] + distance * ray[k];
            if (n[k] == 0.0 && std::fabs(p[k]) > 1.0) inside = false;
        }
        if (!inside) continue;
        found = f;
        nearest = distance;
        for (int k = 0; k < 3; ++k) point[k] = p[k];
    }
    return found;
}

// A linear sample of a picture at (s, t), repeating, in bytes.
void sample(const ImageRecord& picture, double s, double t, double out[3]) {
    const int w = picture.width, h = picture.height;
    const double u = s * w - 0.5, v = t * h - 0.5;
    const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto texel = [&](int i, int j, int k) -> double {
        const int col = ((i % w) + w) % w, row = ((j % h) + h) % h;
        return picture.pixels[(static_cast<long>(row) * w + col) * 3 + k];
    };
    for (int k = 0; k < 3; ++k)
        out[k] = (1 - fu) * (1 - fv) * texel(u0, v0, k) + fu * (1 - fv) * texel(u0 + 1, v0, k) +
                 (1 - fu) * fv * texel(u0, v0 + 1, k) + fu * fv * texel(u0 + 1, v0 + 1, k);
}

// The cube map's texels, made as start-up makes them.
const unsigned char* cubeMapFace(int face) {
    static unsigned char faces[cubeMapFaceCount][cubeMapFaceBytes];
    static bool made = false;
    if (!made) {
        for (int f = 0; f < cubeMapFaceCount; ++f) fillCubeMapFace(f, faces[f]);
        made = true;
    }
    return faces[face];
}

// OpenGL's cube-map lookup of direction d: the major axis picks the face
// and its sc, tc (the cube-map table), then a linear sample of that face,
// clamped to its edges. In bytes.
void cubeMapSample(const double d[3], double out[3]) {
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    int face;
    double sc, tc, ma;
    if (ax >= ay && ax >= az) {  // +X or -X
        face = d[0] > 0 ? 0 : 1;
        sc = d[0] > 0 ? -d[2] : d[2];
        tc = -d[1];
        ma = ax;
    } else if (ay >= az) {  // +Y or -Y
        face = d[1] > 0 ? 2 : 3;
        sc = d[0];
        tc = d[1] > 0 ? d[2] : -d[2];
        ma = ay;
    } else {  // +Z or -Z
        face = d[2] > 0 ? 4 : 5;
        sc = d[2] > 0 ? d[0] : -d[0];
        tc = -d[1];
        ma = az;
    }
    const double u = (sc / ma + 1.0) / 2.0 * cubeMapFaceSize - 0.5;
    const double v = (tc / ma + 1.0) / 2.0 * cubeMapFaceSize - 0.5;
    const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    const unsigned char* texels = cubeMapFace(face);
    auto texel = [&](int i, int j, int k) -> double {
        const int col = std::clamp(i, 0, cubeMapFaceSize - 1), row = std::clamp(j, 0, cubeMapFaceSize - 1);
        return texels[(row * cubeMapFaceSize + col) * 3 + k];
    };
    for (int k = 0; k < 3; ++k)
        out[k] = (1 - fu) * (1 - fv) * texel(u0, v0, k) + fu * (1 - fv) * texel(u0 + 1, v0, k) +
                 (1 - fu) * fv * texel(u0, v0 + 1, k) + fu * fv * texel(u0 + 1, v0 + 1, k);
}

// The combiner's DOT3 of two colours in bytes, each reaching it as a byte:
// 4 ((a - 1/2) . (b - 1/2)), not clamped.
double dot3Of(const double a[3], const double b[3]) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) sum += (std::round(a[k]) / 255.0 - 0.5) * (std::round(b[k]) / 255.0 - 0.5);
    return 4.0 * sum;
}

double clamped(double value) { return std::clamp(value, 0.0, 1.0); }

// The weights of the face's four corners at (s, t), in the triangle of the
// cut that holds the point: perspective-correct interpolation is affine in
// the face's own plane, where the corners stand at (0, 0), (1, 0), (1, 1)
// and (0, 1).
void cornerWeights(double s, double t, QuadCut cut, double weight[4]) {
    // Each triangle's weights, corner by corner.
    const double below02[4] = {1 - s, s - t, t, 0}, above02[4] = {1 - t, 0, s, t - s};
    const double below13[4] = {1 - s - t, s, 0, t}, above13[4] = {0, 1 - t, s + t - 1, 1 - s};
    const double* chosen = cut == QuadCut::diagonal02 ? (s >= t ? below02 : above02)
                                                      : (s + t <= 1 ? below13 : above13);
    for (int i = 0; i < 4; ++i) weight[i] = chosen[i];
}

// Where a picture changes fast, an honest filter may land up to an eighth of
// a texel from where the model samples: the most that the picture, or the
// DOT3 term made with it, changes within that reach, in bytes.
struct Reach {
    double texel = 0.0, dot3 = 0.0;
};

Reach changeWithinAnEighth(const ImageRecord& picture, double s, double t, const double* light,
                           const double at[3], double dot3) {
    Reach reach;
    const double eighth = 1.0 / 8.0;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            double nearby[3];
            sample(picture, s + a * eighth / picture.width, t + b * eighth / picture.height, nearby);
            for (int k = 0; k < 3; ++k) reach.texel = std::max(reach.texel, std::fabs(nearby[k] - at[k]));
            if (light != nullptr)
                reach.dot3 = std::max(reach.dot3, std::fabs(clamped(dot3Of(light, nearby)) - dot3) * 255.0);
        }
    return reach;
}

}  // namespace

PixelPrediction predictPixel(int px, int py, int width, int height, const GLfloat inverse[16],
                             const GLfloat tangent[cubeVertexCount][3],
                             const GLfloat lightColours[cubeVertexCount][3],
                             const ImageRecord& normals, const ImageRecord& colours, QuadCut cut) {
    PixelPrediction p;
    double point[3];
    p.face = faceAt(px + 0.5, py + 0.5, width, height, inverse, point);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            double elsewhere[3];
            if (faceAt(px + 0.5 + dx, py + 0.5 + dy, width, height, inverse, elsewhere) != p.face)
                p.nearEdge = true;
        }
    if (p.face < 0) return p;

    // The texture coordinates: from the face's first corner along T and B,
    // over the edge of 2.
    const GLint* corner = cubeVertices[4 * p.face];
    const GLfloat(*frame)[3] = tangentFrames[p.face];
    double fromCorner[3];
    for (int k = 0; k < 3; ++k) fromCorner[k] = point[k] - corner[k];
    const double tAxis[3] = {frame[0][0], frame[0][1], frame[0][2]};
    const double bAxis[3] = {frame[1][0], frame[1][1], frame[1][2]};
    p.s = dot(tAxis, fromCorner) / 2.0;
    p.t = dot(bAxis, fromCorner) / 2.0;

    // What the rasterizer interpolates from the corners.
    double weight[4];
    cornerWeights(p.s, p.t, cut, weight);
    for (int k = 0; k < 3; ++k) {
        p.lightVector[k] = 0.0;
        p.lightColour[k] = 0.0;
        for (int i = 0; i < 4; ++i) {
            p.lightVector[k] += weight[i] * tangent[4 * p.face + i][k];
            p.lightColour[k] += weight[i] * lightColours[4 * p.face + i][k] * 255.0;
        }
    }
    double squares = 0.0;
    for (int k = 0; k < 3; ++k) squares += std::pow(2.0 * p.lightColour[k] / 255.0 - 1.0, 2.0);
    p.lightColourLength = std::sqrt(squares);

    sample(normals, p.s, p.t, p.normal);
    cubeMapSample(p.lightVector, p.light);
    p.dot3Unclamped = dot3Of(p.light, p.normal);
    p.dot3 = clamped(p.dot3Unclamped);
    p.interpolatedDot3Unclamped = dot3Of(p.lightColour, p.normal);
    p.interpolatedDot3 = clamped(p.interpolatedDot3Unclamped);
    sample(colours, p.s, p.t, p.colour);
    // Unit 2 takes the DOT3 term as a byte.
    for (int k = 0; k < 3; ++k) p.final[k] = std::round(p.dot3 * 255.0) * p.colour[k] / 255.0;

    // One 8-bit step of a filtered texel, half a step of rounding, and the
    // filter's reach; a DOT3 term doubles, or more, a step of its inputs by
    // 4 |normal - 1/2| a channel.
    const Reach normalReach = changeWithinAnEighth(normals, p.s, p.t, p.light, p.normal, p.dot3);
    const Reach interpolatedReach =
        changeWithinAnEighth(normals, p.s, p.t, p.lightColour, p.normal, p.interpolatedDot3);
    const Reach colourReach = changeWithinAnEighth(colours, p.s, p.t, nullptr, p.colour, 0.0);
    double weighed = 0.0;
    for (int k = 0; k < 3; ++k) weighed += 4.0 * std::fabs(std::round(p.normal[k]) / 255.0 - 0.5);
    p.normalTolerance = 1.6 + normalReach.texel;
    p.colourTolerance = 1.6 + colourReach.texel;
    p.lightTolerance = 1.6;
    p.lightColourTolerance = 1.6;
    p.dot3Tolerance = 0.6 + weighed + normalReach.dot3;
    p.interpolatedDot3Tolerance = 0.6 + weighed + interpolatedReach.dot3;
    for (int k = 0; k < 3; ++k) {
        const double c = p.colour[k] / 255.0;
        p.finalTolerance[k] = p.dot3Tolerance * c + (c < 1.0 ? 0.5 : 0.0) + colourReach.texel;
    }
    return p;
}
