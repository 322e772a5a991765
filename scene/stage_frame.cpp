#include "scene/stage_frame.h"

// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include "caps/extensions.h"
#include "scene/frame.h"
#include "scene/light_colours.h"
#include "scene/light_transform.h"

namespace {

void disableUnit(GLenum unit, GLenum target) {
    multitexture::glActiveTextureARB(unit);
    glDisable(target);
}

// The primary colour of every vertex is its light vector, biased: the colour
// array in place of the current colour, on client unit 0's side of the
// arrays (the colour array belongs to no unit).
void lightVectorsAsColours() {
    computeLightColours(tangentLight, lightColours);
    glColorPointer(3, GL_FLOAT, 0, lightColours);
    glEnableClientState(GL_COLOR_ARRAY);
}

// Back to what every frame takes for granted: no colour array, the white
// current colour (undefined after a draw that read the colour array), and
// unit 0's default GL_MODULATE.
void whitePrimaryColourAgain() {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

void drawStageFrame(StageFrame stage, float angle, const GLfloat light[4]) {
    prepareFrame(angle, light);
    bool primaryColourChanged = false;
    switch (stage) {
        case StageFrame::final:
            break;
        case StageFrame::normalMap:
            // Unit 0's GL_MODULATE on the white colour passes the normal map on.
            disableUnit(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB);
            disableUnit(GL_TEXTURE2_ARB, GL_TEXTURE_2D);
            break;
        case StageFrame::lightVectors:
            disableUnit(GL_TEXTURE0_ARB, GL_TEXTURE_2D);
            disableUnit(GL_TEXTURE2_ARB, GL_TEXTURE_2D);
            multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
            break;
        case StageFrame::dot3:
            disableUnit(GL_TEXTURE2_ARB, GL_TEXTURE_2D);
            break;
        case StageFrame::interpolatedDot3:
            disableUnit(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB);
            disableUnit(GL_TEXTURE2_ARB, GL_TEXTURE_2D);
            // Unit 0: 4 * ((normal - 0.5) . (colour - 0.5)), the biased light
            // vector taken as it was interpolated.
            multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_EXT);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_EXT, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_EXT, GL_PRIMARY_COLOR_EXT);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_DOT3_RGB_ARB);
            lightVectorsAsColours();
            primaryColourChanged = true;
            break;
        case StageFrame::colourMap:
            // Unit 2's GL_MODULATE on the white colour passes its texel on.
            disableUnit(GL_TEXTURE0_ARB, GL_TEXTURE_2D);
            disableUnit(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB);
            break;
        case StageFrame::lightColours:
            disableUnit(GL_TEXTURE0_ARB, GL_TEXTURE_2D);
            disableUnit(GL_TEXTURE1_ARB, GL_TEXTURE_CUBE_MAP_ARB);
            disableUnit(GL_TEXTURE2_ARB, GL_TEXTURE_2D);
            lightVectorsAsColours();
            primaryColourChanged = true;
            break;
    }
    drawCube();
    if (primaryColourChanged) whitePrimaryColourAgain();
}
