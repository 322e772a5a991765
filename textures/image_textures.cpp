#include "textures/image_textures.h"

#include <cstdio>
#include <string>

#include "bumpmap_facts.h"
#include "platform/dib_loader.h"
#include "platform/image_file.h"
#include "platform/system.h"
#include "render/gl_calls.h"

GLuint imageTextures[2];

// The pictures are looked for relative to the working directory, which is
// not the program's own folder: someone who starts it from elsewhere is told
// where it looked. Standard error on every platform, never a box, since
// nothing is wrong with any file.
static void reportMissing(const char* fileName) {
    std::string folder = workingDirectory();
    if (folder.empty()) folder = "the working directory";
    std::fprintf(stderr,
                 "%s: not found in %s (the pictures are read from Data/ in the folder the program "
                 "is started in)\n",
                 fileName, folder.c_str());
    std::fflush(stderr);
}

// Something is there that may not be opened: a file the user may not read,
// a link that loops, a socket. Standard error says which and why; as for a
// missing file, no box is shown.
static void reportUnopened(const char* fileName, const std::string& why) {
    std::fprintf(stderr, "%s: cannot be opened (%s)\n", fileName, why.c_str());
    std::fflush(stderr);
}

ImageRecord* loadBitmap(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    // A file that may not be opened gets no box: the caller reports the
    // failure. The probe never blocks, so a named pipe in the file's place
    // gets as far as the loader, which refuses it.
    std::string why;
    if (!canOpenForReading(fileName, &why)) {
        if (fileIsMissing(fileName))
            reportMissing(fileName);
        else
            reportUnopened(fileName, why);
        return nullptr;
    }
    return loadDibImage(fileName);
}

static void uploadImage(GLuint texture, const ImageRecord* image) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // The record's rows are tightly packed. OpenGL's default unpack alignment
    // of 4 reads them right only when a row is a multiple of 4 bytes, so a
    // narrower alignment is used for just this upload and the default put back.
    const bool packedRowsAligned = image->width % 4 == 0;
    if (!packedRowsAligned) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, textureInternalFormat(), image->width, image->height, 0,
                 GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    if (!packedRowsAligned) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

int loadTextures() {
    ImageRecord* colour = loadBitmap(facts::colourPicture);
    if (colour == nullptr) return 0;
    ImageRecord* normals = loadBitmap(facts::normalMap);
    if (normals == nullptr) {
        freeImageRecord(colour);  // nothing taken is kept on the way out
        return 0;
    }
    glGenTextures(2, imageTextures);
    uploadImage(imageTextures[colourTexture], colour);
    uploadImage(imageTextures[normalMapTexture], normals);  // stays bound to unit 0
    // OpenGL has its own copies now.
    freeImageRecord(colour);
    freeImageRecord(normals);
    return 1;
}
