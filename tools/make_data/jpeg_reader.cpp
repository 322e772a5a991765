// JPEG height maps through libjpeg-turbo: grey stays grey, RGB and YCbCr
// come as RGB, 8 bits a channel; CMYK and YCCK are refused by name.
// libjpeg reports errors by calling error_exit, which must not return: here
// it jumps back to a setjmp, and everything that must survive the jump
// lives in JpegRead, outside the frame that sets it. Its warnings (corrupt
// data it would pass over, a file that ends early) refuse the file too, and
// none of its messages reach stderr; where it would name a refusal in its
// own words (a size, memory), ours are used.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <jerror.h>  // the message codes

#include <csetjmp>
#include <new>
#include <string>
#include <vector>

#include "tools/make_data/height_picture.h"

namespace {

// Past this many scans a progressive file is a denial of service, not a
// picture: each scan passes over every block of the picture once more. No
// encoder writes more: cjpeg's scan scripts, the longest, stop at 100 (its
// own progressions have 10 at most). The worst file within the bound, at
// the largest size the program loads (16384 x 5461, three components, 11
// of its scans over all three), decodes here in about 4 s, twice as long
// as one of 11 scans; libjpeg itself takes 896 scans a component, 16 s for
// a grey picture. Checked as the scans arrive, before the next is read.
const int maxScans = 100;

// What a file may hold before its first scan (markers, tables, colour
// profiles, thumbnails), and past that what a picture's scans may take:
// 8 bytes a sample is more than the largest coefficients cost in the
// worst Huffman codes, with every byte stuffed.
const uint64_t headerMost = uint64_t(16) << 20;
const uint64_t mostBytesPerSample = 8;

struct JpegRead {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    jpeg_source_mgr source;
    PictureInput* input = nullptr;
    unsigned char buffer[1 << 16];  // what libjpeg reads from, filled from the input
    bool ranOut = false;       // libjpeg met the end of the data before the end marker
    bool pixelsDone = false;   // every row was decoded
    bool sizeRefused = false;  // libjpeg refused the frame's sides
    bool outOfMemory = false;
    std::string message;       // libjpeg's own reason, or ours
    std::vector<unsigned char> pixels;  // top row first, `channels` bytes a pixel
    int width = 0, height = 0, channels = 0;
    std::jmp_buf jump;
};

JpegRead& readOf(j_common_ptr info) { return *static_cast<JpegRead*>(info->client_data); }

[[noreturn]] void fail(j_common_ptr info) {
    JpegRead& read = readOf(info);
    const int code = info->err->msg_code;
    read.sizeRefused = code == JERR_EMPTY_IMAGE || code == JERR_IMAGE_TOO_BIG;
    read.outOfMemory = code == JERR_OUT_OF_MEMORY;
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    read.message = text;
    std::longjmp(read.jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    if (info->err->msg_code == JWRN_JPEG_EOF) readOf(info).ranOut = true;
    fail(info);
}

void silent(j_common_ptr) {}

// A refusal of our own, through the same jump. The jump skips destructors:
// no object that owns memory may be alive in a frame it leaves.
[[noreturn]] void stop(JpegRead& read, const char* message) {
    read.message = message;
    std::longjmp(read.jump, 1);
}

void onProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxScans) {
        JpegRead& read = readOf(info);
        read.message = "more than " + std::to_string(maxScans) + " scans, more than encoders write";
        std::longjmp(read.jump, 1);
    }
}

// The source: the input's bytes as libjpeg asks for them. At the end of the
// input it warns, as libjpeg's own sources do, which refuses the file.
void startSource(j_decompress_ptr) {}

boolean fillBuffer(j_decompress_ptr info) {
    JpegRead& read = readOf(reinterpret_cast<j_common_ptr>(info));
    const std::size_t got = takeBytes(*read.input, read.buffer, sizeof read.buffer);
    if (got == 0) {
        read.ranOut = true;
        WARNMS(info, JWRN_JPEG_EOF);
    }
    read.source.next_input_byte = read.buffer;
    read.source.bytes_in_buffer = got;
    return TRUE;
}

void skipBytes(j_decompress_ptr info, long count) {
    JpegRead& read = readOf(reinterpret_cast<j_common_ptr>(info));
    while (count > 0) {
        if (read.source.bytes_in_buffer == 0) fillBuffer(info);
        const std::size_t step =
            std::size_t(count) < read.source.bytes_in_buffer ? std::size_t(count) : read.source.bytes_in_buffer;
        read.source.next_input_byte += step;
        read.source.bytes_in_buffer -= step;
        count -= long(step);
    }
}

