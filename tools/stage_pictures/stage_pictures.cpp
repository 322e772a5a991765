// Writes a picture of every stage of the lighting into a folder, made by the
// program's own start-up and frame code in its own window:
//   normal-map.png     the normal map as uploaded, read back from its texture
//   cube-map.png       the normalization cube map's six faces, read back and
//                      unfolded into a cross
//   light-vectors.png  the cube with unit 1 alone, showing what the cube map
//                      gives the DOT3 stage: the unit light direction
//   final.png          the complete frame of the three units
//   turn/NNN.png       a full turn at a reduced size, for the animation
//   icon-SIZE.png      the program's icon at each size the packages ship
// Run it from the folder that holds Data/, as the program:
//   stage_pictures OUTPUT_FOLDER
#include <GL/freeglut_std.h>
#include <GL/glext.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup.h"
#include "app/window.h"
#include "scene/cube_tables.h"
#include "scene/frame.h"
#include "scene/stage_frame.h"
#include "textures/image_textures.h"
#include "textures/normalization_cube_map.h"
#include "tools/stage_pictures/stage_pictures.h"

static const unsigned char background[3] = {128, 128, 128};  // the clear colour

static std::string outputFolder;
static bool failed = false;

// Writes RGB (or RGBA) rows, top row first, as a PNG; a failure is reported
// and remembered, and the other pictures are still written.
static void writePng(const std::string& name, int width, int height,
                     const std::vector<unsigned char>& rgb, int channels = 3) {
    const std::string path = outputFolder + "/" + name;
    if (stbi_write_png(path.c_str(), width, height, channels, rgb.data(), width * channels) == 0) {
        std::fprintf(stderr, "stage_pictures: cannot write %s\n", path.c_str());
        failed = true;
        return;
    }
    std::printf("%s %dx%d\n", name.c_str(), width, height);
}

// OpenGL's rows run bottom (or t = 0) first; a picture's run top first.
static std::vector<unsigned char> flipped(const std::vector<unsigned char>& rows, int width,
                                          int height) {
    std::vector<unsigned char> out(rows.size());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3, rowCount = static_cast<std::size_t>(height);
    for (std::size_t y = 0; y < rowCount; ++y)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                    out.begin() + static_cast<std::ptrdiff_t>((rowCount - 1 - y) * rowBytes));
    return out;
}

// The back buffer's lower left width x height, before any swap: the front
// buffer of a window never shown reads back as nothing under Xvfb.
static std::vector<unsigned char> readFrame(int width, int height) {
    std::vector<unsigned char> rows(static_cast<std::size_t>(width * height * 3));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    return flipped(rows, width, height);
}

// Level 0 of `image` (a 2D target or a cube-map face) of the texture bound
// on the active unit, as OpenGL holds it: RGB, row of t = 0 first.
static std::vector<unsigned char> readTexture(GLenum image, int& width, int& height) {
    glGetTexLevelParameteriv(image, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(image, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> texels(static_cast<std::size_t>(width * height * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(image, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Shown the way the file is seen: its top row at the top.
static void writeNormalMap() {
    glBindTexture(GL_TEXTURE_2D, imageTextures[normalMapTexture]);
    int width = 0, height = 0;
    const std::vector<unsigned char> texels = readTexture(GL_TEXTURE_2D, width, height);
    writePng("normal-map.png", width, height, flipped(texels, width, height));
}

// Each face with its row of lowest t at the top: laid out so, the faces meet
// along the edges they share when the cross is folded into a cube.
static void writeCubeMap() {
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, normalizationCubeMapTexture);
    int size = 0;
    std::vector<unsigned char> faces[cubeMapFaceCount];
    for (int f = 0; f < cubeMapFaceCount; ++f) {
        int width = 0, height = 0;
        faces[f] = readTexture(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + f), width,
                               height);
        size = width;
    }
    const int cell = size * crossTexelSize;
    const int width = 4 * cell, height = 3 * cell;
    std::vector<unsigned char> cross(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < cross.size(); ++i) cross[i] = background[i % 3];
    for (int f = 0; f < cubeMapFaceCount; ++f)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const unsigned char* texel =
                    &faces[f][static_cast<std::size_t>(((y / crossTexelSize) * size + x / crossTexelSize) * 3)];
                const int px = crossCells[f][0] * cell + x, py = crossCells[f][1] * cell + y;
                std::copy_n(texel, 3, &cross[static_cast<std::size_t>((py * width + px) * 3)]);
            }
    writePng("cube-map.png", width, height, cross);
}

static void writeStill(StageFrame stage, const char* name) {
    drawStageFrame(stage, stageAngle, lightPosition);
    writePng(name, windowWidth, windowHeight, readFrame(windowWidth, windowHeight));
}

// Drawn in the lower left of the window through the program's own projection
// for a window of the reduced size.
static void writeTurn() {
    std::error_code error;
    std::filesystem::create_directories(outputFolder + "/turn", error);
    reshapeWindow(turnWidth, turnHeight);
    for (int i = 0; i < turnFrames; ++i) {
        prepareFrame(360.0f * static_cast<float>(i) / turnFrames, lightPosition);
        drawCube();
        writePng(turnFrameName(i), turnWidth, turnHeight, readFrame(turnWidth, turnHeight));
    }
    reshapeWindow(windowWidth, windowHeight);
}

// The frame's middle, with every pixel the cube left at the cleared depth
// made transparent (and black): the depth buffer tells the cube from the
// background exactly, whatever colour a pixel of either has.
static void writeIcon(int size) {
    const int frame = iconFrame(size), margin = (frame - size) / 2;
    reshapeWindow(frame, frame);
    prepareFrame(iconAngle, lightPosition);
    drawCube();
    const std::size_t pixels = static_cast<std::size_t>(size * size);
    std::vector<unsigned char> rgb(pixels * 3);
    std::vector<float> depth(pixels);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(margin, margin, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadPixels(margin, margin, size, size, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    std::vector<unsigned char> rgba(pixels * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t from = static_cast<std::size_t>(y * size + x);
            const std::size_t to = static_cast<std::size_t>((size - 1 - y) * size + x);  // top row first
            if (depth[from] >= 1.0f) continue;
            std::copy_n(&rgb[from * 3], 3, &rgba[to * 4]);
            rgba[to * 4 + 3] = 255;
        }
    writePng(iconName(size), size, size, rgba, 4);
    reshapeWindow(windowWidth, windowHeight);
}

int main(int argc, char** argv) {
    openWindow(&argc, argv);  // takes GLUT's own options, such as -display
    if (argc != 2) {
        std::fprintf(stderr, "usage: stage_pictures OUTPUT_FOLDER (run from the folder of Data/)\n");
        return 2;
    }
    outputFolder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(outputFolder, error);

    runStartupSequence();
    setFixedState();
    reshapeWindow(windowWidth, windowHeight);
    writeNormalMap();
    writeCubeMap();
    writeStill(StageFrame::lightVectors, "light-vectors.png");
    writeStill(StageFrame::final, "final.png");
    writeTurn();
    for (const int size : iconSizes) writeIcon(size);
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        std::fprintf(stderr, "stage_pictures: OpenGL error 0x%x\n", e);
        failed = true;
    }
    return failed ? 1 : 0;
}
