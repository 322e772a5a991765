#include "scene/stage_frame.h"

#include <GL/gl.h>
// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include "caps/extensions.h"
#include "scene/frame.h"

void drawStageFrame(StageFrame stage, float angle) {
    prepareFrame(angle);
    if (stage == StageFrame::lightVectors) {
        multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
        glDisable(GL_TEXTURE_2D);
        multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
        glDisable(GL_TEXTURE_2D);
        multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
    }
    drawCube();
}
