#include "platform/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// O_NONBLOCK: opening a FIFO would otherwise wait for a writer for ever. On a
// regular file it changes nothing, so it is kept for the reads too.
int openWithoutBlocking(const char* name) {
    return open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

DibFileError readOpenFile(int fd, unsigned char** bytes, std::size_t* size) {
    struct stat info;
    if (fstat(fd, &info) != 0) return DibFileError::cannotRead;
    // Links were followed by open, so this is what the path leads to.
    if (!S_ISREG(info.st_mode)) return DibFileError::notRegularFile;
    if (static_cast<uint64_t>(info.st_size) > bmpMaxFileBytes) return DibFileError::fileTooLarge;
    const std::size_t length = static_cast<std::size_t>(info.st_size);
    if (length == 0) return DibFileError::emptyFile;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length));
    if (buffer == nullptr) return DibFileError::outOfMemory;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = read(fd, buffer + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::free(buffer);
            return DibFileError::cannotRead;
        }
        if (got == 0) break;  // the file shrank while we read it: decode what is there
        done += static_cast<std::size_t>(got);
    }
    if (done == 0) {
        std::free(buffer);
        return DibFileError::emptyFile;
    }
    *bytes = buffer;
    *size = done;
    return DibFileError::none;
}

}  // namespace

bool canOpenForReading(const char* name) {
    const int fd = openWithoutBlocking(name);
    if (fd < 0) return false;
    close(fd);
    return true;
}

DibFileError readDibFile(const char* name, unsigned char** bytes, std::size_t* size) {
    *bytes = nullptr;
    *size = 0;
    const int fd = openWithoutBlocking(name);
    if (fd < 0) return DibFileError::cannotRead;
    const DibFileError error = readOpenFile(fd, bytes, size);
    close(fd);  // held only while reading
    return error;
}
