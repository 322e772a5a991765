// Which decoder reads a file: told by its first bytes, never by its name,
// except to name the formats that no decoder reads. Those bytes also bound
// what more is read.
#include "picture_readers/picture_reader.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "bmp/bmp_decoder.h"
#include "bmp/image_record.h"
#include "bmp/reason_text.h"
#include "picture_readers/picture_outline.h"
#include "picture_readers/pnm_reader.h"

namespace {

// The loader refuses larger pictures, so none is written.
const uint64_t maxPixels = bmpMaxOutputBytes / 3;
static_assert(bmpMaxSide == 16384 && maxPixels == 89478485, "the size refusal names these limits");

// What is read first to tell the format: every mark and header it looks at
// lies in it, but for a PGM or PPM header long with comments, which is read
// on, up to pnmHeaderMost.
const std::size_t headBytes = 4096;
const std::size_t pnmHeaderMost = std::size_t(1) << 20;

// Makes the head hold at least `count` bytes, or all of a shorter file.
void readHead(PictureInput& input, std::size_t count) {
    std::size_t have = input.head.size();
    input.head.resize(count);
    while (have < count && !input.ended && !input.failed) {
        const std::int64_t got = input.readSome(input.file, input.head.data() + have, count - have);
        if (got < 0 || std::uint64_t(got) > count - have)
            input.failed = true;
        else if (got == 0)
            input.ended = true;
        else
            have += std::size_t(got);
    }
    input.head.resize(have);
}

bool startsWith(const std::vector<unsigned char>& bytes, const char* mark, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), mark, length) == 0;
}

// Every byte up to the input's limit, held in `bytes`, which grows as they
// come: a file cut short costs only what it holds.
void takeAll(PictureInput& input, std::vector<unsigned char>& bytes) {
    bytes.clear();
    const std::size_t step = std::size_t(1) << 20;
    while (input.taken < input.limit) {
        const std::size_t have = bytes.size();
        const uint64_t left = input.limit - input.taken;
        const std::size_t more = std::size_t(left < step + have ? left : step + have);
        bytes.reserve(have + more);  // exactly: no doubling past the limit
        bytes.resize(have + more);
        const std::size_t got = takeBytes(input, bytes.data() + have, more);
        bytes.resize(have + got);
        if (got < more) break;
    }
}

bool decodeBmp(PictureInput& input, HeightPicture& picture, std::string& reason) {
    // The sides as its info header states them, before it is read on.
    const PictureOutline outline = pictureOutline(input.head.data(), input.head.size());
    input.width = outline.width;
    input.height = outline.height;
    input.limit = bmpUsefulBytes(input.head.data(), input.head.size() < bmpHeaderBytes ? input.head.size()
                                                                                         : bmpHeaderBytes);
    std::vector<unsigned char> bytes;
    takeAll(input, bytes);
    ImageRecord* image = nullptr;
    BmpFailure failure;
    if (decodeDibImage(bytes.data(), bytes.size(), &image, &failure) != BmpError::none) {
        if (failure.error == BmpError::tooLarge &&
            !pictureSizeAllowed(failure.width, failure.height < 0 ? -failure.height : failure.height, reason))
            return false;
        reason = failure.error == BmpError::outOfMemory
                     ? notEnoughMemory(failure.width, failure.height)
                     : "cannot decode it (" + bmpFailureReason(failure) + ")";
        return false;
    }
    const std::unique_ptr<ImageRecord, void (*)(ImageRecord*)> held(image, freeImageRecord);
    std::vector<unsigned char>().swap(bytes);  // the file, no longer needed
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
    return true;
}

