/*
 * Checks the depth, converts filters to and from their names, and writes settings as options by
 * comparing them with a default-constructed HeightMapSettings.
 */
#include "normal_maps/height_map_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

const char depthRule[] = "the depth must be a number above 0 and at most 1,000,000";

bool depthAllowed(double depth) { return std::isfinite(depth) && depth > 0 && depth <= maxDepth; }

namespace {

// Indexed by the enum's value, so the order here must follow SlopeFilter's; filterNamed casts the
// index back.
const char* const filterNames[] = {"central", "sobel", "scharr"};

// The shortest "%g" text that reads back as `value`, whole numbers without an
// exponent ("1000000", not "1e+06").
std::string numberText(double value) {
    char text[32];
    // 17 significant digits bring back any finite double, so the loop always ends on a faithful
    // text: 12.5 fails as "12" and stops at three digits.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    // One digit is enough for 1000000, which leaves the loop as "1e+06" and is rewritten here.
    if (value == std::floor(value) && std::fabs(value) < 1e15) std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

}  // namespace

const char* filterName(SlopeFilter filter) { return filterNames[static_cast<int>(filter)]; }

// On an unknown word `filter` keeps its old value.
bool filterNamed(const std::string& name, SlopeFilter& filter) {
    for (int i = 0; i < 3; ++i) {
        if (name == filterNames[i]) {
            filter = static_cast<SlopeFilter>(i);
            return true;
        }
    }
    return false;
}

std::string heightMapOptions(const HeightMapSettings& settings) {
    const HeightMapSettings defaults;
    std::string options;
    const auto add = [&options](const std::string& option) { options += (options.empty() ? "" : " ") + option; };
    if (settings.depth != defaults.depth) add("--depth " + numberText(settings.depth));
    if (settings.filter != defaults.filter) add(std::string("--filter ") + filterName(settings.filter));
    if (settings.wrap) add("--wrap");
    if (settings.greenDown) add("--green down");
    if (settings.invert) add("--invert");
    return options;
}
