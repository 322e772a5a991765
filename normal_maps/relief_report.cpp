#include "normal_maps/relief_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "normal_maps/height_map_settings.h"

namespace {

const double pi = 3.14159265358979323846;
const double degreesPerRadian = 180 / pi;

// Below this the lighting barely changes across the relief: at 5 degrees a
// normal's red or green moves about 11 levels from 128 at most.
const double visibleDegrees = 5;
// The tilt a suggested depth aims at: bevels as clear as the shipped tiles'.
const double suggestedDegrees = 30;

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
    // for more than 75,674 with central differences (its least slope is half
    // a step of 1/65535 of the depth; the 3 x 3 filters' is smaller still),
    // but the luminance of colours can differ by far less.
    const double wanted = depth * std::tan(suggestedDegrees / degreesPerRadian) / steepestSlope;
    const std::string suggested = depthText(std::min(wanted, maxDepth));
    const double reached = std::atan(steepestSlope * std::strtod(suggested.c_str(), nullptr) / depth);
    return lines + "a relief that shallow hardly shows: --depth " + suggested + " would tilt it " +
           format("%.0f", reached * degreesPerRadian) + " degrees\n";
}
