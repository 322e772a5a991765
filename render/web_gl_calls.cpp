// The browser's side of gl_calls.h: WebGL 1 under emscripten's emulation of
// the fixed-function calls. The emulation takes client arrays of floats only,
// draws quads only from consecutive vertices (glDrawArrays), and has neither
// the DOT3 combiner nor a cube map on a fixed-function unit. A shader program
// of our own (units.vert, units.frag beside this file) stands in for the three
// units at the draw: it computes what they are set to, read from the
// emulation's state, while the emulation still supplies the arrays and the
// matrices.

// The shader program's OpenGL 2 calls are declared only on request, before
// the first OpenGL header.
#define GL_GLEXT_PROTOTYPES
#include "render/gl_calls.h"

#include <GL/glext.h>
#include <emscripten.h>
#include <emscripten/version.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "render/web_context.h"
#include "web_shaders.h"  // unitsVertexShader, unitsFragmentShader

GLint textureInternalFormat() { return GL_RGB; }

void hintNicestPerspective() {}

namespace {

// Each problem is told once, on the page's console, not once a frame.
void reportOnce(bool& told, const char* message) {
    if (told) return;
    told = true;
    writeErrorLine(message);
}

// Float copies of the integer tables, one per table, made the first time a
// table is handed over and kept for the run: the tables are constant.
struct FloatCopy {
    const GLint* table;
    std::size_t values;
    GLfloat* floats;
};
FloatCopy floatCopies[8];
int floatCopyCount = 0;
bool toldNoFloatCopy = false;

const GLfloat* floatCopyOf(GLint size, const GLint* table, GLsizei rows) {
    if (size < 1 || size > 4 || rows < 0) return nullptr;
    // size_t is 32 bits wide here: the product is checked before it is made.
    const std::size_t perRow = static_cast<std::size_t>(size);
    if (static_cast<std::size_t>(rows) > SIZE_MAX / sizeof(GLfloat) / perRow) return nullptr;
    const std::size_t values = perRow * static_cast<std::size_t>(rows);
    for (int i = 0; i < floatCopyCount; ++i)
        if (floatCopies[i].table == table && floatCopies[i].values == values)
            return floatCopies[i].floats;
    if (floatCopyCount == static_cast<int>(sizeof floatCopies / sizeof floatCopies[0])) return nullptr;
    auto* floats = static_cast<GLfloat*>(std::malloc(values * sizeof(GLfloat)));
    if (floats == nullptr) return nullptr;
    for (std::size_t i = 0; i < values; ++i) floats[i] = static_cast<GLfloat>(table[i]);
    floatCopies[floatCopyCount++] = {table, values, floats};
    return floats;
}

using PointerCall = void (*)(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);

// Without a copy the array is left as it was, and that is said once.
void pointerOfInts(PointerCall setPointer, GLint size, const GLint* table, GLsizei rows) {
    const GLfloat* floats = floatCopyOf(size, table, rows);
    if (floats == nullptr)
        return reportOnce(toldNoFloatCopy, "no float copy of a vertex table could be made");
    setPointer(size, GL_FLOAT, 0, floats);
}

}  // namespace

void vertexPointerOfInts(GLint size, const GLint* table, GLsizei rows) {
    pointerOfInts(glVertexPointer, size, table, rows);
}

void texCoordPointerOfInts(GLint size, const GLint* table, GLsizei rows) {
    pointerOfInts(glTexCoordPointer, size, table, rows);
}

namespace {

// What each unit does to the colour coming from the one before, as the
// fragment shader numbers it.
enum Step : GLint { stepOff = 0, stepModulate = 1, stepReplace = 2, stepDot3 = 3 };

// The program's texture units: the target each samples in the shader.
const GLenum unitTargets[3] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D};

GLuint unitsProgram = 0;
GLint stepLocations[3];
// The steps last handed to the program (-1: none yet), so that a frame hands
// over only those that changed: each call is one more message to the
// browser's GPU side.
GLint loadedSteps[3];
bool unitsProgramFailed = false;
bool toldUnsupported[3];
bool toldNotConsecutive = false;

}  // namespace

