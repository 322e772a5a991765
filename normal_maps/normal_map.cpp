// Only exact IEEE operations (+ - * / sqrt) decide a byte, so the shipped map
// comes out the same at every optimisation level (see CMakeLists.txt here).
#include "normal_maps/normal_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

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

std::vector<unsigned char> normalMapPixels(const HeightSource& source, double* steepestSlope) {
    const auto at = [&source](int x, int y) {
        return source.heightAt(source.context, inside(x, source.width, source.wrap),
                               inside(y, source.height, source.wrap));
    };
    double steepestSquare = 0;
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 3);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const double nx = -(at(x + 1, y) - at(x - 1, y)) / 2;
            const double ny = -(at(x, y + 1) - at(x, y - 1)) / 2;
            steepestSquare = std::max(steepestSquare, nx * nx + ny * ny);
            const double length = std::sqrt(nx * nx + ny * ny + 1);
            rgb.push_back(biased(nx / length));
            rgb.push_back(biased(ny / length));
            rgb.push_back(biased(1 / length));
        }
    }
    if (steepestSlope != nullptr) *steepestSlope = std::sqrt(steepestSquare);
    return rgb;
}

namespace {

const double pi = 3.14159265358979323846;
const double degreesPerRadian = 180 / pi;

// Below this the lighting barely changes across the relief: at 5 degrees a
// normal's red or green moves about 11 levels from 128 at most.
const double visibleDegrees = 5;
// The tilt a suggested depth aims at: bevels as clear as the shipped tiles'.
const double suggestedDegrees = 30;
// The largest depth make_data takes (its --depth bound).
const double maxDepth = 1e6;

std::string format(const char* form, double value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

// A depth as a user would type it: whole above 10, else two significant digits.
std::string depthText(double depth) { return format(depth >= 10 ? "%.0f" : "%.2g", depth); }

}  // namespace

std::string reliefReport(double steepestSlope, double depth) {
    const std::string tilt = format("%.1f", std::atan(steepestSlope) * degreesPerRadian);
    std::string lines = "steepest normal " + tilt + " degrees from flat\n";
    if (std::strtod(tilt.c_str(), nullptr) >= visibleDegrees) return lines;
    if (steepestSlope == 0) return lines + "the height map is flat: no --depth gives it a relief\n";
    // The slopes grow in proportion to the depth. A grey picture never asks
    // for more than 75,674 (its least slope is half a step of 1/65535 of the
    // depth), but the luminance of colours can differ by far less.
    const double wanted = depth * std::tan(suggestedDegrees / degreesPerRadian) / steepestSlope;
    const std::string suggested = depthText(std::min(wanted, maxDepth));
    const double reached = std::atan(steepestSlope * std::strtod(suggested.c_str(), nullptr) / depth);
    return lines + "a relief that shallow hardly shows: --depth " + suggested + " would tilt it " +
           format("%.0f", reached * degreesPerRadian) + " degrees\n";
}
