#include "platform/dib_loader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/bmp_decoder.h"
#include "platform/system.h"
#include "platform/image_file.h"

namespace {

void reportFailure(BmpError error, const char* fileName) {
    switch (bmpMessageFor(error)) {
        case BmpMessage::failedToOpen:
            reportError((std::string("Failed to open DIB file ") + fileName + ".\n").c_str());
            break;
        case BmpMessage::unknownFormat: reportError("Unknown DIB file format."); break;
        case BmpMessage::outOfMemory: reportError("Out of memory."); break;
        case BmpMessage::conversionError: reportError("Image file conversion error."); break;
        case BmpMessage::none: break;
    }
}

}  // namespace

ImageRecord* loadDibImage(const char* fileName) {
    if (!fileName) return nullptr;
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    BmpError error = readDibFile(fileName, &bytes, &size);

    ImageRecord* image = nullptr;
    if (error == BmpError::none) error = decodeDibImage(bytes, size, &image);
    if (error != BmpError::none) {
        reportFailure(error, fileName);
        // The message says what went wrong in general; this line says which
        // file and why, on standard error whatever form the message took.
        const std::string reason = bmpFailureReason(error, bytes, size);
        std::fprintf(stderr, "%s: %s\n", fileName, reason.c_str());
        std::fflush(stderr);
    }
    std::free(bytes);
    return image;
}
