// JPEG height maps through libjpeg-turbo: grey stays grey, everything else
// comes as RGB, 8 bits a channel. libjpeg reports errors by calling
// error_exit, which must not return: here it jumps back to a setjmp, and
// everything that must survive the jump lives in JpegRead, outside the frame
// that sets it. Its warnings (corrupt data it would pass over, a file that
// ends early) refuse the file too, and none of its messages reach stderr.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <jerror.h>  // the message codes

#include <csetjmp>
#include <string>
#include <vector>

#include "tools/make_data/height_picture.h"

namespace {

// Past this many scans a progressive file is a denial of service, not a
// picture: encoders write about ten.
const int maxScans = 1000;

struct JpegRead {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    bool ranOut = false;      // libjpeg met the end of the data before the end marker
    bool pixelsDone = false;  // every row was decoded
    std::string message;      // libjpeg's own reason
    std::vector<unsigned char> pixels;  // top row first, `channels` bytes a pixel
    int width = 0, height = 0, channels = 0;
    std::jmp_buf jump;
};

JpegRead& readOf(j_common_ptr info) { return *static_cast<JpegRead*>(info->client_data); }

[[noreturn]] void fail(j_common_ptr info) {
    JpegRead& read = readOf(info);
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

void onProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxScans) {
        readOf(info).message = "more than " + std::to_string(maxScans) + " scans";
        std::longjmp(readOf(info).jump, 1);
    }
}

// Creating can fail too (out of memory), through the same jump.
bool create(JpegRead& read) {
    if (setjmp(read.jump) != 0) return false;
    jpeg_create_decompress(&read.info);
    return true;
}

// The jumping part: true once the file is read through its end marker.
// `reason` is set here only for the size refusal.
bool decode(JpegRead& read, const unsigned char* bytes, std::size_t size, std::string& reason) {
    if (setjmp(read.jump) != 0) return false;
    jpeg_mem_src(&read.info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&read.info, TRUE);
    if (!pictureSizeAllowed(read.info.image_width, read.info.image_height, reason)) return false;
    read.info.out_color_space = read.info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&read.info);
    read.width = int(read.info.output_width);
    read.height = int(read.info.output_height);
    read.channels = read.info.output_components;
    if (read.channels != 1 && read.channels != 3) {
        read.message = "an unexpected pixel layout";
        std::longjmp(read.jump, 1);
    }
    const std::size_t rowBytes = std::size_t(read.width) * std::size_t(read.channels);
    while (read.info.output_scanline < read.info.output_height) {
        // Grown as rows arrive, so that a file cut short costs only what it holds.
        const std::size_t at = read.pixels.size();
        read.pixels.resize(at + rowBytes);
        JSAMPROW row = read.pixels.data() + at;
        if (jpeg_read_scanlines(&read.info, &row, 1) != 1) {
            read.message = "no row came";
            std::longjmp(read.jump, 1);
        }
    }
    read.pixelsDone = true;
    jpeg_finish_decompress(&read.info);
    return true;
}

}  // namespace

bool decodeJpeg(const unsigned char* bytes, std::size_t size, HeightPicture& picture, std::string& reason) {
    if (size > 0xffffffffu) {  // what the memory source takes
        reason = "cannot decode it (over 4 GiB)";
        return false;
    }
    JpegRead read;
    read.info.err = jpeg_std_error(&read.errors);
    read.errors.error_exit = fail;
    read.errors.emit_message = onMessage;
    read.errors.output_message = silent;
    read.info.client_data = &read;
    if (!create(read)) {
        reason = "cannot decode it (" + read.message + ")";
        return false;
    }
    read.progress.progress_monitor = onProgress;
    read.info.progress = &read.progress;
    reason.clear();
    const bool whole = decode(read, bytes, size, reason);
    jpeg_destroy_decompress(&read.info);
    if (!whole) {
        if (!reason.empty()) return false;  // the size refusal
        reason = stoppedReason(read.ranOut, read.pixelsDone, read.message, "end marker, EOI");
        return false;
    }
    picture.width = read.width;
    picture.height = read.height;
    picture.channels = read.channels;
    picture.values.resize(read.pixels.size());
    for (std::size_t i = 0; i < read.pixels.size(); ++i) picture.values[i] = uint16_t(read.pixels[i] * 257);
    return true;
}
