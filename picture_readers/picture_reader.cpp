// Which format a file is, told by its first bytes, never by its name (except
// to name the formats that no decoder reads), and the decoders of the two
// formats read here.
#include "picture_readers/picture_reader.h"

#include <cctype>
#include <cstring>

#include "bmp/bmp_decoder.h"
#include "bmp/image_record.h"
#include "picture_readers/pnm_reader.h"

namespace {

// The loader refuses larger pictures, so none is written.
const uint64_t maxPixels = bmpMaxOutputBytes / 3;
static_assert(bmpMaxSide == 16384 && maxPixels == 89478485, "the size refusal names these limits");

bool startsWith(const unsigned char* bytes, std::size_t size, const char* mark, std::size_t length) {
    return size >= length && std::memcmp(bytes, mark, length) == 0;
}

bool decodeBmp(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason) {
    ImageRecord* image = nullptr;
    BmpFailure failure;
    if (decodeDibImage(bytes, size, &image, &failure) != BmpError::none) {
        if (failure.error == BmpError::tooLarge &&
            !pictureSizeAllowed(failure.width, failure.height < 0 ? -failure.height : failure.height, reason))
            return false;
        reason = "cannot decode it (" + bmpFailureReason(failure) + ")";
        return false;
    }
    picture.width = image->width;
    picture.height = image->height;
    picture.channels = 3;
    const std::size_t rowValues = std::size_t(image->width) * 3;
    picture.values.resize(rowValues * std::size_t(image->height));
    for (std::size_t row = 0; row < std::size_t(image->height); ++row) {  // the record is bottom row first
        const unsigned char* from = image->pixels + (std::size_t(image->height) - 1 - row) * rowValues;
        uint16_t* to = &picture.values[row * rowValues];
        for (std::size_t i = 0; i < rowValues; ++i) to[i] = uint16_t(from[i] * 257);
    }
    freeImageRecord(image);
    return true;
}

bool decodePnm(const std::vector<unsigned char>& file, HeightPicture& picture, std::string& reason) {
    PnmHeader header;
    std::string why;
    if (!readPnmHeader(file, header, why)) {
        reason = "cannot decode it (" + why + ")";
        return false;
    }
    if (!pictureSizeAllowed(header.width, header.height, reason)) return false;
    if (!readPnmSamples(file, header, picture.values, why)) {
        reason = "cannot decode it (" + why + ")";
        return false;
    }
    picture.width = header.width;
    picture.height = header.height;
    picture.channels = header.channels;
    return true;
}

// The formats that other readers take and this one does not, by their marks.
const struct {
    const char* mark;
    std::size_t length;
    const char* name;
} unreadFormats[] = {
    {"#?RADIANCE", 10, "a Radiance HDR file"},
    {"#?RGBE", 6, "a Radiance HDR file"},
    {"GIF87a", 6, "a GIF file"},
    {"GIF89a", 6, "a GIF file"},
    {"8BPS", 4, "a Photoshop (PSD) file"},
    {"\x53\x80\xf6\x34", 4, "a Softimage PIC file"},
    {"P1", 2, "a PBM file"},
    {"P4", 2, "a PBM file"},
    {"P2", 2, "a plain-text PGM file"},
    {"P3", 2, "a plain-text PPM file"},
};

const char readFormats[] = "PNG, JPEG, BMP and binary PGM or PPM files are read";

// Targa files have no mark: only their name tells them.
bool namedLikeTga(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "tga" || extension == "tpic";
}

}  // namespace

std::string stoppedReason(bool ranOut, bool pixelsDone, const std::string& message, const char* endMark) {
    if (!ranOut) return "cannot decode it (" + message + ")";
    if (!pixelsDone) return "cannot decode it (the file ends before its pixels do)";
    return std::string("cannot decode it (the file ends before its ") + endMark + ")";
}

bool pictureSizeAllowed(int64_t width, int64_t height, std::string& reason) {
    // Each side is bounded first, so the product cannot overflow.
    if (width >= 1 && height >= 1 && width <= bmpMaxSide && height <= bmpMaxSide &&
        uint64_t(width) * uint64_t(height) <= maxPixels)
        return true;
    reason = std::to_string(width) + " x " + std::to_string(height) +
             " pixels is not a size the program loads (1 to 16,384 a side, at most 89,478,485 pixels in all)";
    return false;
}

PictureFormat pictureFormat(const unsigned char* bytes, std::size_t size) {
    if (startsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8)) return PictureFormat::png;
    if (startsWith(bytes, size, "\xff\xd8\xff", 3)) return PictureFormat::jpeg;
    if (startsWith(bytes, size, "BM", 2)) return PictureFormat::bmp;
    if (startsWith(bytes, size, "P5", 2) || startsWith(bytes, size, "P6", 2)) return PictureFormat::pnm;
    return PictureFormat::unread;
}

bool decodeOwnFormat(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason) {
    picture = HeightPicture();
    bool decoded = false;
    switch (pictureFormat(bytes, size)) {
        case PictureFormat::bmp: decoded = decodeBmp(bytes, size, picture, reason); break;
        case PictureFormat::pnm:
            decoded = decodePnm(std::vector<unsigned char>(bytes, bytes + size), picture, reason);
            break;
        default: reason = unreadFormatReason(bytes, size, ""); break;
    }
    if (!decoded) picture = HeightPicture();  // nothing half decoded is handed back
    return decoded;
}

std::string unreadFormatReason(const unsigned char* bytes, std::size_t size, const std::string& name) {
    for (const auto& format : unreadFormats) {
        if (startsWith(bytes, size, format.mark, format.length))
            return std::string("cannot decode it (") + format.name + "; " + readFormats + ")";
    }
    return std::string("cannot decode it (") + (namedLikeTga(name) ? "a TGA file" : "not a picture it reads") +
           "; " + readFormats + ")";
}
