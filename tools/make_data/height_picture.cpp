// Which decoder reads a height map: libpng or libjpeg-turbo for the formats
// that need a library, the shared readers for the rest.
#include "tools/make_data/height_picture.h"

bool decodeHeightPicture(const unsigned char* bytes, std::size_t size, const std::string& name,
                         HeightPicture& picture, std::string& reason) {
    picture = HeightPicture();
    bool decoded = false;
    switch (pictureFormat(bytes, size)) {
        case PictureFormat::png: decoded = decodePng(bytes, size, picture, reason); break;
        case PictureFormat::jpeg: decoded = decodeJpeg(bytes, size, picture, reason); break;
        case PictureFormat::bmp:
        case PictureFormat::pnm: return decodeOwnFormat(bytes, size, picture, reason);
        case PictureFormat::unread: reason = unreadFormatReason(bytes, size, name); break;
    }
    if (!decoded) picture = HeightPicture();  // nothing half decoded is handed back
    return decoded;
}
