// The program's start, with one driver answer or allocation made to fail.
// It opens the window and registers the callbacks exactly as main does, sets
// the seams its one argument names, then runs the start-up sequence:
//   missing-extension  the real extension list without GL_ARB_texture_cube_map,
//                      and two texture units
//   two-units          the real extension list, two texture units
//   no-memory          the cube map's face buffer cannot be had; the main loop
//                      then runs for a moment and the probe ends with exit(0)
// Anything written to standard output is the program's own; the probe's notes
// go to standard error.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/window.h"
#include "render/gl_queries.h"
#include "scene/frame.h"
#include "textures/normalization_cube_map.h"

namespace {

const char* const droppedExtension = "GL_ARB_texture_cube_map";

const GLubyte* listWithoutOneExtension() {
    static std::string list;
    const char* real = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string rest = real ? real : "";
    list.clear();
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find(' ', start);
        if (end == std::string::npos) end = rest.size();
        const std::string token = rest.substr(start, end - start);
        if (!token.empty() && token != droppedExtension) list += token + " ";
        start = end + 1;
    }
    return reinterpret_cast<const GLubyte*>(list.c_str());
}

void twoTextureUnits(GLenum name, GLint* value) {
    std::fputs("texture units queried\n", stderr);
    if (name == GL_MAX_TEXTURE_UNITS_ARB)
        *value = 2;
    else
        glGetIntegerv(name, value);
}

void* noMemory(std::size_t) { return nullptr; }

void endAfterAWhile(int) {
    std::fprintf(stderr, "frames drawn, angle %g\n", static_cast<double>(rotationAngle));
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    openWindow(&argc, argv);
    glutDisplayFunc(renderFrame);
    glutIdleFunc(renderFrame);
    glutReshapeFunc(reshapeWindow);

    if (mode == "missing-extension") {
        queryExtensionString = listWithoutOneExtension;
        queryInteger = twoTextureUnits;
    } else if (mode == "two-units") {
        queryInteger = twoTextureUnits;
    } else if (mode == "no-memory") {
        allocateFaceBuffer = noMemory;
    } else {
        std::fprintf(stderr, "unknown mode '%s'\n", mode.c_str());
        return 2;
    }

    runStartupSequence();
    setFixedState();
    glutTimerFunc(300, endAfterAWhile, 0);
    glutMainLoop();
    return 0;
}
