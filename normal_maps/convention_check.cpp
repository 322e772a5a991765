#include "normal_maps/convention_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

// A reading must show at most a third of the other reading's curl to be
// named (curl shares 0.25 and 0.75: k, their difference, at least 0.5). Maps
// made from height fields (a cone, terraces, smooth noise; central, Sobel
// and Scharr slopes; 8 and 16 bits) come out at 0.84 or more, most above
// 0.98; pure noise at 0.28 or less wherever 16 texels or more weigh in, and
// at anything on fewer, which the next rule refuses.
const double leastDifference = 0.5;
// And the difference must stand this many standard errors above what noise
// gives, whose difference has a standard error of 1 / sqrt(N) over N texels
// that weigh alike (the effective number, so that a few steep texels do not
// count for many).
const double leastStandardErrors = 4;

// The slopes of one texel, green up, and how far the rounding of its stored
// values may have moved them.
struct Slope {
    double p = 0, q = 0, rounding = 0;
    bool known = false;  // blue far enough above the middle to divide by
};

double unbiased(uint16_t value) { return value / 65535.0 * 2 - 1; }

const uint16_t* texelAt(const PictureSamples& map, int x, int row) {
    return map.values +
           (static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width) + static_cast<std::size_t>(x)) *
               static_cast<std::size_t>(map.channels);
}

void readRow(const PictureSamples& map, int row, double halfStep, std::vector<Slope>& slopes) {
    const int green = map.channels < 3 ? 0 : 1, blue = map.channels < 3 ? 0 : 2;
    for (int x = 0; x < map.width; ++x) {
        const uint16_t* texel = texelAt(map, x, row);
        const double nx = unbiased(texel[0]), ny = unbiased(texel[green]), nz = unbiased(texel[blue]);
        Slope& slope = slopes[static_cast<std::size_t>(x)];
        slope.known = nz > halfStep;
        if (!slope.known) continue;
        slope.p = -nx / nz;
        slope.q = -ny / nz;
        // Each component is within halfStep of its true value, which moves
        // -n_x / n_z by at most halfStep (1 + |p|) / (n_z - halfStep).
        slope.rounding = halfStep * (1 + std::max(std::fabs(slope.p), std::fabs(slope.q))) / (nz - halfStep);
    }
}

template <class Sample>
std::vector<uint16_t> turnedOver(const std::vector<Sample>& rgb, int width, int height, int scale) {
    const std::size_t rowValues = static_cast<std::size_t>(width) * 3;
    std::vector<uint16_t> values;
    values.reserve(rgb.size());
    for (std::size_t row = static_cast<std::size_t>(height); row-- > 0;)
        for (std::size_t i = 0; i < rowValues; ++i)
            values.push_back(static_cast<uint16_t>(rgb[row * rowValues + i] * scale));
    return values;
}

std::string grouped(uint64_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", share * 100);
    return text;
}

}  // namespace

NormalMapCheck checkNormalMap(const PictureSamples& map) {
    NormalMapCheck check;
    const int green = map.channels < 3 ? 0 : 1, blue = map.channels < 3 ? 0 : 2;
    bool eightBits = true;
    for (int row = 0; row < map.height; ++row) {
        for (int x = 0; x < map.width; ++x) {
            const uint16_t* texel = texelAt(map, x, row);
            const double nx = unbiased(texel[0]), ny = unbiased(texel[green]), nz = unbiased(texel[blue]);
            ++check.texels;
            if (std::fabs(std::sqrt(nx * nx + ny * ny + nz * nz) - 1) > unitLengthTolerance) ++check.offUnitLength;
            if (texel[blue] < 32768) ++check.blueBelowMiddle;
            eightBits = eightBits && texel[0] % 257 == 0 && texel[green] % 257 == 0 && texel[blue] % 257 == 0;
        }
    }
    // Half a step of the stored values, as a component.
    const double halfStep = eightBits ? 1.0 / 255 : 1.0 / 65535;

    // dp/dy (a) against dq/dx (b) at each inner texel, y up the picture:
    // the green-up reading's curl is a - b, the green-down reading's a + b.
    // Three rows of slopes at a time: the one above, this one, the one below.
    std::vector<Slope> rows[3];
    for (std::vector<Slope>& row : rows) row.resize(static_cast<std::size_t>(std::max(map.width, 0)));
    double agreement = 0, weight = 0, weightSquares = 0;
    for (int row = 0; row + 2 < map.height; ++row) {
        if (row == 0) {
            readRow(map, 0, halfStep, rows[0]);
            readRow(map, 1, halfStep, rows[1]);
        } else {
            std::swap(rows[0], rows[1]);
            std::swap(rows[1], rows[2]);
        }
        readRow(map, row + 2, halfStep, rows[2]);
        const std::vector<Slope>& above = rows[0];
        const std::vector<Slope>& here = rows[1];
        const std::vector<Slope>& below = rows[2];
        for (std::size_t x = 1; x + 1 < here.size(); ++x) {
            const Slope &up = above[x], &down = below[x], &left = here[x - 1], &right = here[x + 1];
            if (!up.known || !down.known || !left.known || !right.known) continue;
            const double a = up.p - down.p, b = right.q - left.q;
            const double rounding = up.rounding + down.rounding + left.rounding + right.rounding;
            if (std::fabs(a) <= rounding && std::fabs(b) <= rounding) continue;
            ++check.telling;
            agreement += 2 * a * b;
            const double w = a * a + b * b;
            weight += w;
            weightSquares += w * w;
        }
    }
    if (check.telling == 0) return check;
    // The mean of (a - b)^2 and of (a + b)^2 over both: (1 - k) / 2, (1 + k) / 2.
    const double k = agreement / weight;
    check.curlGreenUp = (1 - k) / 2;
    check.curlGreenDown = (1 + k) / 2;
    const double effectiveTexels = weight * weight / weightSquares;
    if (std::fabs(k) >= leastDifference && std::fabs(k) * std::sqrt(effectiveTexels) >= leastStandardErrors)
        check.reading = k > 0 ? GreenReading::up : GreenReading::down;
    return check;
}

std::vector<uint16_t> madeMapSamples(const std::vector<unsigned char>& rgb, int width, int height) {
    return turnedOver(rgb, width, height, 257);
}

std::vector<uint16_t> madeMapSamples(const std::vector<uint16_t>& rgb, int width, int height) {
    return turnedOver(rgb, width, height, 1);
}

std::string normalMapCheckReport(const NormalMapCheck& check) {
    std::string line = check.reading == GreenReading::up     ? "reads as green up"
                       : check.reading == GreenReading::down ? "reads as green down"
                                                             : "can't tell";
    if (check.telling == 0)
        line += " (no relief that varies in both directions)";
    else
        line += " (curl " + percent(check.curlGreenUp) + " read as green up, " + percent(check.curlGreenDown) +
                " read as green down)";
    const double texels = check.texels > 0 ? double(check.texels) : 1;
    char tolerance[16];
    std::snprintf(tolerance, sizeof tolerance, "%.0f%%", unitLengthTolerance * 100);
    return line + "; of " + grouped(check.texels) + " texels, " + grouped(check.offUnitLength) + " (" +
           percent(double(check.offUnitLength) / texels) + ") are more than " + tolerance +
           " off unit length and " + grouped(check.blueBelowMiddle) + " (" +
           percent(double(check.blueBelowMiddle) / texels) + ") have blue below 128";
}
