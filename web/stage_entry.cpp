// The page's test entry, like the picture tool's: one still of the cube at a
// chosen angle in place of the turning cube. The glue calls it when the
// page's address asks for one (?stage=final or ?stage=light, and &angle=
// DEGREES unless the stage pictures' angle will do; see web/page.js), after
// the program's own start-up.
#include <GL/glut.h>
#include <emscripten.h>

#include "tools/stage_frames.h"
#include "tools/stage_pictures.h"

static StageFrame shownStage = StageFrame::final;
static float shownAngle = 0.0f;

static void drawShownStage() { drawStageFrame(shownStage, shownAngle); }

extern "C" EMSCRIPTEN_KEEPALIVE void bumpmapShowStage(float angle, int lightVectors) {
    shownStage = lightVectors != 0 ? StageFrame::lightVectors : StageFrame::final;
    shownAngle = angle;
    // The still takes the turning frame's place in GLUT's loop: the page
    // shows a canvas only while it is drawn, and keeps no frame.
    glutIdleFunc(drawShownStage);
    glutDisplayFunc(drawShownStage);
    drawShownStage();
}

// The angle of the stage pictures (docs/stages/), for a still asked for
// without one.
extern "C" EMSCRIPTEN_KEEPALIVE float bumpmapStageAngle() { return stageAngle; }
