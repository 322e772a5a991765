// The normal map's texture, for the page's workshop (web/shown_map.js) to put
// another map into: one just made from a height map, or the one the program
// read, with its green flipped. The page hands the texels to WebGL itself,
// straight from the worker that made them, so they never take room in this
// module's memory; the texture is bound here, through the calls the frame
// makes, so that the emulation knows of it. Every frame binds each unit's
// texture again (scene/texture_pipeline.cpp).
#include <GL/gl.h>
#include <GL/glext.h>
#include <emscripten.h>

#include "caps/extensions.h"
#include "textures/image_textures.h"

extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapBindNormalMap() {
    multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, imageTextures[normalMapTexture]);
}
