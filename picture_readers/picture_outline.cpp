#include "picture_readers/picture_outline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture_readers/pnm_reader.h"

namespace {

uint32_t bigEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

uint32_t littleEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes; i-- > 0;) value = value << 8 | p[i];
    return value;
}

bool isSof(unsigned char marker) {
    // SOF0 to SOF15, but for DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// How a file ends, walked segment by segment.
enum class Ending { whole, beforePixels, beforeEndMark, damaged };

// PNG: chunks of length, type, data and CRC after the signature. Once a
// pixel chunk (IDAT) is whole, the pixels are taken as whole but for a cut
// inside a later pixel chunk, as libpng finds them for the files encoders
// write (one run of pixel chunks whose data ends with the last of them).
Ending pngEnding(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 8;
    bool pixelsWhole = false;
    for (;;) {
        if (size - at < 8) return pixelsWhole ? Ending::beforeEndMark : Ending::beforePixels;
        const uint32_t length = bigEndian(bytes + at, 4);
        if (length > 0x7fffffff) return Ending::damaged;
        const bool pixelChunk = std::memcmp(bytes + at + 4, "IDAT", 4) == 0;
        if (size - at - 8 < std::size_t(length) + 4)
            return pixelsWhole && !pixelChunk ? Ending::beforeEndMark : Ending::beforePixels;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return Ending::whole;
        pixelsWhole = pixelsWhole || pixelChunk;
        at += 12 + std::size_t(length);
    }
}

// JPEG: segments of marker and length, the coded data of each scan running
// to the next marker that is not a restart (FF D0 to D7) nor a stuffed FF 00,
// then the end marker (EOI). Its pixels are done only at the end of the last
// scan, which only the end marker shows, so a file cut short is one that ends
// before its pixels do.
struct JpegWalk {
    Ending ending = Ending::whole;
    bool sidesKnown = false;  // a frame header (SOF) came
    int64_t width = 0, height = 0;
};

JpegWalk walkJpeg(const unsigned char* bytes, std::size_t size) {
    JpegWalk walk;
    const auto ended = [&walk](Ending ending) {
        walk.ending = ending;
        return walk;
    };
    std::size_t at = 2;
    for (;;) {
        if (at >= size) return ended(Ending::beforePixels);
        if (bytes[at] != 0xff) return ended(Ending::damaged);
        while (at < size && bytes[at] == 0xff) ++at;  // a marker, after any fill bytes
        if (at >= size) return ended(Ending::beforePixels);
        const unsigned char marker = bytes[at++];
        if (marker == 0xd9) return walk;
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;  // no length
        if (size - at < 2) return ended(Ending::beforePixels);
        const std::size_t length = bigEndian(bytes + at, 2);
        if (length < 2) return ended(Ending::damaged);
        if (size - at < length) return ended(Ending::beforePixels);
        if (isSof(marker) && length >= 7 && !walk.sidesKnown) {
            walk.sidesKnown = true;
            walk.height = bigEndian(bytes + at + 3, 2);
            walk.width = bigEndian(bytes + at + 5, 2);
        }
        at += length;
        if (marker != 0xda) continue;
        for (;; ++at) {  // the scan's coded data
            if (size - at < 2) return ended(Ending::beforePixels);
            if (bytes[at] == 0xff && bytes[at + 1] != 0 && !(bytes[at + 1] >= 0xd0 && bytes[at + 1] <= 0xd7)) break;
        }
    }
}

}  // namespace

