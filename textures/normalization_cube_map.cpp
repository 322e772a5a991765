#include "textures/normalization_cube_map.h"

// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include <cstdlib>

#include "platform/console.h"
#include "render/gl_calls.h"
#include "textures/cube_map_texels.h"

GLuint normalizationCubeMapTexture;

void* (*allocateFaceBuffer)(std::size_t size) = std::malloc;

static const GLenum faceTargets[cubeMapFaceCount] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_X_ARB,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Y_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y_ARB,
    GL_TEXTURE_CUBE_MAP_POSITIVE_Z_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB,
};

// Uploads the six faces into the cube map bound on the active unit. False,
// with "Not enough memory." written and nothing uploaded, when the face buffer
// cannot be had.
static bool fillNormalizationCubeMap() {
    // One buffer serves the six faces in turn. Its rows are 192 bytes, a
    // multiple of 4, so the default unpack alignment reads them as written.
    auto* face = static_cast<unsigned char*>(allocateFaceBuffer(cubeMapFaceBytes));
    if (face == nullptr) {
        writeMessage("Not enough memory.");
        return false;
    }
    for (int f = 0; f < cubeMapFaceCount; ++f) {
        fillCubeMapFace(f, face);
        glTexImage2D(faceTargets[f], 0, textureInternalFormat(), cubeMapFaceSize, cubeMapFaceSize,
                     0, GL_RGB, GL_UNSIGNED_BYTE, face);
    }
    std::free(face);
    return true;
}

void createNormalizationCubeMap() {
    glGenTextures(1, &normalizationCubeMapTexture);
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, normalizationCubeMapTexture);
    fillNormalizationCubeMap();  // without memory the map stays empty; start-up goes on
    // Clamped, so lookups near a face's edge never wrap to the far side.
    glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}