// Two records of the units are kept by the emulation alone, behind functions
// outside emscripten's public interface, so another emscripten may lack them:
// the target enabled on each unit (OpenGL itself has no query for it), and
// the active unit. WebGL would answer the second too, but only by a query
// that waits for the GPU's side of the browser (in Firefox often for a whole
// present); the emulation updates its own record at every glActiveTexture.
// Both are looked up once, before start-up does anything, and a page built
// with an emscripten that lacks one ends there with a message that names it,
// instead of drawing the units wrongly at every frame. The draw then calls
// what was found. Answers 0, or the number of the first one missing in the
// list of unitRecords.
const char* const unitRecords[] = {"getTexUnitType", "getActiveTexture"};

EM_JS(int, lookUpUnitRecords, (), {
    var jit = typeof GLImmediate === 'object' && GLImmediate ? GLImmediate.TexEnvJIT : null;
    var found = [jit ? jit.getTexUnitType : undefined, jit ? jit.getActiveTexture : undefined];
    for (var i = 0; i < found.length; ++i) {
        if (typeof found[i] !== 'function') return i + 1;
    }
    Module['bumpmapTexUnitType'] = found[0];
    Module['bumpmapActiveTexture'] = found[1];
    return 0;
});

// 0 when no target is enabled on the unit.
EM_JS(GLenum, enabledTextureTarget, (int unit), { return Module['bumpmapTexUnitType'](unit); });

// The active unit's number, from 0.
EM_JS(int, activeTextureUnit, (), { return Module['bumpmapActiveTexture'](); });

const char* missingDrawingSupport() {
    const int missing = lookUpUnitRecords();
    if (missing == 0) return nullptr;
    static char message[320];
    std::snprintf(message, sizeof message,
                  "emscripten's GLImmediate.TexEnvJIT.%s is missing: the page reads the texture "
                  "units' state through it, so it needs the emscripten it was written for, which "
                  "has it (Debian's 3.1.6 or 3.1.69; this page was built with %d.%d.%d).",
                  unitRecords[missing - 1], __EMSCRIPTEN_major__, __EMSCRIPTEN_minor__,
                  __EMSCRIPTEN_tiny__);
    return message;
}

namespace {

GLuint compiledShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    char log[512] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "Error: the texture units' shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

// Made once a context is there (prepareDrawing), and again at the next draw
// if it could not be made then. Without it nothing can be drawn, which is
// said once.
bool makeUnitsProgram() {
    if (unitsProgram != 0) return true;
    if (unitsProgramFailed) return false;
    unitsProgramFailed = true;
    const GLuint vertex = compiledShader(GL_VERTEX_SHADER, unitsVertexShader);
    const GLuint fragment = compiledShader(GL_FRAGMENT_SHADER, unitsFragmentShader);
    if (vertex == 0 || fragment == 0) return false;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[512] = "";
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "Error: the texture units' shader does not link: %s\n", log);
        return false;
    }
    glUseProgram(program);
    static const char* const samplers[3] = {"unit0Texture", "unit1Texture", "unit2Texture"};
    static const char* const steps[3] = {"unit0Step", "unit1Step", "unit2Step"};
    for (int unit = 0; unit < 3; ++unit) {
        glUniform1i(glGetUniformLocation(program, samplers[unit]), unit);
        stepLocations[unit] = glGetUniformLocation(program, steps[unit]);
    }
    glUseProgram(0);
    for (GLint& step : loadedSteps) step = -1;
    unitsProgram = program;
    unitsProgramFailed = false;
    return true;
}

// What the active unit's environment does, for the environments this program
// sets: GL_MODULATE (OpenGL's default), GL_REPLACE, and GL_COMBINE forming
// GL_REPLACE of its texel or GL_DOT3_RGB of its texel and the previous unit's
// result. The combiner's operands and scale are taken as OpenGL's defaults,
// which the program never changes.
bool activeUnitStep(GLint& step) {
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (mode == GL_MODULATE || mode == GL_REPLACE) {
        step = mode == GL_MODULATE ? stepModulate : stepReplace;
        return true;
    }
    if (mode != GL_COMBINE) return false;
    GLint function = 0, source0 = 0, source1 = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &function);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE0_RGB, &source0);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE1_RGB, &source1);
    if (function == GL_REPLACE && source0 == GL_TEXTURE) {
        step = stepReplace;
        return true;
    }
    const bool texelAndPrevious = (source0 == GL_TEXTURE && source1 == GL_PREVIOUS) ||
                                  (source0 == GL_PREVIOUS && source1 == GL_TEXTURE);
    if (function == GL_DOT3_RGB && texelAndPrevious) {
        step = stepDot3;
        return true;
    }
    return false;
}

