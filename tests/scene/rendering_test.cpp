// The picture itself. At angle 0 only face 0 (z = +1) is visible, square to
// the viewer, so every pixel of it can be predicted: where the face lands on
// screen follows from the projection, and its brightness from the light
// vectors interpolated across the face, normalized by the cube map and dotted
// with the normal map.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "scene/frame.h"
#include "tests/support/program_start.h"
#include "tests/scene/swap_capture.h"
#include "textures/image_textures.h"

namespace {

// The projection: 45 degrees vertically, aspect 800/600; face 0 lies 5 units
// in front of the eye (the cube's centre at 6, the face one nearer).
const double focal = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
const double aspect = double(frameWidth) / frameHeight;
const double faceDepth = 5.0;

// The point of the plane z = 1 (object coordinates, angle 0) seen through
// the centre of pixel (px, py), bottom row 0.
void facePoint(int px, int py, double& x, double& y) {
    const double ndcX = (px + 0.5 - frameWidth / 2.0) / (frameWidth / 2.0);
    const double ndcY = (py + 0.5 - frameHeight / 2.0) / (frameHeight / 2.0);
    x = ndcX * faceDepth * aspect / focal;
    y = ndcY * faceDepth / focal;
}

// Pixels whose centre lies at least one pixel inside the face (where the
// rasteriser has no say) or at least one pixel outside it. The face edges
// are at 400 +- 400 * focal / (aspect * 5) and 300 +- 300 * focal / 5.
enum class Region { inside, edge, outside };
Region regionOf(int px, int py) {
    const double halfWidth = frameWidth / 2.0 * focal / (aspect * faceDepth);
    const double halfHeight = frameHeight / 2.0 * focal / faceDepth;
    const double dx = std::fabs(px + 0.5 - frameWidth / 2.0) - halfWidth;
    const double dy = std::fabs(py + 0.5 - frameHeight / 2.0) - halfHeight;
    if (dx < -1.0 && dy < -1.0) return Region::inside;
    if (dx > 1.0 || dy > 1.0) return Region::outside;
    return Region::edge;
}

// The normalization cube map's +Z face as generated: each texel the unit
// vector towards its centre, each component v stored as floor((v+1)/2 * 255).
// Read backwards from the cube-map face rule for +Z (sc = x, tc = -y, ma = z).
double cubeTexel(int row, int col, int component) {
    const double sc = (col + 0.5) / 32.0 - 1.0, tc = (row + 0.5) / 32.0 - 1.0;
    const double v[3] = {sc, -tc, 1.0};
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::floor((v[component] / n + 1.0) * 0.5 * 255.0) / 255.0;
}

// A linear, clamped lookup of direction l on the +Z face (face 0's light
// vectors always have z = 3 > |x|, |y|, so no other face is ever selected).
void cubeLookup(const double l[3], double c[3]) {
    const double u = (l[0] / l[2] + 1.0) / 2.0 * 64.0 - 0.5;
    const double v = (-l[1] / l[2] + 1.0) / 2.0 * 64.0 - 0.5;
    const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto at = [](int i) { return std::clamp(i, 0, 63); };
    for (int k = 0; k < 3; ++k) {
        c[k] = (1 - fu) * (1 - fv) * cubeTexel(at(v0), at(u0), k) +
               fu * (1 - fv) * cubeTexel(at(v0), at(u0 + 1), k) +
               (1 - fu) * fv * cubeTexel(at(v0 + 1), at(u0), k) +
               fu * fv * cubeTexel(at(v0 + 1), at(u0 + 1), k);
    }
}

// The light vector at a point of face 0: the corner vectors (-1,1,3),
// (-3,1,3), (-3,-1,3), (-1,-1,3) blended bilinearly in (s, t) = ((x+1)/2,
// (y+1)/2); on a face parallel to the screen, perspective-correct
// interpolation is linear in the pixel position.
void lightAt(double x, double y, double l[3]) {
    const double s = (x + 1.0) / 2.0, t = (y + 1.0) / 2.0;
    const double corners[4][3] = {{-1, 1, 3}, {-3, 1, 3}, {-3, -1, 3}, {-1, -1, 3}};
    const double w[4] = {(1 - s) * (1 - t), s * (1 - t), s * t, (1 - s) * t};
    for (int k = 0; k < 3; ++k)
        l[k] = w[0] * corners[0][k] + w[1] * corners[1][k] + w[2] * corners[2][k] +
               w[3] * corners[3][k];
}

// The flat normal map's texel, (128, 128, 255), and the DOT3 of it with the
// cube-map texel: 4 * sum (c - 0.5)(n - 0.5), clamped; white colour texture.
// The filtered texel reaches the combiner as an 8-bit value, as in any 8-bit
// pipeline: with n.b = 1 the DOT3 doubles c.b, so the face shows only every
// other grey level.
double expectedShade(int px, int py) {
    double x, y, l[3], c[3];
    facePoint(px, py, x, y);
    lightAt(x, y, l);
    cubeLookup(l, c);
    const double n[3] = {128 / 255.0, 128 / 255.0, 1.0};
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += (std::round(c[k] * 255.0) / 255.0 - 0.5) * (n[k] - 0.5);
    return std::clamp(4.0 * d, 0.0, 1.0);
}

const unsigned char* pixel(const std::vector<unsigned char>& rgba, int px, int py) {
    return &rgba[static_cast<std::size_t>((py * frameWidth + px) * 4)];
}

bool isBackground(const unsigned char* p) {
    // 0.5 of 255 rounds either way.
    for (int k = 0; k < 3; ++k)
        if (p[k] != 127 && p[k] != 128) return false;
    return true;
}

// Every pixel clearly outside the face shows the grey clear colour.
void expectBackgroundOutsideTheFace(const std::vector<unsigned char>& rgba) {
    int wrong = 0;
    for (int py = 0; py < frameHeight; ++py)
        for (int px = 0; px < frameWidth; ++px)
            if (regionOf(px, py) == Region::outside && !isBackground(pixel(rgba, px, py))) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") is not background: "
                                  << int(pixel(rgba, px, py)[0]);
            }
    EXPECT_EQ(wrong, 0);
}

