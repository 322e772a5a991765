#include "platform/dib_loader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bmp/bmp_decoder.h"
#include "platform/system.h"
#include "platform/image_file.h"
#include "bmp/reason_text.h"

namespace {

struct FileErrorRow {
    BmpMessage message;
    const char* wording;
};

#define DIB_FILE_ERROR_ROW(name, message, wording) {BmpMessage::message, wording},
constexpr FileErrorRow fileErrorRows[] = {DIB_FILE_ERRORS(DIB_FILE_ERROR_ROW)};
#undef DIB_FILE_ERROR_ROW

std::string messageText(BmpMessage message, const char* fileName) {
    switch (message) {
        // The OpenGL auxiliary library's DIB loader ends this text in a line
        // feed, and a message box shows it as it is: so it stays.
        case BmpMessage::failedToOpen: return std::string("Failed to open DIB file ") + fileName + ".\n";
        case BmpMessage::unknownFormat: return "Unknown DIB file format.";
        case BmpMessage::outOfMemory: return "Out of memory.";
        case BmpMessage::conversionError: return "Image file conversion error.";
        case BmpMessage::none: break;
    }
    return "";
}

// The message says what went wrong in general; the line after it says which
// file and why, on standard error whatever form the message took.
void reportFailure(BmpMessage message, const std::string& reason, const char* fileName) {
    reportError(messageText(message, fileName).c_str());
    std::fprintf(stderr, "%s: %s\n", fileName, reason.c_str());
    std::fflush(stderr);
}

}  // namespace

ImageRecord* loadDibImage(const char* fileName) {
    if (!fileName) return nullptr;
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    const DibFileError fileError = readDibFile(fileName, &bytes, &size);
    if (fileError != DibFileError::none) {
        const FileErrorRow& row = fileErrorRows[std::size_t(fileError)];
        const ReasonNumber most = {"most", int64_t(bmpMaxFileBytes)};
        reportFailure(row.message, fillReason(row.wording, &most, 1), fileName);
        return nullptr;
    }
    ImageRecord* image = nullptr;
    BmpFailure failure;
    if (decodeDibImage(bytes, size, &image, &failure) != BmpError::none)
        reportFailure(bmpMessageFor(failure.error), bmpFailureReason(failure), fileName);
    std::free(bytes);
    return image;
}
