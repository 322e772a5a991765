#include "platform/dib_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/bmp_decoder.h"
#include "platform/error_report.h"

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

// Reads the whole of an open regular file. Leaves *bytes null for an empty file.
BmpError readWhole(int fd, unsigned char** bytes, std::size_t* size) {
    *bytes = nullptr;
    *size = 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return BmpError::cannotRead;
    // Checked before reading: no picture within the decoder's limits is larger.
    if (uint64_t(info.st_size) > bmpMaxFileBytes) return BmpError::fileTooLarge;
    const std::size_t length = std::size_t(info.st_size);
    if (length == 0) return BmpError::none;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length));
    if (!buffer) return BmpError::outOfMemory;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = read(fd, buffer + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::free(buffer);
            return BmpError::cannotRead;
        }
        if (got == 0) break;  // the file shrank while we read it: decode what is there
        done += std::size_t(got);
    }
    *bytes = buffer;
    *size = done;
    return BmpError::none;
}

}  // namespace

ImageRecord* loadDibImage(const char* fileName) {
    if (!fileName) return nullptr;
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reportFailure(BmpError::cannotRead, fileName);
        return nullptr;
    }
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    BmpError error = readWhole(fd, &bytes, &size);
    close(fd);  // held only while reading

    ImageRecord* image = nullptr;
    if (error == BmpError::none) error = decodeBmp(bytes, size, &image);
    std::free(bytes);
    if (error != BmpError::none) reportFailure(error, fileName);
    return image;
}