void endSource(j_decompress_ptr) {}

// Creating can fail too (out of memory), through the same jump.
bool create(JpegRead& read) {
    if (setjmp(read.jump) != 0) return false;
    jpeg_create_decompress(&read.info);
    return true;
}

// What a colour space that is not read is called.
std::string unreadColours(const jpeg_decompress_struct& info) {
    if (info.jpeg_color_space == JCS_CMYK) return "a CMYK JPEG";
    if (info.jpeg_color_space == JCS_YCCK) return "a YCCK JPEG";
    return "a JPEG of " + std::to_string(info.num_components) + " colour components";
}

// The jumping part: true once the file is read through its end marker.
// `reason` is set here only for refusals of our own.
bool decode(JpegRead& read, std::string& reason) {
    if (setjmp(read.jump) != 0) return false;
    PictureInput& input = *read.input;
    input.limit = input.taken + headerMost;
    input.pastLimit = "no picture begins within its first " + bytesText(input.limit);
    jpeg_read_header(&read.info, TRUE);
    input.width = read.info.image_width;
    input.height = read.info.image_height;
    if (!pictureSizeAllowed(read.info.image_width, read.info.image_height, reason)) return false;
    const J_COLOR_SPACE space = read.info.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_YCbCr) {
        reason = "cannot decode it (" + unreadColours(read.info) + "; grey and colour (RGB or YCbCr) JPEG files are "
                 "read)";
        return false;
    }
    const uint64_t samples = uint64_t(input.width) * uint64_t(input.height) * uint64_t(read.info.num_components);
    input.limit = input.taken + mostBytesPerSample * samples + headerMost;
    input.pastLimit = "more than the " + bytesText(input.limit) + " that a " + std::to_string(input.width) + " x " +
                      std::to_string(input.height) + " JPEG can take";
    read.info.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&read.info);
    read.width = int(read.info.output_width);
    read.height = int(read.info.output_height);
    read.channels = read.info.output_components;
    if (read.channels != 1 && read.channels != 3) stop(read, "an unexpected pixel layout");
    const std::size_t rowBytes = std::size_t(read.width) * std::size_t(read.channels);
    while (read.info.output_scanline < read.info.output_height) {
        // Grown as rows arrive, so that a file cut short costs only what it holds.
        const std::size_t at = read.pixels.size();
        bool grown = true;
        try {
            read.pixels.resize(at + rowBytes);
        } catch (const std::bad_alloc&) {
            grown = false;  // the jump must not leave a handler
        }
        if (!grown) {
            read.outOfMemory = true;
            std::longjmp(read.jump, 1);
        }
        JSAMPROW row = read.pixels.data() + at;
        if (jpeg_read_scanlines(&read.info, &row, 1) != 1) stop(read, "no row came");
    }
    read.pixelsDone = true;
    jpeg_finish_decompress(&read.info);
    return true;
}

}  // namespace

bool decodeJpeg(PictureInput& input, HeightPicture& picture, std::string& reason) {
    JpegRead read;
    read.input = &input;
    read.info.err = jpeg_std_error(&read.errors);
    read.errors.error_exit = fail;
    read.errors.emit_message = onMessage;
    read.errors.output_message = silent;
    read.info.client_data = &read;
    if (!create(read)) {
        reason = notEnoughMemory(0, 0);
        return false;
    }
    read.progress.progress_monitor = onProgress;
    read.info.progress = &read.progress;
    read.source.init_source = startSource;
    read.source.fill_input_buffer = fillBuffer;
    read.source.skip_input_data = skipBytes;
    read.source.resync_to_restart = jpeg_resync_to_restart;
    read.source.term_source = endSource;
    read.source.bytes_in_buffer = 0;
    read.source.next_input_byte = nullptr;
    read.info.src = &read.source;
    reason.clear();
    const bool decoded = decode(read, reason);
    const bool sizeRefused =
        read.sizeRefused && !pictureSizeAllowed(read.info.image_width, read.info.image_height, reason);
    jpeg_destroy_decompress(&read.info);
    if (!decoded) {
        if (sizeRefused || !reason.empty()) return false;  // the size refusal, or ours
        reason = read.outOfMemory ? notEnoughMemory(input.width, input.height)
                                  : stoppedReason(input, read.ranOut, read.pixelsDone, read.message, "end marker, EOI");
        return false;
    }
    picture.width = read.width;
    picture.height = read.height;
    picture.channels = read.channels;
    picture.values.resize(read.pixels.size());
    for (std::size_t i = 0; i < read.pixels.size(); ++i) picture.values[i] = uint16_t(read.pixels[i] * 257);
    return true;
}
