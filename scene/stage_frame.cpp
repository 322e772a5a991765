/*
 * A still is an ordinary frame with some units changed between set-up and draw, so prepareFrame
 * has to come first: its set-up would turn them back on.
 */
#include "scene/stage_frame.h"

// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include "caps/extensions.h"
#include "scene/frame.h"

void drawStageFrame(StageFrame stage, float angle, const GLfloat light[4]) {
    prepareFrame(angle, light);
    switch (stage) {
        case StageFrame::final:
            break;
        case StageFrame::normalMap:
            // Unit 0's GL_MODULATE on the white colour passes the normal map on.
            multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
            glDisable(GL_TEXTURE_CUBE_MAP_ARB);
            multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
            glDisable(GL_TEXTURE_2D);
            break;
        case StageFrame::lightVectors:
            multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
            glDisable(GL_TEXTURE_2D);
            multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
            glDisable(GL_TEXTURE_2D);
            // Selected last because glTexEnvi acts on the active unit. GL_REPLACE outputs source 0
            // alone, which setupTextureUnits made this unit's texel.
            multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
            break;
        case StageFrame::dot3:
            multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
            // A disabled unit passes its input on, so unit 1's dot product shows as grey.
            glDisable(GL_TEXTURE_2D);
            break;
    }
    drawCube();
}
