// Only exact IEEE operations (+ - * / sqrt) decide a sample, so a map comes
// out the same at every optimisation level and in the web page's build (see
// CMakeLists.txt here).
#include "normal_maps/normal_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The biased forms: -1 maps to 0, +1 to the largest value, rounding half up.
unsigned char biased8(double component) {
    return static_cast<unsigned char>(std::floor((component + 1) / 2 * 255 + 0.5));
}
uint16_t biased16(double component) { return static_cast<uint16_t>(std::floor((component + 1) / 2 * 65535 + 0.5)); }

// The index of the pixel at `i` (one step past either edge at most) inside 0..count-1.
int inside(int i, int count, bool wrap) {
    if (wrap) return (i + count) % count;
    return std::min(std::max(i, 0), count - 1);
}

// The heights of the last three rows asked for, so that each pixel's height is
// asked for once a row of normals that needs it, not once for each neighbour.
struct RowCache {
    std::vector<double> heights[3];
    int rows[3] = {-1, -1, -1};
    int oldest = 0;  // rows are asked for bottom to top, so the oldest goes first
};

const double* rowOf(const HeightSource& source, RowCache& cache, int y) {
    for (int i = 0; i < 3; ++i)
        if (cache.rows[i] == y) return cache.heights[i].data();
    const int slot = cache.oldest;
    cache.oldest = (slot + 1) % 3;
    std::vector<double>& row = cache.heights[slot];
    row.resize(static_cast<std::size_t>(source.width));
    for (int x = 0; x < source.width; ++x) row[static_cast<std::size_t>(x)] = source.heightAt(source.context, x, y);
    cache.rows[slot] = y;
    return row.data();
}

// The weights of a 3 x 3 filter's outer and middle rows, and what their sum
// of differences is divided by so that a plane gets its own slope.
struct Smoothing {
    double outer, middle, divisor;
};

template <class Sample, Sample (*biased)(double)>
std::vector<Sample> normals(const HeightSource& source, const NormalMapForm& form, double* steepestSlope) {
    const Smoothing smoothing = form.filter == SlopeFilter::sobel ? Smoothing{1, 2, 8} : Smoothing{3, 10, 32};
    const double greenSign = form.greenDown ? -1 : 1;
    RowCache cache;
    double steepestSquare = 0;
    std::vector<Sample> rgb;
    rgb.reserve(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 3);
    for (int y = 0; y < source.height; ++y) {
        const double* below = rowOf(source, cache, inside(y - 1, source.height, source.wrap));
        const double* here = rowOf(source, cache, y);
        const double* above = rowOf(source, cache, inside(y + 1, source.height, source.wrap));
        for (int x = 0; x < source.width; ++x) {
            const int left = inside(x - 1, source.width, source.wrap);
            const int right = inside(x + 1, source.width, source.wrap);
            double nx, ny;  // -dh/dx, -dh/dy
            if (form.filter == SlopeFilter::central) {
                nx = -(here[right] - here[left]) / 2;
                ny = -(above[x] - below[x]) / 2;
            } else {
                // Across: the differences of the rows above, here and below;
                // up: those of the columns left, here and right.
                nx = -(smoothing.outer * (above[right] - above[left]) +
                       smoothing.middle * (here[right] - here[left]) +
                       smoothing.outer * (below[right] - below[left])) /
                     smoothing.divisor;
                ny = -(smoothing.outer * (above[left] - below[left]) + smoothing.middle * (above[x] - below[x]) +
                       smoothing.outer * (above[right] - below[right])) /
                     smoothing.divisor;
            }
            steepestSquare = std::max(steepestSquare, nx * nx + ny * ny);
            const double length = std::sqrt(nx * nx + ny * ny + 1);
            rgb.push_back(biased(nx / length));
            rgb.push_back(biased(greenSign * ny / length));
            rgb.push_back(biased(1 / length));
        }
    }
    if (steepestSlope != nullptr) *steepestSlope = std::sqrt(steepestSquare);
    return rgb;
}

}  // namespace

std::vector<unsigned char> normalMapPixels(const HeightSource& source, const NormalMapForm& form,
                                           double* steepestSlope) {
    return normals<unsigned char, biased8>(source, form, steepestSlope);
}

std::vector<uint16_t> normalMapPixels16(const HeightSource& source, const NormalMapForm& form,
                                        double* steepestSlope) {
    return normals<uint16_t, biased16>(source, form, steepestSlope);
}
