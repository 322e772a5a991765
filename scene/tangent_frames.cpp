#include "scene/tangent_frames.h"

// The ARB names; the <GL/gl.h> of Windows stops at OpenGL 1.1.
#include <GL/glext.h>

#include <cmath>

#include "caps/extensions.h"
#include "render/gl_calls.h"
#include "scene/light_transform.h"

namespace {

const GLfloat axisColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // T, B, N
const GLfloat lightColour[3] = {1, 1, 0};

// What one frame draws: the frames' lines, then the light vectors', or
// either alone.
GLfloat lineEnds[frameLineEnds + lightLineEnds][3];
GLfloat lineColours[frameLineEnds + lightLineEnds][3];

void setEnd(GLfloat end[3], GLfloat colour[3], const double point[3], const GLfloat shade[3]) {
    for (int k = 0; k < 3; ++k) {
        end[k] = static_cast<GLfloat>(point[k]);
        colour[k] = shade[k];
    }
}

}  // namespace

void tangentFrameLines(GLfloat ends[frameLineEnds][3], GLfloat colours[frameLineEnds][3]) {
    int at = 0;
    for (int f = 0; f < cubeFaceCount; ++f) {
        const GLfloat(*frame)[3] = tangentFrames[f];
        // The face's centre is the mean of its corners; lifted along N.
        double start[3];
        for (int k = 0; k < 3; ++k) {
            double sum = 0.0;
            for (int corner = 0; corner < 4; ++corner) sum += cubeVertices[4 * f + corner][k];
            start[k] = sum / 4.0 + frameLineLift * frame[2][k];
        }
        for (int axis = 0; axis < 3; ++axis) {
            double end[3];
            for (int k = 0; k < 3; ++k) end[k] = start[k] + frameLineLength * frame[axis][k];
            setEnd(ends[at], colours[at], start, axisColours[axis]);
            ++at;
            setEnd(ends[at], colours[at], end, axisColours[axis]);
            ++at;
        }
    }
}

void lightVectorLines(const GLfloat object[4], GLfloat ends[lightLineEnds][3],
                      GLfloat colours[lightLineEnds][3]) {
    for (int v = 0; v < cubeVertexCount; ++v) {
        double start[3], towards[3], squares = 0.0;
        for (int k = 0; k < 3; ++k) {
            start[k] = cubeVertices[v][k];
            towards[k] = static_cast<double>(object[k]) - start[k];
            squares += towards[k] * towards[k];
        }
        // The light never reaches a vertex (it stays outside the cube).
        const double scale = squares > 0.0 ? lightLineLength / std::sqrt(squares) : 0.0;
        double end[3];
        for (int k = 0; k < 3; ++k) end[k] = start[k] + scale * towards[k];
        setEnd(ends[2 * v], colours[2 * v], start, lightColour);
        setEnd(ends[2 * v + 1], colours[2 * v + 1], end, lightColour);
    }
}

void drawTangentFrames(bool frames, bool lightVectors) {
    int count = 0;
    if (frames) {
        tangentFrameLines(lineEnds, lineColours);
        count += frameLineEnds;
    }
    if (lightVectors) {
        lightVectorLines(objectLight, lineEnds + count, lineColours + count);
        count += lightLineEnds;
    }
    if (count == 0) return;
    // Plain colours: no unit textures the lines, and none reads coordinates
    // for them (the units' arrays hold 24 rows, fewer than the lines' ends).
    const GLenum units[3] = {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_TEXTURE2_ARB};
    for (const GLenum unit : units) {
        multitexture::glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        multitexture::glClientActiveTextureARB(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glVertexPointer(3, GL_FLOAT, 0, lineEnds);
    glColorPointer(3, GL_FLOAT, 0, lineColours);
    glEnableClientState(GL_COLOR_ARRAY);
    drawLines(count);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // undefined after a draw from the colour array
}
