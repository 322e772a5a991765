#include "textures/cube_map_texels.h"

#include <cmath>

// A unit component v in [-1, 1] as a byte; truncation, not rounding, so the
// face's own axis reaches 254 and never 255.
static unsigned char encodeComponent(float v) {
    return static_cast<unsigned char>((v + 1.0f) * 0.5f * 255.0f);
}

void fillCubeMapFace(int face, unsigned char* buffer) {
    const float half = cubeMapFaceSize / 2.0f;  // 32: the face's own axis
    unsigned char* texel = buffer;
    for (int r = 0; r < cubeMapFaceSize; ++r) {
        for (int c = 0; c < cubeMapFaceSize; ++c) {
            // Offsets of the texel centre from the face centre, never 0.
            const float s = static_cast<float>(c) + 0.5f - half;
            const float t = static_cast<float>(r) + 0.5f - half;
            // The cube-map face selection rule read backwards: the direction
            // that selects this texel.
            float x = 0, y = 0, z = 0;
            switch (face) {
                case 0: x = half;  y = -t; z = -s; break;    // +X
                case 1: x = -half; y = -t; z = s; break;     // -X
                case 2: x = s;  y = half;  z = t; break;     // +Y
                case 3: x = s;  y = -half; z = -t; break;    // -Y
                case 4: x = s;  y = -t; z = half; break;     // +Z
                default: x = -s; y = -t; z = -half; break;   // -Z
            }
            const float length = std::sqrt(x * x + y * y + z * z);
            texel[0] = encodeComponent(x / length);
            texel[1] = encodeComponent(y / length);
            texel[2] = encodeComponent(z / length);
            texel += 3;
        }
    }
}
