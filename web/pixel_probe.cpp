// The page's pixel probe: one pixel of the frame the canvas shows, read back
// from the GPU stage by stage, with the prediction of what each stage should
// hold there (scene/pixel_prediction.h). Asked by web/probe.js only when the
// reader points at a pixel or moves the crosshair, at most a few times a
// second, never by a frame: its read-back is the one call of the page that
// waits for the GPU, and a frame makes none.
//
// Each stage is drawn again, at the angle and with the light of the frame
// shown, by the program's own stage frames (scene/stage_frame.h), into its
// own pixel of a small framebuffer of the probe's: the viewport set so that
// the probed pixel of the window lands there, the scissor so that nothing
// else is drawn. The canvas's frame is not touched. The framebuffer has no
// depth buffer, and needs none: at any pixel at most one face of the cube is
// turned towards the viewer. Its alpha tells the cube from the background,
// which the clear leaves at alpha 0.
#define GL_GLEXT_PROTOTYPES
#include "web/pixel_probe.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>

#include "bumpmap_facts.h"
#include "scene/light_colours.h"
#include "scene/light_transform.h"
#include "scene/pixel_prediction.h"
#include "scene/stage_frame.h"
#include "scene/tangent_frames.h"
#include "textures/image_textures.h"

namespace {

// The views read, one pixel each, in this order.
constexpr StageFrame probedViews[] = {
    StageFrame::normalMap,    StageFrame::lightVectors,     StageFrame::dot3,
    StageFrame::colourMap,    StageFrame::final,            StageFrame::lightColours,
    StageFrame::interpolatedDot3,
};
constexpr int probedViewCount = sizeof probedViews / sizeof probedViews[0];

GLuint probeTexture = 0, probeFramebuffer = 0;
bool probeFramebufferFailed = false;

// Made at the first probe in a context; answers whether it can be drawn into.
bool makeProbeFramebuffer() {
    if (probeFramebuffer != 0) return true;
    if (probeFramebufferFailed) return false;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &probeTexture);
    glBindTexture(GL_TEXTURE_2D, probeTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, probedViewCount, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);  // the frame binds its own again
    glGenFramebuffers(1, &probeFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, probeFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, probeTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    probeFramebufferFailed = !complete;
    return complete;
}

// The pictures as the prediction samples them: the two files the program
// read at start, read again (the module keeps them in its file system).
ImageRecord* normalMap = nullptr;
ImageRecord* colourPicture = nullptr;

bool havePictures() {
    if (normalMap == nullptr) normalMap = loadBitmap(facts::normalMap);
    if (colourPicture == nullptr) colourPicture = loadBitmap(facts::colourPicture);
    return normalMap != nullptr && colourPicture != nullptr;
}

// The probe's answer, JSON for the page's script.
char answer[4096];
int answerLength = 0;

void add(const char* format, ...) {
    if (answerLength >= static_cast<int>(sizeof answer)) return;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(answer + answerLength, sizeof answer - static_cast<std::size_t>(answerLength),
                                       format, arguments);
    va_end(arguments);
    if (written > 0) answerLength += written;
}

void addBytes(const char* name, const unsigned char* rgba) {
    add("\"%s\":[%d,%d,%d],", name, rgba[0], rgba[1], rgba[2]);
}

void addTriple(const char* name, const double value[3]) {
    add("\"%s\":[%.4f,%.4f,%.4f],", name, value[0], value[1], value[2]);
}

// Ends an object or array: the last comma goes.
void closeBracket(char bracket) {
    if (answerLength > 0 && answer[answerLength - 1] == ',') --answerLength;
    add("%c,", bracket);
}

}  // namespace

void forgetProbeFramebuffer() {
    probeTexture = 0;
    probeFramebuffer = 0;
    probeFramebufferFailed = false;
}

void prepareProbeAndViews(const GLfloat* light) {
    if (!makeProbeFramebuffer()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, probeFramebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    // The other stages draw as the program's own frame does, which is drawn
    // here too: the emulation's vertex buffers come out as the first frame
    // would make them.
    for (int time = 0; time < 2; ++time) {
        drawStageFrame(StageFrame::final, stageAngle, light);
        drawStageFrame(StageFrame::interpolatedDot3, stageAngle, light);
        drawTangentFrames(true, true);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

const char* probePixel(int x, int y, int width, int height, float angle, const GLfloat* light) {
    answerLength = 0;
    if (!makeProbeFramebuffer()) {
        add("{\"error\":\"the browser cannot draw into a framebuffer of the probe's own\"}");
        return answer;
    }
    if (!havePictures()) {
        add("{\"error\":\"the pictures could not be read again for the prediction\"}");
        return answer;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, probeFramebuffer);
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < probedViewCount; ++i) {
        glViewport(i - x, -y, width, height);
        glScissor(i, 0, 1, 1);
        drawStageFrame(probedViews[i], angle, light);
    }
    unsigned char read[probedViewCount][4];
    glReadPixels(0, 0, probedViewCount, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);

    // The last view drawn left this frame's inverse, light vectors and
    // light colours behind.
    computeLightColours(tangentLight, lightColours);
    const PixelPrediction p = predictPixel(x, y, width, height, inverseModelview, tangentLight,
                                           lightColours, *normalMap, *colourPicture,
                                           QuadCut::diagonal02);

    add("{\"x\":%d,\"y\":%d,\"angle\":%.3f,\"gpu\":{\"cube\":%s,", x, y, angle,
        read[4][3] != 0 ? "true" : "false");
    addBytes("normal", read[0]);
    addBytes("light", read[1]);
    add("\"dot3\":%d,", read[2][0]);
    addBytes("colour", read[3]);
    addBytes("final", read[4]);
    addBytes("lightColour", read[5]);
    add("\"interpolatedDot3\":%d,", read[6][0]);
    closeBracket('}');
    add("\"model\":{\"face\":%d,\"nearEdge\":%s,\"s\":%.5f,\"t\":%.5f,", p.face,
        p.nearEdge ? "true" : "false", p.s, p.t);
    addTriple("lightVector", p.lightVector);
    addTriple("normal", p.normal);
    addTriple("light", p.light);
    add("\"dot3Unclamped\":%.5f,\"dot3\":%.5f,", p.dot3Unclamped, p.dot3);
    addTriple("colour", p.colour);
    addTriple("final", p.final);
    addTriple("lightColour", p.lightColour);
    add("\"lightColourLength\":%.5f,\"interpolatedDot3Unclamped\":%.5f,\"interpolatedDot3\":%.5f,",
        p.lightColourLength, p.interpolatedDot3Unclamped, p.interpolatedDot3);
    add("\"tolerance\":{\"normal\":%.3f,\"light\":%.3f,\"dot3\":%.3f,\"colour\":%.3f,", p.normalTolerance,
        p.lightTolerance, p.dot3Tolerance, p.colourTolerance);
    addTriple("final", p.finalTolerance);
    add("\"lightColour\":%.3f,\"interpolatedDot3\":%.3f", p.lightColourTolerance,
        p.interpolatedDot3Tolerance);
    add("}}}");
    return answer;
}
