// The page's explorer (web/explorer.js drives it): the program's frame drawn with
// one stage of its texture units alone, at an angle the reader holds or as
// it turns, with the light where the reader moves it; and the frame brought
// back after the browser has taken the WebGL context away and given it back.
// None of this is the desktop program's: it takes no input, and the page
// runs its start-up first, exactly as the desktop does.
#include <GL/freeglut_std.h>
#include <GL/gl.h>
#include <emscripten.h>

#include "app/window.h"
#include "bumpmap_facts.h"
#include "render/gl_calls.h"
#include "render/web_context.h"
#include "scene/cube_tables.h"
#include "scene/frame.h"
#include "scene/stage_frame.h"
#include "scene/tangent_frames.h"
#include "textures/image_textures.h"
#include "textures/normalization_cube_map.h"
#include "web/pixel_probe.h"

namespace {

// What the canvas shows, in the order the page numbers its stages (the facts'
// list, cmake/facts.cmake): the first is the program's own frame.
constexpr StageFrame pageStages[] = {BUMPMAP_PAGE_STAGE_FRAMES};
constexpr int pageStageCount = sizeof pageStages / sizeof pageStages[0];

StageFrame shownStage = StageFrame::final;
bool turning = true;
// The light in eye coordinates; z and w stay the program's.
GLfloat light[4] = {lightPosition[0], lightPosition[1], lightPosition[2], lightPosition[3]};
bool contextLost = false;
// The lines over the cube (scene/tangent_frames.h), when the reader asks.
bool framesShown = false, lightVectorsShown = false;
float shownAngle = 0.0f;

// One frame at `angle`, into the back buffer: the shown stage with the
// reader's light (scene/stage_frame.h), and the lines asked for over it.
void drawView(float angle) {
    drawStageFrame(shownStage, angle, light);
    if (framesShown || lightVectorsShown) drawTangentFrames(framesShown, lightVectorsShown);
    shownAngle = angle;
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

// The program's own frame, as the program has GLUT call it, with the angle
// it draws at noted for the probe (the frame steps the angle after it).
void programFrame() {
    shownAngle = rotationAngle;
    renderFrame();
}

}  // namespace

// The view the page asks for: a stage (numbered as pageStages), turning or held
// at `angle` degrees, the light at (x, y) in eye coordinates. A held view is
// drawn at once, without a swap, so that the page can read its pixels back
// in the same task.
extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapShowView(int stage, int turn, float angle, float x,
                                                      float y) {
    shownStage = stage >= 0 && stage < pageStageCount ? pageStages[stage] : StageFrame::final;
    light[0] = x;
    light[1] = y;
    turning = turn != 0;
    if (!turning) rotationAngle = angle;
    if (contextLost) return;  // drawn again once the context is back
    glutIdleFunc(explorerFrame);
    glutDisplayFunc(explorerFrame);
    if (!turning) drawView(rotationAngle);
}

// The lines over the cube: each face's tangent frame, and each vertex's
// light vector. A held view is drawn again at once, as bumpmapShowView does.
extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapShowLines(int frames, int lightVectors) {
    framesShown = frames != 0;
    lightVectorsShown = lightVectors != 0;
    if (!contextLost && !turning) drawView(rotationAngle);
}

// Once the program has started, before its first frame: what any view the
// reader may ask for needs made (web/pixel_probe.h), so that no frame waits
// for the GPU to make it.
extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapPrepareViews() {
    if (!contextLost) prepareProbeAndViews(light);
}

// Until the reader changes the view the program's own frame goes on, noting
// its angle.
extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapFollowProgramFrame() {
    if (contextLost) return;
    glutIdleFunc(programFrame);
    glutDisplayFunc(programFrame);
}

// Pixel (x, y) of the frame the canvas shows, read back stage by stage
// beside its prediction (web/pixel_probe.h), for web/probe.js.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bumpmapProbe(int x, int y, int width, int height) {
    return probePixel(x, y, width, height, shownAngle, light);
}

// The angle of the frame shown last, for the page's slider.
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapAngle() { return rotationAngle; }

// The bound the program's angles stay below, for the page's address.
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapAngleWrap() { return facts::angleWrap; }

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
// capability checks, which have said their line once; the units' program,
// and what the emulation makes at each view's first draw, as well, before
// the first frame. Answers false when a picture could not be uploaded again.
extern "C" EMSCRIPTEN_KEEPALIVE int bumpmapContextRestored(int width, int height) {
    forgetLostContextObjects();
    forgetProbeFramebuffer();
    prepareDrawing();
    if (!loadTextures()) return 0;
    createNormalizationCubeMap();
    setFixedState();
    reshapeWindow(width, height);
    prepareProbeAndViews(light);
    contextLost = false;
    glutIdleFunc(explorerFrame);
    glutDisplayFunc(explorerFrame);
    return 1;
}
