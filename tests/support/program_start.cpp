/*
 * Takes a test process through start-up, fixed state and window size, and can replace a texture's
 * image with one flat colour. The window opens first because GL calls need its context.
 */
#include "tests/support/program_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "bumpmap_facts.h"
#include "app/startup.h"
#include "app/window.h"
#include "tests/support/gl_window.h"

void startProgramFromRepository() {
    openTestWindow();
    // The picture names are relative, so the folder changes before they are looked up. A failed
    // ASSERT leaves only this function; the caller runs on.
    ASSERT_EQ(chdir(BUMPMAP_SOURCE_DIR), 0);
    for (const char* name : {facts::colourPicture, facts::normalMap})
        ASSERT_TRUE(std::filesystem::is_regular_file(name)) << name << " missing under " << BUMPMAP_SOURCE_DIR;
    runStartupSequence();
    setFixedState();
    reshapeWindow(windowWidth, windowHeight);
}

void uploadSolidTexture(GLuint texture, unsigned char r, unsigned char g, unsigned char b,
                        int size) {
    std::vector<unsigned char> texels(static_cast<std::size_t>(size * size * 3));
    // Three bytes a texel: size 2 gives 12 bytes, filled from i = 0, 3, 6 and 9.
    for (std::size_t i = 0; i < texels.size(); i += 3) {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
    }
    // Start-up leaves unit 0 active; the frame binds the textures anew anyway.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Replaces level 0 only; RGB input leaves alpha at 1.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 texels.data());
}