PictureOutline pictureOutline(const unsigned char* bytes, std::size_t size) {
    PictureOutline outline;
    outline.format = pictureFormat(bytes, size);
    switch (outline.format) {
        case PictureFormat::png:
            // The first chunk is the header, IHDR: width, height, bit depth.
            if (size >= 25 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
                outline.sidesKnown = true;
                outline.width = bigEndian(bytes + 16, 4);
                outline.height = bigEndian(bytes + 20, 4);
                outline.sixteenBits = bytes[24] == 16;
            }
            break;
        case PictureFormat::jpeg: {
            const JpegWalk walk = walkJpeg(bytes, size);
            outline.sidesKnown = walk.sidesKnown;
            outline.width = walk.width;
            outline.height = walk.height;
            break;
        }
        case PictureFormat::bmp: {
            // The OS/2 header of 12 bytes has 16-bit sides, the others 32-bit.
            if (size < 26) break;
            const bool os2 = littleEndian(bytes + 14, 4) == 12;
            outline.sidesKnown = true;
            // Signed; a negative height is a picture stored top row first.
            const int64_t width = os2 ? int64_t(littleEndian(bytes + 18, 2)) : int32_t(littleEndian(bytes + 18, 4));
            const int64_t height = os2 ? int64_t(littleEndian(bytes + 20, 2)) : int32_t(littleEndian(bytes + 22, 4));
            outline.width = width;
            outline.height = height < 0 ? -height : height;
            break;
        }
        case PictureFormat::pnm: {
            // Its header is text, comments and all; the first 64 KiB hold any sane one.
            const std::vector<unsigned char> head(bytes, bytes + std::min<std::size_t>(size, 1 << 16));
            PnmHeader header;
            std::string reason;
            outline.sidesKnown = readPnmHeader(head, header, reason);
            outline.width = header.width;
            outline.height = header.height;
            break;
        }
        case PictureFormat::unread: break;
    }
    if (!outline.sidesKnown) outline.width = outline.height = 0;
    return outline;
}

bool browserMayDecode(const unsigned char* bytes, std::size_t size, std::string& reason) {
    const PictureOutline outline = pictureOutline(bytes, size);
    if (outline.sidesKnown && !pictureSizeAllowed(outline.width, outline.height, reason)) return false;
    const Ending ending =
        outline.format == PictureFormat::png ? pngEnding(bytes, size) : walkJpeg(bytes, size).ending;
    if (ending != Ending::beforePixels && ending != Ending::beforeEndMark) return true;
    reason = stoppedReason(PictureInput(), true, ending == Ending::beforeEndMark, "",
                           outline.format == PictureFormat::png ? "end chunk, IEND" : "end marker, EOI");
    return false;
}

std::vector<unsigned char> withoutOrientation(const unsigned char* bytes, std::size_t size) {
    std::vector<unsigned char> file;
    file.reserve(size);
    const PictureFormat format = pictureFormat(bytes, size);
    // The segments (or chunks) before the pixels, each dropped or kept; from
    // the first scan on, or from any damage, the rest as it is.
    std::size_t at = format == PictureFormat::jpeg ? 2 : 8, kept = 0;
    const auto drop = [&](std::size_t end) {
        file.insert(file.end(), bytes + kept, bytes + at);
        kept = at = end;
    };
    if (format == PictureFormat::jpeg) {
        // Markers with a length (not SOS, the first scan): C0 to FE but for D0 to D9.
        const auto segment = [&](unsigned char m) { return m >= 0xc0 && m < 0xff && m != 0xda && !(m >= 0xd0 && m <= 0xd9); };
        while (size - at >= 4 && bytes[at] == 0xff && segment(bytes[at + 1])) {
            const std::size_t end = at + 2 + bigEndian(bytes + at + 2, 2);
            if (end > size) break;
            const bool exif = bytes[at + 1] == 0xe1 && end - at >= 10 && std::memcmp(bytes + at + 4, "Exif\0\0", 6) == 0;
            if (exif) drop(end);
            else at = end;
        }
    } else if (format == PictureFormat::png) {
        while (size - at >= 12 && std::memcmp(bytes + at + 4, "IDAT", 4) != 0) {
            const uint32_t length = bigEndian(bytes + at, 4);
            if (length > size - at - 12) break;
            const std::size_t end = at + 12 + length;
            if (std::memcmp(bytes + at + 4, "eXIf", 4) == 0) drop(end);
            else at = end;
        }
    }
    file.insert(file.end(), bytes + kept, bytes + size);
    return file;
}
