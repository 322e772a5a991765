// Only exact IEEE operations (+ - * / sqrt) decide a byte, so the shipped map
// comes out the same at every optimisation level (see tools/CMakeLists.txt).
#include "normal_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The biased form: -1 maps to 0, +1 to 255, rounding half up.
unsigned char biased(double component) {
    return static_cast<unsigned char>(std::floor((component + 1) / 2 * 255 + 0.5));
}

// The index of the pixel at `i` (one step past either edge at most) inside 0..count-1.
int inside(int i, int count, bool wrap) {
    if (wrap) return (i + count) % count;
    return std::min(std::max(i, 0), count - 1);
}

}  // namespace

std::vector<unsigned char> normalMapPixels(const HeightSource& source) {
    const auto at = [&source](int x, int y) {
        return source.heightAt(source.context, inside(x, source.width, source.wrap),
                               inside(y, source.height, source.wrap));
    };
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 3);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const double nx = -(at(x + 1, y) - at(x - 1, y)) / 2;
            const double ny = -(at(x, y + 1) - at(x, y - 1)) / 2;
            const double length = std::sqrt(nx * nx + ny * ny + 1);
            rgb.push_back(biased(nx / length));
            rgb.push_back(biased(ny / length));
            rgb.push_back(biased(1 / length));
        }
    }
    return rgb;
}
