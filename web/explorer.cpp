// The page's explorer (web/page.js drives it): the program's frame drawn with
// one stage of its texture units alone, at an angle the reader holds or as
// it turns, with the light where the reader moves it; and the frame brought
// back after the browser has taken the WebGL context away and given it back.
// None of this is the desktop program's: it takes no input, and the page
// runs its start-up first, exactly as the desktop does.
#include <GL/freeglut_std.h>
#include <GL/gl.h>
// The ARB names.
#include <GL/glext.h>
#include <emscripten.h>

#include "app/window.h"
#include "caps/extensions.h"
#include "platform/web_context.h"
#include "scene/cube_tables.h"
#include "scene/frame.h"
#include "scene/light_transform.h"
#include "textures/image_textures.h"
#include "textures/normalization_cube_map.h"
#include "tools/stage_pictures.h"

namespace {

// What the canvas shows, numbered as the page names them.
enum Stage : int {
    stageFinal = 0,   // the complete frame of the three units
    stageNormal = 1,  // unit 0 alone: the normal map on the faces
    stageLight = 2,   // unit 1 alone: its cube-map sample of the light vector
    stageDot3 = 3,    // units 0 and 1: N . L before the colour
};

Stage shownStage = stageFinal;
bool turning = true;
// The light in eye coordinates; z and w stay the program's.
GLfloat light[4] = {lightPosition[0], lightPosition[1], lightPosition[2], lightPosition[3]};
bool contextLost = false;

// One frame at `angle`, into the back buffer. The units are set up as every
// frame sets them, then the stage's units are turned off; the light vectors
// are made again when the light is not the program's, before the draw reads
// them in place.
void drawView(float angle) {
    prepareFrame(angle);
    if (light[0] != lightPosition[0] || light[1] != lightPosition[1])
        computeLightVectorsFor(light, inverseModelview, objectLight, tangentLight);
    switch (shownStage) {
        case stageFinal:
            break;
        case stageNormal:
            // Unit 0's GL_MODULATE on the white colour passes the normal map on.
            multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
            glDisable(GL_TEXTURE_CUBE_MAP_ARB);
            multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
            glDisable(GL_TEXTURE_2D);
            break;
        case stageLight:
            multitexture::glActiveTextureARB(GL_TEXTURE0_ARB);
            glDisable(GL_TEXTURE_2D);
            multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
            glDisable(GL_TEXTURE_2D);
            multitexture::glActiveTextureARB(GL_TEXTURE1_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_EXT, GL_REPLACE);
            break;
        case stageDot3:
            multitexture::glActiveTextureARB(GL_TEXTURE2_ARB);
            glDisable(GL_TEXTURE_2D);
            break;
    }
    drawCube();
}

// GLUT's display and idle callback in the program's place: the program's
// own frame when nothing is changed (the angle advancing as it does there),
// and the frame at the held angle while paused. The page shows a canvas only
// while it is drawn and keeps no frame, so a paused view is drawn on.
void explorerFrame() {
    const float angle = rotationAngle;
    if (turning) rotationAngle = nextRotationAngle(rotationAngle);
    drawView(angle);
    glutSwapBuffers();
}

void noFrame() {}

}  // namespace

// The view the page asks for: a stage (numbered as above), turning or held
// at `angle` degrees, the light at (x, y) in eye coordinates. A held view is
// drawn at once, without a swap, so that the page can read its pixels back
// in the same task.
extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapShowView(int stage, int turn, float angle, float x,
                                                      float y) {
    shownStage = stage >= stageFinal && stage <= stageDot3 ? static_cast<Stage>(stage) : stageFinal;
    light[0] = x;
    light[1] = y;
    turning = turn != 0;
    if (!turning) rotationAngle = angle;
    if (contextLost) return;  // drawn again once the context is back
    glutIdleFunc(explorerFrame);
    glutDisplayFunc(explorerFrame);
    if (!turning) drawView(rotationAngle);
}

// The angle of the frame shown last, for the page's slider.
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapAngle() { return rotationAngle; }

// The angle of the stage pictures (docs/stages/), for a still asked for
// without one.
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapStageAngle() { return stageAngle; }

// The program's light, for the page's reset.
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapLightX() { return lightPosition[0]; }
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapLightY() { return lightPosition[1]; }

// The browser took the context away: nothing is drawn until it comes back,
// and the angle stays where it was. GLUT's loop goes on idling: without a
// pending callback the module would end.
extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapContextLost() {
    contextLost = true;
    glutIdleFunc(noFrame);
    glutDisplayFunc(noFrame);
}

// The context is back, empty: everything it held is made again as start-up
// made it (the two image textures from the pictures already read, the
// normalization cube map, the fixed state and the viewport), without the
// capability checks, which have said their line once. The units' program is
// remade at the next draw. Answers false when a picture could not be
// uploaded again.
extern "C" EMSCRIPTEN_KEEPALIVE int bumpmapContextRestored(int width, int height) {
    forgetLostContextObjects();
    if (!loadTextures()) return 0;
    createNormalizationCubeMap();
    setFixedState();
    reshapeWindow(width, height);
    contextLost = false;
    glutIdleFunc(explorerFrame);
    glutDisplayFunc(explorerFrame);
    return 1;
}
