// The page's normal-map workshop, the generator's side: a module of its own
// that web/workshop_worker.js runs in a worker, off the page's thread, built
// from the very readers (picture_readers/), generator and check
// (normal_maps/) and BMP writer (bmp/) that make_data is built from, so that
// the page makes make_data's files and says make_data's lines. It holds one
// height map between changes of the settings; each call leaves its answer in
// the results below, which the worker reads out of this module's memory.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "normal_maps/convention_check.h"
#include "normal_maps/height_map_settings.h"
#include "normal_maps/picture_normals.h"
#include "normal_maps/relief_report.h"
#include "picture_readers/picture_outline.h"
#include "picture_readers/picture_reader.h"

namespace {

HeightPicture picture;              // the height map worked on
std::vector<unsigned char> file;    // the last file made: a BMP, or a PNG's rows
std::vector<unsigned char> texels;  // the last map's R, G, B, bottom row first, as its texture takes them
std::string text;                   // the last lines: a refusal, or what a map made says
double answer[5];                   // the last outline's numbers, or a picture's sides in answer[2] and [3]

PictureSamples samplesOf(const HeightPicture& held) {
    return PictureSamples{held.values.data(), held.width, held.height, held.channels};
}

int answerSides(const HeightPicture& decoded) {
    answer[2] = decoded.width;
    answer[3] = decoded.height;
    return 1;
}

// The settings as the page hands them over, or false with the refusal
// make_data gives the same value.
bool settingsOf(double depth, const char* filter, int wrap, int greenDown, int invert, HeightMapSettings& settings) {
    if (!depthAllowed(depth)) {
        text = depthRule;
        return false;
    }
    settings.depth = depth;
    settings.wrap = wrap != 0;
    settings.greenDown = greenDown != 0;
    settings.invert = invert != 0;
    if (filterNamed(filter, settings.filter)) return true;
    text = "the filter must be central, sobel or scharr";
    return false;
}

// The check's line for a map of 8-bit texels as the program holds them,
// green flipped first where asked (255 - g: the same vector with y negated).
std::string checkLine(std::vector<unsigned char>& rgb, int width, int height, bool flip) {
    if (flip)
        for (std::size_t i = 1; i < rgb.size(); i += 3) rgb[i] = static_cast<unsigned char>(255 - rgb[i]);
    const std::vector<uint16_t> samples = madeMapSamples(rgb, width, height);
    return normalMapCheckReport(checkNormalMap(PictureSamples{samples.data(), width, height, 3}));
}

}  // namespace

