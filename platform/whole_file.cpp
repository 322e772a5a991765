#include "platform/whole_file.h"

#include <cstdint>
#include <cstdlib>

// size_t is 32 bits wide in the browser: every size that passes the first
// check fits it.
static_assert(bmpMaxFileBytes <= SIZE_MAX, "the largest file must fit a size_t");

namespace {

// Reads into `buffer` from `done` up to `length` bytes; false when a read
// fails. Stops early at the end of the file.
bool readUpTo(ReadSome readSome, void* file, unsigned char* buffer, std::size_t length, std::size_t& done) {
    while (done < length) {
        const std::size_t room = length - done;
        const std::int64_t got = readSome(file, buffer + done, room);
        if (got < 0 || static_cast<std::uint64_t>(got) > room) return false;
        if (got == 0) break;  // the file shrank while we read it: decode what is there
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

DibFileError readWholeFile(std::uint64_t fileBytes, ReadSome readSome, void* file,
                           unsigned char** bytes, std::size_t* size) {
    *bytes = nullptr;
    *size = 0;
    // Checked before reading: no picture within the decoder's limits is larger.
    if (fileBytes > bmpMaxFileBytes) return DibFileError::fileTooLarge;
    const std::size_t length = static_cast<std::size_t>(fileBytes);
    if (length == 0) return DibFileError::emptyFile;
    // The headers first, then as much as they say the picture takes.
    const std::size_t headerLength = length < bmpHeaderBytes ? length : bmpHeaderBytes;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(headerLength));
    if (buffer == nullptr) return DibFileError::outOfMemory;
    std::size_t done = 0;
    bool read = readUpTo(readSome, file, buffer, headerLength, done);
    if (read && done == headerLength) {
        const std::uint64_t useful = bmpUsefulBytes(buffer, done);
        const std::size_t wanted = useful < length ? static_cast<std::size_t>(useful) : length;
        if (wanted > done) {
            unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer, wanted));
            if (grown == nullptr) {
                std::free(buffer);
                return DibFileError::outOfMemory;
            }
            buffer = grown;
            read = readUpTo(readSome, file, buffer, wanted, done);
        }
    }
    if (!read || done == 0) {
        std::free(buffer);
        return read ? DibFileError::emptyFile : DibFileError::cannotRead;
    }
    *bytes = buffer;
    *size = done;
    return DibFileError::none;
}