double facePixelVariance(const std::vector<unsigned char>& rgba) {
    double sum = 0.0, squares = 0.0;
    int count = 0;
    for (int py = 0; py < frameHeight; ++py)
        for (int px = 0; px < frameWidth; ++px)
            if (regionOf(px, py) == Region::inside) {
                const double v = pixel(rgba, px, py)[0];
                sum += v;
                squares += v * v;
                ++count;
            }
    const double mean = sum / count;
    return squares / count - mean * mean;
}

std::vector<unsigned char> drawFirstFrameFlat() {
    uploadSolidTexture(imageTextures[1], 128, 128, 255, 4);  // normal along N everywhere
    uploadSolidTexture(imageTextures[0], 255, 255, 255, 4);  // white colour
    rotationAngle = 0.0f;
    renderFrame();
    return lastSwappedFrame();
}

TEST(Rendering, FlatNormalMapLightsFaceZeroAsTheDiffuseModelPredicts) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    const std::vector<unsigned char> rgba = drawFirstFrameFlat();

    // The model itself at the corners: the cosines 3/sqrt(11) and 3/sqrt(19)
    // less the cube map's truncation.
    EXPECT_NEAR(expectedShade(256, 156), 3 / std::sqrt(11.0), 0.01);
    EXPECT_NEAR(expectedShade(543, 443), 3 / std::sqrt(19.0), 0.01);

    // Measured against llvmpipe, in 1/255: max 2.50, mean 0.49; 91% of the
    // pixels within half a step. The rest sit one 8-bit step of the filtered
    // cube-map texel away (llvmpipe's filter weights are coarser than the
    // model's), which the DOT3 doubles to 2, plus half a step of output
    // rounding: 2.5 bounds that, and the tolerance stops just above it. Real
    // faults shift many pixels: a cube map rounded instead of truncated moves
    // the mean by about one step, a light vector left unnormalized or
    // mirrored moves pixels by tens.
    constexpr double maxTolerance = 2.6, meanTolerance = 0.75;
    double maxError = 0.0, errorSum = 0.0;
    int inside = 0, wrong = 0;
    for (int py = 0; py < frameHeight; ++py)
        for (int px = 0; px < frameWidth; ++px) {
            if (regionOf(px, py) != Region::inside) continue;
            const double expected = expectedShade(px, py) * 255.0;
            const unsigned char* p = pixel(rgba, px, py);
            for (int k = 0; k < 3; ++k) {
                const double error = std::fabs(p[k] - expected);
                maxError = std::max(maxError, error);
                errorSum += error;
                if (error > maxTolerance && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") channel " << k << ": "
                                  << int(p[k]) << ", expected " << expected;
            }
            ++inside;
        }
    const double meanError = errorSum / (3.0 * inside);
    std::printf("face 0: %d pixels, error max %.3f mean %.3f (in 1/255)\n", inside, maxError,
                meanError);
    EXPECT_GT(inside, 280 * 280);
    EXPECT_LE(maxError, maxTolerance);
    EXPECT_LE(meanError, meanTolerance);

    expectBackgroundOutsideTheFace(rgba);
}

TEST(Rendering, CommittedNormalMapShowsReliefWithinTheFace) {
    ASSERT_NO_FATAL_FAILURE(startProgramFromRepository());
    rotationAngle = 0.0f;
    renderFrame();
    const std::vector<unsigned char> relief = lastSwappedFrame();
    expectBackgroundOutsideTheFace(relief);

    const std::vector<unsigned char> flat = drawFirstFrameFlat();
    const double reliefVariance = facePixelVariance(relief);
    const double flatVariance = facePixelVariance(flat);
    std::printf("face 0 variance: relief %.1f, flat %.1f\n", reliefVariance, flatVariance);
    EXPECT_GT(reliefVariance, 2.0 * flatVariance);
}

}  // namespace
