#pragma once
// The pictures a user hands in (height maps, and normal maps to check),
// read for make_data and the web page alike, so that both take the same
// files and refuse the rest in the same words. Each format by a decoder
// made to meet hostile files: BMP by the program's own decoder (so a height
// map and a normal map follow one set of rules) and binary PGM and PPM by
// pnm_reader.cpp, both here; PNG and JPEG by the caller's (make_data's
// libpng and libjpeg-turbo; the page's browser, which it asks itself). Pure:
// the file is read through a call the caller gives, and nothing is written,
// so it is tested and fuzzed on its own.
//
// The first bytes of a file decide before the rest is read: what no decoder
// reads is refused from them, and a picture's headers are checked against
// the sizes the program loads and then bound how much more is read. PNG and
// JPEG are decoded as they are read, so their files are never held whole; a
// BMP file or a PGM or PPM file is held only as far as its headers say its
// pixels go. No file costs more memory than its picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: top row first, `channels` 16-bit values a pixel (8-bit
// values v arrive as v * 257, so 16-bit height maps keep their precision).
struct HeightPicture {
    std::vector<uint16_t> values;
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB; any alpha is dropped
};

// Reads at most `room` bytes of an open file into `into`: answers how many
// it read, 0 at the end of the file, or -1 when reading failed (the system's
// reason is the caller's to keep).
using ReadSome = std::int64_t (*)(void* file, unsigned char* into, std::size_t room);

enum class PictureRead { decoded, refused, cannotRead };

enum class PictureFormat { png, jpeg, bmp, pnm, unread };

// The format a file's first bytes begin like (binary PGM and PPM are pnm),
// or unread.
PictureFormat pictureFormat(const unsigned char* bytes, std::size_t size);

struct PictureInput;
using LibraryDecoder = bool (*)(PictureInput& input, HeightPicture& picture, std::string& reason);
// The caller's decoders of PNG and JPEG; a file of a format whose decoder
// is null is refused.
struct LibraryDecoders {
    LibraryDecoder png = nullptr;
    LibraryDecoder jpeg = nullptr;
};

// Reads and decodes the picture in an open file (a pipe or a device serves
// as well); `name` serves only to name a format that is not read. Answers
// decoded, or refused with `reason` holding what follows "make_data: FILE: "
// on the user's line ("the file is empty", "cannot decode it (WHY)", the
// size refusal of pictureSizeAllowed, or notEnoughMemory's), or cannotRead
// when a read failed. Nothing half decoded is handed back.
PictureRead readPictureWith(ReadSome readSome, void* file, const std::string& name, const LibraryDecoders& decoders,
                            HeightPicture& picture, std::string& reason);

// The same for a whole file held in memory: true when decoded.
bool decodePictureWith(const unsigned char* bytes, std::size_t size, const std::string& name,
                       const LibraryDecoders& decoders, HeightPicture& picture, std::string& reason);

// The readers' shared rules, for the format readers.
//
// Whether the program's loader takes a picture of width x height pixels;
// if not, `reason` says so. Checked from the header alone, so that an
// oversized picture costs nothing to refuse.
bool pictureSizeAllowed(int64_t width, int64_t height, std::string& reason);
// The refusal when memory for a picture cannot be had: "not enough memory
// for W x H pixels", or with sides not yet known, "not enough memory to
// read it".
std::string notEnoughMemory(int64_t width, int64_t height);
// A count of bytes as the reasons write it: "16,777,216 bytes".
std::string bytesText(uint64_t count);

// The bytes of a file as a decoder takes them: the first ones, read once to
// tell the format (`head`), then the rest from the file as they are asked
// for, never more than `limit` in all. A reader sets the limit, and what it
// says when a file runs on past it, as soon as its headers allow.
struct PictureInput {
    ReadSome readSome = nullptr;
    void* file = nullptr;
    std::vector<unsigned char> head;
    uint64_t taken = 0;        // bytes handed out, the head's among them
    uint64_t limit = 0;
    std::string pastLimit;     // the reason when the file runs on past the limit
    int64_t width = 0, height = 0;  // the picture's sides, once its headers tell them
    bool ended = false;        // the file ended
    bool failed = false;       // a read failed
    bool overLimit = false;    // a decoder asked for bytes past the limit, and there were more
};
// Hands out up to `room` bytes: fewer only at the end of the file, at the
// limit, or when a read fails. Answers how many.
std::size_t takeBytes(PictureInput& input, unsigned char* into, std::size_t room);
// Why a library's decoder stopped short: past the limit, its `pastLimit`;
// else the library's own message, unless the file ran out first
// (`ranOut`), before the last of its pixels or after them but before its
// closing mark (`endMark`, e.g. "end chunk, IEND").
std::string stoppedReason(const PictureInput& input, bool ranOut, bool pixelsDone, const std::string& message,
                          const char* endMark);
