#include "normal_maps/picture_normals.h"

#include <cstddef>

namespace {

// The height, in pixels, of one step of a 16-bit value (negative to invert).
struct PictureHeights {
    const PictureSamples* picture;
    double unitHeight;
};

double pictureHeightAt(const void* context, int x, int y) {
    const PictureHeights& heights = *static_cast<const PictureHeights*>(context);
    const PictureSamples& picture = *heights.picture;
    const std::size_t row = static_cast<std::size_t>(picture.height - 1 - y);  // y counts upwards
    const uint16_t* p = &picture.values[(row * static_cast<std::size_t>(picture.width) +
                                         static_cast<std::size_t>(x)) * static_cast<std::size_t>(picture.channels)];
    // The weights do not sum to 1 exactly in binary: grey stored as colour
    // takes the grey path, so a picture means the same stored either way.
    const bool grey = picture.channels < 3 || (p[0] == p[1] && p[1] == p[2]);
    const double level = grey ? p[0] : 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    return level * heights.unitHeight;
}

HeightSource sourceOf(const PictureHeights& heights, bool wrap) {
    HeightSource source;
    source.width = heights.picture->width;
    source.height = heights.picture->height;
    source.wrap = wrap;
    source.heightAt = pictureHeightAt;
    source.context = &heights;
    return source;
}

PictureHeights heightsOf(const PictureSamples& picture, const HeightMapSettings& settings) {
    const double unitHeight = settings.depth / 65535;
    return PictureHeights{&picture, settings.invert ? -unitHeight : unitHeight};
}

NormalMapForm formOf(const HeightMapSettings& settings) {
    NormalMapForm form;
    form.filter = settings.filter;
    form.greenDown = settings.greenDown;
    return form;
}

}  // namespace

std::vector<unsigned char> pictureNormalMap(const PictureSamples& picture, const HeightMapSettings& settings,
                                            double* steepestSlope) {
    const PictureHeights heights = heightsOf(picture, settings);
    return normalMapPixels(sourceOf(heights, settings.wrap), formOf(settings), steepestSlope);
}

std::vector<uint16_t> pictureNormalMap16(const PictureSamples& picture, const HeightMapSettings& settings,
                                         double* steepestSlope) {
    const PictureHeights heights = heightsOf(picture, settings);
    return normalMapPixels16(sourceOf(heights, settings.wrap), formOf(settings), steepestSlope);
}
