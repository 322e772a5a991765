#include "platform/whole_file.h"

#include <cstdint>
#include <cstdlib>

// size_t is 32 bits wide in the browser: every size that passes the first
// check fits it.
static_assert(bmpMaxFileBytes <= SIZE_MAX, "the largest file must fit a size_t");

DibFileError readWholeFile(std::uint64_t fileBytes, ReadSome readSome, void* file,
                           unsigned char** bytes, std::size_t* size) {
    *bytes = nullptr;
    *size = 0;
    // Checked before reading: no picture within the decoder's limits is larger.
    if (fileBytes > bmpMaxFileBytes) return DibFileError::fileTooLarge;
    const std::size_t length = static_cast<std::size_t>(fileBytes);
    if (length == 0) return DibFileError::emptyFile;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length));
    if (buffer == nullptr) return DibFileError::outOfMemory;
    std::size_t done = 0;
    while (done < length) {
        const std::size_t room = length - done;
        const std::int64_t got = readSome(file, buffer + done, room);
        if (got < 0 || static_cast<std::uint64_t>(got) > room) {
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
