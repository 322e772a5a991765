#include "platform/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/whole_file.h"

namespace {

// O_NONBLOCK: opening a FIFO would otherwise wait for a writer for ever. On a
// regular file it changes nothing, so it is kept for the reads too.
int openWithoutBlocking(const char* name) {
    return open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// One read(2), retried when a signal interrupts it.
std::int64_t readSome(void* file, unsigned char* into, std::size_t room) {
    const int fd = *static_cast<const int*>(file);
    for (;;) {
        const ssize_t got = read(fd, into, room);
        if (got >= 0 || errno != EINTR) return got;
    }
}

DibFileError readOpenFile(int fd, unsigned char** bytes, std::size_t* size) {
    struct stat info;
    if (fstat(fd, &info) != 0) return DibFileError::cannotRead;
    // Links were followed by open, so this is what the path leads to.
    if (!S_ISREG(info.st_mode)) return DibFileError::notRegularFile;
    return readWholeFile(static_cast<uint64_t>(info.st_size), readSome, &fd, bytes, size);
}

}  // namespace

bool canOpenForReading(const char* name, std::string* why) {
    const int fd = openWithoutBlocking(name);
    if (fd < 0) {
        const int error = errno;
        struct stat info;
        // A socket cannot be opened at all: the system's reason for it
        // ("No such device or address") would only mislead.
        if (why != nullptr)
            *why = stat(name, &info) == 0 && S_ISSOCK(info.st_mode) ? "a socket, not a file" : std::strerror(error);
        return false;
    }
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
