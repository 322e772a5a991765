#pragma once
// Opening and reading the picture files. Whatever lies at a picture's path
// (a folder, a named pipe with no writer, a device that never ends), these
// answer at once: only a regular file is read.
#include <cstddef>

#include "platform/bmp_decoder.h"  // BmpError

// True when NAME exists and may be opened for reading now. Never blocks.
bool canOpenForReading(const char* name);

// Reads the whole of a regular file into a buffer from malloc, which the
// caller frees (*bytes stays null for an empty file). Errors: cannotRead,
// notRegularFile (a folder, FIFO, device or socket), fileTooLarge (over
// bmpMaxFileBytes, refused before anything is read) and outOfMemory.
BmpError readDibFile(const char* name, unsigned char** bytes, std::size_t* size);
