#pragma once
// Decodes a Windows BMP file held in memory into an image record. Pure: no
// file, no window, no global state, so it is tested and fuzzed on its own.
#include <cstddef>

#include "textures/image_record.h"

// Why a buffer was refused. Each maps to one of the loader's four messages
// (bmpErrorMessage); the finer reason is what tests compare.
enum class BmpError {
    none,
    emptyFile,  // no bytes at all: "Failed to open DIB file NAME."
    // (the decoder's author adds the remaining reasons here)
};

// The message category of an error, as shown to the user.
enum class BmpMessage { none, failedToOpen, unknownFormat, outOfMemory, conversionError };
BmpMessage bmpMessageFor(BmpError error);

// On success sets *image to a new record (record and pixels from malloc, the
// caller frees the pixels, then the record) and answers BmpError::none. On
// failure leaves *image null and allocates nothing that outlives the call.
BmpError decodeBmp(const unsigned char* bytes, std::size_t size, ImageRecord** image);
