#include "scene/texture_pipeline.h"

#include <GL/gl.h>
// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include "caps/extensions.h"
#include "render/gl_calls.h"
#include "scene/cube_tables.h"
#include "scene/light_transform.h"
#include "textures/image_textures.h"
#include "textures/normalization_cube_map.h"

// The whole set-up is issued again every frame, so what a frame draws never
// depends on what the one before left behind. Nothing is reset afterwards.
void setupTextureUnits() {
    // Unit 0: the normal map. Its default GL_MODULATE with the white primary
    // colour passes the biased tangent-space normal through unchanged.
    multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, imageTextures[normalMapTexture]);
    glEnable(GL_TEXTURE_2D);

    // Unit 1: the normalization cube map, looked up with the per-vertex light
    // vector, so every pixel gets a unit light direction however the vectors
    // were interpolated.
    multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, normalizationCubeMapTexture);
    glEnable(GL_TEXTURE_CUBE_MAP_ARB);

    // Geometry, and the face's own texture coordinates for the normal map.
    multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
    multitexture::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    vertexPointerOfInts(3, &cubeVertices[0][0], cubeVertexCount);
    texCoordPointerOfInts(2, &cubeTexCoords[0][0], cubeVertexCount);

    // Unit 1's coordinates are the tangent-space light vectors, read in place
    // at the draw, so they are this frame's.
    multitexture::glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glTexCoordPointer(3, GL_FLOAT, 0, tangentLight);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    multitexture::glClientActiveTextureARB(GL_TEXTURE0_ARB);

    // Unit 1 combines: 4 * ((light - 0.5) . (normal - 0.5)), that is N . L
    // clamped to [0, 1], on red, green and blue alike.
    multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_DOT3_RGB_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_PREVIOUS_EXT);

    // Unit 2: the colour texture times the diffuse term.
    multitexture::glClientActiveTextureARB(GL_TEXTURE2_ARB);
    multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
    glBindTexture(GL_TEXTURE_2D, imageTextures[colourTexture]);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    texCoordPointerOfInts(2, &cubeTexCoords[0][0], cubeVertexCount);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
