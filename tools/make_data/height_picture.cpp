// make_data's readers: the shared ones, and libpng and libjpeg-turbo.
#include "tools/make_data/height_picture.h"

namespace {

// Shared by both functions below, so a stream and bytes in memory get the same PNG and JPEG
// decoders.
const LibraryDecoders libraries{decodePng, decodeJpeg};

}  // namespace

// `file` is passed on uninterpreted, so it must be what `readSome` expects.
PictureRead readPicture(ReadSome readSome, void* file, const std::string& name, HeightPicture& picture,
                        std::string& reason) {
    return readPictureWith(readSome, file, name, libraries, picture, reason);
}

bool decodeHeightPicture(const unsigned char* bytes, std::size_t size, const std::string& name,
                         HeightPicture& picture, std::string& reason) {
    return decodePictureWith(bytes, size, name, libraries, picture, reason);
}