// Reads the three units' state into the program's uniforms. The queries read
// the environment of the active unit, so each unit is made active in turn,
// the one that was active last: it is then active again without another call.
void loadUnitSteps() {
    const int active = activeTextureUnit();
    int current = active;
    for (int turn = 1; turn <= 3; ++turn) {
        const int unit = (active + turn) % 3;
        const GLenum target = enabledTextureTarget(unit);
        GLint step = stepOff;
        if (target != 0) {
            if (unit != current) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            current = unit;
            if (target != unitTargets[unit] || !activeUnitStep(step)) {
                step = stepOff;
                char message[96];
                std::snprintf(message, sizeof message,
                              "texture unit %d is set to something the web page does not draw",
                              unit);
                reportOnce(toldUnsupported[unit], message);
            }
        }
        if (step != loadedSteps[unit]) glUniform1i(stepLocations[unit], step);
        loadedSteps[unit] = step;
    }
    if (current != active) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + active));
}

}  // namespace

// The emulation keeps the shaders it made for the fixed-function state, the
// attribute locations read from them, its vertex and quad index buffers and
// which of them it bound last: all of the lost context. Its matrices and the
// units' state are its own, not the context's, and stay.
EM_JS(void, forgetEmulationObjects, (), {
    GLImmediate.rendererCache = GLImmediate.MapTreeLib.create();
    GLImmediate.currentRenderer = null;
    GLImmediate.lastRenderer = null;
    GLImmediate.lastArrayBuffer = null;
    GLImmediate.lastProgram = null;
    GLImmediate.lastStride = -1;
    GLImmediate.modifiedClientAttributes = true;
    GL.currArrayBuffer = 0;
    GL.currElementArrayBuffer = 0;
    GL.currProgram = 0;
    GL.currentContext.initExtensionsDone = false;
    GL.initExtensions(GL.currentContext);
    GL.generateTempBuffers(true, GL.currentContext);
});

// The emulation copies the client arrays of each draw into a vertex buffer of
// its own, taken in turn from a ring of 64 that it makes one at a time, each
// with a query of the bound buffer that waits for the GPU's side. It expects
// to be told when a frame begins, and then turns to the other of two buffers;
// emscripten's GLUT loop never tells it, so it would go round all 64. Told at
// every draw, it keeps to two, both made at the first draw (drawQuads).
EM_JS(void, turnVertexBuffers, (), { GL.newRenderingFrameStarted(); });

namespace {
bool drawnInContext = false;
}  // namespace

void forgetLostContextObjects() {
    forgetEmulationObjects();
    unitsProgram = 0;
    unitsProgramFailed = false;
    drawnInContext = false;
}

// The units' program, made before the first draw, so that no frame waits for
// its compilation or for the queries that follow it.
void prepareDrawing() { makeUnitsProgram(); }

void drawQuads(const GLubyte* indices, GLsizei count) {
    // The emulation makes quads of consecutive vertices only; the cube's list
    // is 0 to count - 1 in order, so it is drawn as the array it indexes.
    for (GLsizei i = 0; i < count; ++i) {
        if (indices[i] != i) {
            return reportOnce(toldNotConsecutive,
                              "the web page draws quads only from indices 0, 1, 2, ... in order");
        }
    }
    if (!makeUnitsProgram()) return;
    glUseProgram(unitsProgram);
    loadUnitSteps();
    turnVertexBuffers();
    glDrawArrays(GL_QUADS, 0, count);
    // The first draw in a context is made twice, over the same pixels: what
    // the emulation makes and queries at its first draws (its renderer for
    // the program, with the attribute and uniform locations, and its two
    // vertex buffers) is then all made in the first frame, and no later one
    // makes a call that waits for the GPU.
    if (!drawnInContext) {
        drawnInContext = true;
        turnVertexBuffers();
        glDrawArrays(GL_QUADS, 0, count);
    }
    glUseProgram(0);  // the emulation's own programs again for anything else
}

// The emulation's extension string names the EXT form of DOT3, and the units
// program above computes the ARB form's GL_DOT3_RGB_ARB.
const char* extensionStandIn(const char* name) {
    static const char* const standIns[][2] = {
        {"GL_ARB_texture_env_dot3", "GL_EXT_texture_env_dot3"},
    };
    for (const auto& pair : standIns)
        if (std::strcmp(pair[0], name) == 0) return pair[1];
    return nullptr;
}
