#pragma once
// The reading of a whole picture file into memory that every platform shares:
// the checks on its size and the loop that gathers what each read hands
// over. Each platform opens the file, tells a regular file from the rest and
// supplies its own read call.
#include <cstddef>
#include <cstdint>

#include "platform/image_file.h"  // DibFileError

// Reads at most `room` bytes of the open `file` into `into`: answers how many
// it read (0 at the end of the file) or -1 when reading failed. An
// interrupted read is the callback's to retry.
using ReadSome = std::int64_t (*)(void* file, unsigned char* into, std::size_t room);

// Reads a regular file whose size was `fileBytes` when it was opened into a
// buffer from malloc, which the caller frees; on failure *bytes stays null
// and *size 0. A size over bmpMaxFileBytes is refused (fileTooLarge) and an
// empty file too (emptyFile), both before anything is read. Then the first
// bytes decide how much more is read: what the decoder can use of a file
// that begins with them (bmpUsefulBytes), so that a file never costs more
// memory than the picture its headers describe, and one that is no picture
// costs only its headers. A file that shrinks meanwhile gives what it still
// held, and one that grows only its first `fileBytes` bytes. Errors:
// emptyFile, fileTooLarge, outOfMemory, and cannotRead when a read fails or
// answers more than it was given room for.
DibFileError readWholeFile(std::uint64_t fileBytes, ReadSome readSome, void* file,
                           unsigned char** bytes, std::size_t* size);