extern "C" {

// What a call left: its file, its texels, its lines (NUL-ended) and the outline.
EMSCRIPTEN_KEEPALIVE const unsigned char* workshopFile() { return file.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t workshopFileSize() { return file.size(); }
EMSCRIPTEN_KEEPALIVE const unsigned char* workshopTexels() { return texels.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t workshopTexelsSize() { return texels.size(); }
EMSCRIPTEN_KEEPALIVE const char* workshopText() { return text.c_str(); }
EMSCRIPTEN_KEEPALIVE const double* workshopAnswer() { return answer; }

// Lets go of the last file and texels, once the worker has its copies.
EMSCRIPTEN_KEEPALIVE void workshopForget() {
    std::vector<unsigned char>().swap(file);
    std::vector<unsigned char>().swap(texels);
}

// The outline of a file: its format (PictureFormat's order: png, jpeg, bmp,
// pnm, unread), whether its sides are known, its width and height, and
// whether it is a PNG of 16 bits, in answer[0] to answer[4].
EMSCRIPTEN_KEEPALIVE void workshopOutline(const unsigned char* bytes, std::size_t size) {
    const PictureOutline outline = pictureOutline(bytes, size);
    answer[0] = static_cast<int>(outline.format);
    answer[1] = outline.sidesKnown;
    answer[2] = static_cast<double>(outline.width);
    answer[3] = static_cast<double>(outline.height);
    answer[4] = outline.sixteenBits;
}

// A PNG or JPEG file: 1 when it may go to the browser's decoder, the file
// to hand it then left without its orientation (the browser would turn the
// picture by it; make_data does not); else 0 with make_data's reason.
EMSCRIPTEN_KEEPALIVE int workshopBrowserMayDecode(const unsigned char* bytes, std::size_t size) {
    if (!browserMayDecode(bytes, size, text)) return 0;
    file = withoutOrientation(bytes, size);
    return 1;
}

// Any other file, decoded here and held (1, its sides in answer[2] and [3]),
// or refused (0) with make_data's reason, naming an unread format by its marks
// or by `name`.
EMSCRIPTEN_KEEPALIVE int workshopDecode(const unsigned char* bytes, std::size_t size, const char* name) {
    return decodePictureWith(bytes, size, name, LibraryDecoders(), picture, text) ? answerSides(picture) : 0;
}

// The pixels the browser decoded a PNG or JPEG into, R, G, B, A, top row
// first, held as make_data holds what libpng and libjpeg give it: grey where
// every pixel is, else colour, alpha dropped, 8-bit values v as v * 257.
EMSCRIPTEN_KEEPALIVE void workshopTakePixels(const unsigned char* rgba, int width, int height) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    bool grey = true;
    for (std::size_t i = 0; i < pixels && grey; ++i)
        grey = rgba[4 * i] == rgba[4 * i + 1] && rgba[4 * i + 1] == rgba[4 * i + 2];
    picture = HeightPicture();
    picture.width = width;
    picture.height = height;
    picture.channels = grey ? 1 : 3;
    picture.values.reserve(pixels * std::size_t(picture.channels));
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t c = 0; c < std::size_t(picture.channels); ++c)
            picture.values.push_back(uint16_t(rgba[4 * i + c] * 257));
}

// The held picture's normal map under the settings: its BMP file (what
// make_data writes for an OUT that does not end in .png) and its texels,
// and two lines: the options that ask make_data for it, then make_data's
// own lines on its relief. The texels stay for workshopCheckMade. 0, with
// the refusal, for settings make_data refuses.
EMSCRIPTEN_KEEPALIVE int workshopMake(double depth, const char* filter, int wrap, int greenDown, int invert) {
    HeightMapSettings settings;
    if (!settingsOf(depth, filter, wrap, greenDown, invert, settings)) return 0;
    double steepestSlope = 0;
    texels = pictureNormalMap(samplesOf(picture), settings, &steepestSlope);
    file = encodeBmp(picture.width, picture.height, texels);
    text = heightMapOptions(settings) + "\n" + reliefReport(steepestSlope, settings.depth);
    return 1;
}

// The check's line of the map made last, asked for apart, so that the map
// reaches the cube first; 0 once its texels are gone (workshopForget).
EMSCRIPTEN_KEEPALIVE int workshopCheckMade() {
    if (texels.size() != std::size_t(picture.width) * std::size_t(picture.height) * 3) return 0;
    text = checkLine(texels, picture.width, picture.height, false);
    return 1;
}

// The same map at 16 bits a channel, as the rows of a PNG's pixel data: top
// row first, each led by its filter byte (0, none, as make_data writes 16-bit
// rows) and each value most significant byte first. The page compresses and
// wraps them.
EMSCRIPTEN_KEEPALIVE int workshopMake16(double depth, const char* filter, int wrap, int greenDown, int invert) {
    HeightMapSettings settings;
    if (!settingsOf(depth, filter, wrap, greenDown, invert, settings)) return 0;
    const std::vector<uint16_t> normals = pictureNormalMap16(samplesOf(picture), settings);
    const std::size_t rowValues = std::size_t(picture.width) * 3;
    file.clear();
    file.reserve((rowValues * 2 + 1) * std::size_t(picture.height));
    for (std::size_t row = std::size_t(picture.height); row-- > 0;) {
        file.push_back(0);
        for (std::size_t i = 0; i < rowValues; ++i) {
            file.push_back(static_cast<unsigned char>(normals[row * rowValues + i] >> 8));
            file.push_back(static_cast<unsigned char>(normals[row * rowValues + i] & 0xff));
        }
    }
    return 1;
}

// A normal map the program loads (a BMP file), as the cube shows it: its
// texels, green flipped where asked, its sides in answer[2] and [3], and the
// check's line of what is shown. 0, with make_data's reason, for a file that
// does not decode.
EMSCRIPTEN_KEEPALIVE int workshopCheckMap(const unsigned char* bytes, std::size_t size, int flip) {
    HeightPicture map;
    if (!decodePictureWith(bytes, size, "", LibraryDecoders(), map, text)) return 0;
    texels.resize(map.values.size());
    const std::size_t rowValues = std::size_t(map.width) * 3;
    for (std::size_t row = 0; row < std::size_t(map.height); ++row)  // turned over: bottom row first
        for (std::size_t i = 0; i < rowValues; ++i)
            texels[row * rowValues + i] =
                static_cast<unsigned char>(map.values[(std::size_t(map.height) - 1 - row) * rowValues + i] / 257);
    text = checkLine(texels, map.width, map.height, flip != 0);
    return answerSides(map);
}

}  // extern "C"
