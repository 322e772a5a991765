// The two pieces of our own arithmetic that the program runs on the processor:
// the normalization cube map (once, at start-up) and the light transform
// (every frame). Neither needs a window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "scene/light_transform.h"
#include "textures/cube_map_texels.h"

namespace {

// All six faces through one buffer, as the start-up upload does.
void cubeMapSixFaces(benchmark::State& state) {
    std::vector<unsigned char> face(cubeMapFaceBytes);
    for (auto _ : state) {
        for (int f = 0; f < cubeMapFaceCount; ++f) {
            fillCubeMapFace(f, face.data());
            benchmark::DoNotOptimize(face.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cubeMapFaceCount * cubeMapFaceSize *
                            cubeMapFaceSize);
}
BENCHMARK(cubeMapSixFaces)->Unit(benchmark::kMicrosecond);

// Rotate(-angle about (0.1, 0.3, 0)) * Translate(0, 0, 6), column-major: the
// matrix the frame reads back from OpenGL's stack, built here without it.
void inverseModelTransform(float degrees, GLfloat out[16]) {
    const double length = std::sqrt(0.1 * 0.1 + 0.3 * 0.3);
    const double x = 0.1 / length, y = 0.3 / length, z = 0.0;
    const double a = -degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a), k = 1 - c;
    const double r[3][3] = {
        {x * x * k + c, x * y * k - z * s, x * z * k + y * s},
        {y * x * k + z * s, y * y * k + c, y * z * k - x * s},
        {z * x * k - y * s, z * y * k + x * s, z * z * k + c},
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) out[row + 4 * col] = GLfloat(r[row][col]);
        out[row + 12] = GLfloat(6 * r[row][2]);
        out[3 + 4 * row] = 0;
    }
    out[15] = 1;
}

// One frame's work after the read-back: the 4x4 product and 24 3x3 products,
// cycling through angles so each call sees a different matrix.
void lightTransformPerFrame(benchmark::State& state) {
    constexpr int angles = 64;
    static GLfloat inverses[angles][16];
    for (int i = 0; i < angles; ++i) inverseModelTransform(static_cast<float>(i) * 5.625f, inverses[i]);
    GLfloat object[4];
    GLfloat tangent[cubeVertexCount][3];
    int i = 0;
    for (auto _ : state) {
        computeLightVectors(lightPosition, inverses[i], object, tangent);
        benchmark::DoNotOptimize(&tangent[0][0]);
        benchmark::ClobberMemory();
        i = (i + 1) % angles;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));  // frames
}
BENCHMARK(lightTransformPerFrame);

}  // namespace

BENCHMARK_MAIN();
