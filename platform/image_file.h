#pragma once
// Opening and reading the picture files. Whatever lies at a picture's path
// (a folder, a named pipe with no writer, a device that never ends), these
// answer at once: only a regular file is read.
#include <cstddef>
#include <string>

#include "bmp/bmp_decoder.h"  // BmpMessage, bmpMaxFileBytes

// Why a file could not be read into memory: its name, the loader's message,
// and the wording of the reason ({most:bytes} is bmpMaxFileBytes).
#define DIB_FILE_ERRORS(X) \
    X(none, none, "") \
    X(cannotRead, failedToOpen, "the file could not be read") \
    X(notRegularFile, failedToOpen, "not a regular file") \
    X(emptyFile, failedToOpen, "the file is empty") \
    X(fileTooLarge, conversionError, \
      "the file is larger than the {most:bytes} that the largest picture needs") \
    X(outOfMemory, outOfMemory, "not enough memory to read the file")

#define DIB_FILE_ERROR_ENUMERATOR(name, message, wording) name,
enum class DibFileError { DIB_FILE_ERRORS(DIB_FILE_ERROR_ENUMERATOR) };
#undef DIB_FILE_ERROR_ENUMERATOR

// True when NAME exists and may be opened for reading now. Never blocks.
// When not, `why` (if given) says why in a few words: the system's reason
// ("Permission denied", "Too many levels of symbolic links"), or what lies
// there when that is the reason ("a socket, not a file").
bool canOpenForReading(const char* name, std::string* why = nullptr);

// Reads the whole of a regular file into a buffer from malloc, which the
// caller frees; on failure *bytes stays null. Errors: cannotRead,
// notRegularFile (a folder, FIFO, device or socket), emptyFile, fileTooLarge
// (over bmpMaxFileBytes, refused before anything is read) and outOfMemory.
DibFileError readDibFile(const char* name, unsigned char** bytes, std::size_t* size);
