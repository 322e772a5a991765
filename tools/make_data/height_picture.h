#pragma once
// Height maps decoded from the picture files that make_data reads: the
// readers it shares with the web page (picture_readers/), with PNG decoded
// by libpng and JPEG by libjpeg-turbo.
#include <cstddef>
#include <string>

#include "picture_readers/picture_reader.h"

// readPictureWith and decodePictureWith (picture_readers/picture_reader.h)
// with make_data's decoders of PNG and JPEG.
PictureRead readPicture(ReadSome readSome, void* file, const std::string& name, HeightPicture& picture,
                        std::string& reason);
bool decodeHeightPicture(const unsigned char* bytes, std::size_t size, const std::string& name,
                         HeightPicture& picture, std::string& reason);

// The libraries' readers, decoding as they take the input's bytes. A
// reader that found the memory it needs wanting answers notEnoughMemory's
// reason.
bool decodePng(PictureInput& input, HeightPicture& picture, std::string& reason);
bool decodeJpeg(PictureInput& input, HeightPicture& picture, std::string& reason);