bool decodePnm(PictureInput& input, HeightPicture& picture, std::string& reason) {
    // A header that ends where the head does may only be cut short: read on.
    PnmHeader header;
    std::string why;
    for (;;) {
        if (readPnmHeader(input.head, header, why)) break;
        const bool more = !input.ended && !input.failed && input.head.size() < pnmHeaderMost;
        if (!more) {
            reason = "cannot decode it (" + why + ")";
            return false;
        }
        readHead(input, input.head.size() * 2);
    }
    input.width = header.width;
    input.height = header.height;
    if (!pictureSizeAllowed(header.width, header.height, reason)) return false;
    // The samples end the file: nothing after them is read.
    input.limit = header.dataOffset + std::size_t(header.width) * std::size_t(header.height) *
                                          std::size_t(header.channels) * (header.maxValue > 255 ? 2u : 1u);
    std::vector<unsigned char> bytes;
    takeAll(input, bytes);
    if (!readPnmSamples(bytes, header, picture.values, why)) {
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

bool decodeAny(PictureInput& input, const std::string& name, const LibraryDecoders& decoders,
               HeightPicture& picture, std::string& reason) {
    readHead(input, headBytes);
    input.limit = input.head.size();
    const std::vector<unsigned char>& head = input.head;
    if (head.empty()) {
        reason = "the file is empty";
        return false;
    }
    const auto library = [&](LibraryDecoder decoder) {
        if (decoder != nullptr) return decoder(input, picture, reason);
        reason = "cannot decode it (its decoder is not in this build)";
        return false;
    };
    switch (pictureFormat(head.data(), head.size())) {
        case PictureFormat::png: return library(decoders.png);
        case PictureFormat::jpeg: return library(decoders.jpeg);
        case PictureFormat::bmp: return decodeBmp(input, picture, reason);
        case PictureFormat::pnm: return decodePnm(input, picture, reason);
        case PictureFormat::unread: break;
    }
    for (const auto& format : unreadFormats) {
        if (startsWith(head, format.mark, format.length)) {
            reason = std::string("cannot decode it (") + format.name + "; " + readFormats + ")";
            return false;
        }
    }
    reason = std::string("cannot decode it (") + (namedLikeTga(name) ? "a TGA file" : "not a picture it reads") +
             "; " + readFormats + ")";
    return false;
}

// A file held in memory, read through the same calls as an open file.
struct HeldFile {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at;
};

std::int64_t readHeld(void* file, unsigned char* into, std::size_t room) {
    HeldFile& held = *static_cast<HeldFile*>(file);
    const std::size_t count = room < held.size - held.at ? room : held.size - held.at;
    if (count > 0) std::memcpy(into, held.bytes + held.at, count);
    held.at += count;
    return std::int64_t(count);
}

}  // namespace

std::size_t takeBytes(PictureInput& input, unsigned char* into, std::size_t room) {
    std::size_t done = 0;
    while (done < room && !input.failed) {
        if (input.taken >= input.limit) {
            // Asked past the limit: is there more? One byte tells.
            unsigned char probe;
            if (!input.overLimit && input.taken < input.head.size()) {
                input.overLimit = true;
            } else if (!input.overLimit && !input.ended) {
                const std::int64_t got = input.readSome(input.file, &probe, 1);
                input.failed = got < 0;
                input.ended = got == 0;
                input.overLimit = got > 0;
            }
            break;
        }
        const uint64_t allowed = input.limit - input.taken;
        std::size_t want = room - done < allowed ? room - done : std::size_t(allowed);
        if (input.taken < input.head.size()) {  // the head first
            const std::size_t inHead = input.head.size() - std::size_t(input.taken);
            if (want > inHead) want = inHead;
            std::memcpy(into + done, input.head.data() + input.taken, want);
        } else {
            if (input.ended) break;
            const std::int64_t got = input.readSome(input.file, into + done, want);
            if (got < 0 || std::uint64_t(got) > want) {
                input.failed = true;
                break;
            }
            if (got == 0) {
                input.ended = true;
                break;
            }
            want = std::size_t(got);
        }
        done += want;
        input.taken += want;
    }
    return done;
}

std::string stoppedReason(const PictureInput& input, bool ranOut, bool pixelsDone, const std::string& message,
                          const char* endMark) {
    if (input.overLimit) return "cannot decode it (" + input.pastLimit + ")";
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

std::string notEnoughMemory(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return "not enough memory to read it";
    return "not enough memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string bytesText(uint64_t count) {
    const ReasonNumber number{"count", int64_t(count)};
    return fillReason("{count:bytes}", &number, 1);
}

PictureFormat pictureFormat(const unsigned char* bytes, std::size_t size) {
    const auto begins = [bytes, size](const char* mark, std::size_t length) {
        return size >= length && std::memcmp(bytes, mark, length) == 0;
    };
    if (begins("\x89PNG\r\n\x1a\n", 8)) return PictureFormat::png;
    if (begins("\xff\xd8\xff", 3)) return PictureFormat::jpeg;
    if (begins("BM", 2)) return PictureFormat::bmp;
    if (begins("P5", 2) || begins("P6", 2)) return PictureFormat::pnm;
    return PictureFormat::unread;
}

PictureRead readPictureWith(ReadSome readSome, void* file, const std::string& name, const LibraryDecoders& decoders,
                            HeightPicture& picture, std::string& reason) {
    picture = HeightPicture();
    PictureInput input;
    input.readSome = readSome;
    input.file = file;
    bool decoded = false;
    try {
        decoded = decodeAny(input, name, decoders, picture, reason);
    } catch (const std::bad_alloc&) {
        reason = notEnoughMemory(input.width, input.height);
    }
    if (decoded && !input.failed) return PictureRead::decoded;
    picture = HeightPicture();  // nothing half decoded is handed back
    return input.failed ? PictureRead::cannotRead : PictureRead::refused;
}

bool decodePictureWith(const unsigned char* bytes, std::size_t size, const std::string& name,
                       const LibraryDecoders& decoders, HeightPicture& picture, std::string& reason) {
    HeldFile held{bytes, size, 0};
    return readPictureWith(readHeld, &held, name, decoders, picture, reason) == PictureRead::decoded;
}
