// The cube's tables must agree with each other: the winding, the tangent
// frames and the texture coordinates all describe the same six faces, and
// the lighting is only right if they do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/cube_tables.h"
#include "scene/model_transform.h"

namespace {

struct Vec {
    int x, y, z;
};
Vec vertex(int v) { return {cubeVertices[v][0], cubeVertices[v][1], cubeVertices[v][2]}; }
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
int dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec frameRow(int face, int row) {
    const GLfloat* r = tangentFrames[face][row];
    // Every row is a unit axis vector, so it is exactly an integer vector.
    EXPECT_EQ(r[0], static_cast<int>(r[0]));
    EXPECT_EQ(r[1], static_cast<int>(r[1]));
    EXPECT_EQ(r[2], static_cast<int>(r[2]));
    return {static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2])};
}

TEST(CubeTables, EveryFaceIsConsistentWithItsFrameAndTextureCoordinates) {
    const Vec outward[cubeFaceCount] = {{0, 0, 1},  {0, 0, -1}, {0, 1, 0},
                                        {0, -1, 0}, {1, 0, 0},  {-1, 0, 0}};
    const int expectedTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int f = 0; f < cubeFaceCount; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const Vec t = frameRow(f, 0), b = frameRow(f, 1), n = frameRow(f, 2);
        const int first = 4 * f;

        // The face lies in its plane: every vertex has the normal's coordinate.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(dot(vertex(first + k), n), 1);
        EXPECT_EQ(dot(n, outward[f]), 1);

        // Counter-clockwise seen from outside: consecutive edges turn about +N.
        for (int k = 0; k < 4; ++k) {
            const Vec e1 = sub(vertex(first + (k + 1) % 4), vertex(first + k));
            const Vec e2 = sub(vertex(first + (k + 2) % 4), vertex(first + (k + 1) % 4));
            const Vec c = cross(e1, e2);
            EXPECT_GT(dot(c, n), 0) << "corner " << k;
            EXPECT_EQ(cross(c, n).x, 0);
            EXPECT_EQ(cross(c, n).y, 0);
            EXPECT_EQ(cross(c, n).z, 0);
        }

        // T is half the edge along which s grows, B half the one along which
        // t grows, and T x B = N: the frame is right-handed and orthonormal.
        const Vec alongS = sub(vertex(first + 1), vertex(first));
        const Vec alongT = sub(vertex(first + 3), vertex(first));
        EXPECT_EQ(alongS.x, 2 * t.x);
        EXPECT_EQ(alongS.y, 2 * t.y);
        EXPECT_EQ(alongS.z, 2 * t.z);
        EXPECT_EQ(alongT.x, 2 * b.x);
        EXPECT_EQ(alongT.y, 2 * b.y);
        EXPECT_EQ(alongT.z, 2 * b.z);
        const Vec tb = cross(t, b);
        EXPECT_EQ(tb.x, n.x);
        EXPECT_EQ(tb.y, n.y);
        EXPECT_EQ(tb.z, n.z);
        EXPECT_EQ(dot(t, t), 1);
        EXPECT_EQ(dot(b, b), 1);
        EXPECT_EQ(dot(t, b), 0);

        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(cubeTexCoords[first + k][0], expectedTexCoords[k][0]);
            EXPECT_EQ(cubeTexCoords[first + k][1], expectedTexCoords[k][1]);
        }
    }
}

TEST(CubeTables, EveryCornerOfTheCubeIsSharedByThreeFaces) {
    // Six distinct faces of one closed cube: each of the 8 corners appears
    // exactly three times among the 24 vertices.
    int uses[2][2][2] = {};
    for (int v = 0; v < cubeVertexCount; ++v) {
        for (int k = 0; k < 3; ++k) ASSERT_EQ(std::abs(cubeVertices[v][k]), 1);
        ++uses[(cubeVertices[v][0] + 1) / 2][(cubeVertices[v][1] + 1) / 2][(cubeVertices[v][2] + 1) / 2];
    }
    for (auto& plane : uses)
        for (auto& row : plane)
            for (int count : row) EXPECT_EQ(count, 3);
}

TEST(CubeTables, IndicesDrawTheVerticesInOrderAndTheLightSitsBetweenEyeAndCube) {
    for (int i = 0; i < cubeVertexCount; ++i) EXPECT_EQ(cubeIndices[i], i);

    // The eye is at the origin of eye coordinates, looking along -z; the
    // cube's centre is cubeDistance in front of it, and however it turns,
    // none of its points comes nearer that centre's depth than its farthest
    // corner lies from the centre.
    double radius = 0.0;
    for (int v = 0; v < cubeVertexCount; ++v)
        radius = std::max(radius, std::sqrt(double(dot(vertex(v), vertex(v)))));
    const double nearestCubeDepth = cubeDistance - radius;
    ASSERT_GT(nearestCubeDepth, 0.0);

    // A point light (w = 1, not a direction), in front of the eye and nearer
    // it than any point of the cube at any angle.
    EXPECT_EQ(lightPosition[3], 1.0f);
    const double lightDepth = -lightPosition[2];
    EXPECT_GT(lightDepth, 0.0) << "the light is behind the eye";
    EXPECT_LT(lightDepth, nearestCubeDepth) << "the turning cube comes as near the eye as the light";
}

}  // namespace
