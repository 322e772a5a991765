// The generator against a model of its own: each filter as its textbook 3 x 3
// kernel, scaled by what the kernel gives for a plane of slope 1; the edge
// rule, the green convention and the inversion applied as the words say;
// and the rounding of (n + 1) / 2 to 8 and 16 bits. The heights are whole
// numbers (a depth of 65535 makes one level one pixel), so every sum is exact
// and the bytes must agree exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "normal_maps/height_map_settings.h"
#include "normal_maps/picture_normals.h"

namespace {

// dh/dx as a kernel: rows from the top (y + 1) down, columns from the left.
// dh/dy is the same kernel turned to run up the picture.
struct Kernel {
    SlopeFilter filter;
    const char* name;
    int across[3][3];
    int planeSum;  // what the kernel gives for h = x
};
const Kernel kernels[] = {
    {SlopeFilter::central, "central", {{0, 0, 0}, {-1, 0, 1}, {0, 0, 0}}, 2},
    {SlopeFilter::sobel, "sobel", {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}, 8},
    {SlopeFilter::scharr, "scharr", {{-3, 0, 3}, {-10, 0, 10}, {-3, 0, 3}}, 32},
};

struct Field {
    const char* name;
    int width, height;
    int (*level)(int x, int y);  // y counted upwards; 0 to 65535
};

int bowl(int x, int y) { return (x - 3) * (x - 3) + 2 * (y - 2) * (y - 2); }
int plane(int x, int y) { return 3 * x + 5 * y; }
int scattered(int x, int y) { return int((unsigned(x * 7919 + y * 104729) * 2654435761u >> 16) % 41); }
int one(int, int) { return 7; }
// 0.299 + 0.587 + 0.114 is not 1 in binary: a colour pixel of level 1 in all
// three would stand a rounding off 1 but for the grey path.
int oneStep(int x, int) { return x; }

const Field fields[] = {
    {"a bowl, wider than high", 7, 5, bowl},
    {"a plane", 5, 5, plane},
    {"scattered levels", 6, 4, scattered},
    {"a single row", 5, 1, scattered},
    {"a single pixel", 1, 1, one},
    {"one step of one level", 2, 1, oneStep},
};

// The pixel that stands at `i`, one step past an edge at most.
int beyond(int i, int count, bool wrap) {
    if (i < 0) return wrap ? count - 1 : 0;
    if (i >= count) return wrap ? 0 : count - 1;
    return i;
}

// The model's samples, R, G, B, bottom row first, at `maxValue` (255 or 65535).
std::vector<int> model(const Field& f, const Kernel& k, const HeightMapSettings& s, int maxValue) {
    const auto h = [&](int x, int y) {
        const int level = f.level(beyond(x, f.width, s.wrap), beyond(y, f.height, s.wrap));
        return s.invert ? -level : level;
    };
    std::vector<int> rgb;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            int sumX = 0, sumY = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    sumX += k.across[1 - dy][dx + 1] * h(x + dx, y + dy);
                    sumY += k.across[1 - dx][dy + 1] * h(x + dx, y + dy);
                }
            }
            const double slopeX = double(sumX) / k.planeSum, slopeY = double(sumY) / k.planeSum;
            const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1);
            const double n[3] = {-slopeX / length, (s.greenDown ? slopeY : -slopeY) / length, 1 / length};
            for (double c : n) rgb.push_back(int(std::lround((c + 1) / 2 * maxValue)));
        }
    }
    return rgb;
}

// The field as a picture of `channels` (1, or 3 with grey in each), top row first.
std::vector<uint16_t> picture(const Field& f, int channels) {
    std::vector<uint16_t> values;
    for (int row = 0; row < f.height; ++row)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < channels; ++c) values.push_back(uint16_t(f.level(x, f.height - 1 - row)));
    return values;
}

template <class Sample>
std::vector<int> widened(const std::vector<Sample>& samples) {
    return std::vector<int>(samples.begin(), samples.end());
}

// Where the two differ, the first sample, named.
std::string firstDifference(const Field& f, const std::vector<int>& made, const std::vector<int>& want) {
    if (made.size() != want.size()) return std::to_string(made.size()) + " samples, not " + std::to_string(want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (made[i] != want[i]) {
            const std::size_t pixel = i / 3;
            return std::to_string(made[i]) + " against " + std::to_string(want[i]) + " at pixel " +
                   std::to_string(pixel % std::size_t(f.width)) + ", " + std::to_string(pixel / std::size_t(f.width)) +
                   " (from the bottom), channel " + "RGB"[i % 3];
        }
    }
    return "";
}

TEST(PictureNormalMap, FollowsEachFiltersKernelAtEveryEdgeRuleConventionAndInversion) {
    for (const Field& f : fields) {
        for (const Kernel& k : kernels) {
            for (int variant = 0; variant < 8; ++variant) {
                HeightMapSettings s;
                s.depth = 65535;  // one level, one pixel
                s.filter = k.filter;
                s.wrap = (variant & 1) != 0;
                s.greenDown = (variant & 2) != 0;
                s.invert = (variant & 4) != 0;
                SCOPED_TRACE(std::string(f.name) + ", " + k.name + (s.wrap ? ", wrapped" : "") +
                             (s.greenDown ? ", green down" : "") + (s.invert ? ", inverted" : ""));
                const std::vector<int> want8 = model(f, k, s, 255), want16 = model(f, k, s, 65535);
                double steepest[2];
                for (int channels : {1, 3}) {
                    SCOPED_TRACE(channels == 1 ? "grey" : "grey stored as colour");
                    const std::vector<uint16_t> values = picture(f, channels);
                    const PictureSamples samples{values.data(), f.width, f.height, channels};
                    EXPECT_EQ(firstDifference(f, widened(pictureNormalMap(samples, s, &steepest[channels / 3])), want8),
                              "");
                    EXPECT_EQ(firstDifference(f, widened(pictureNormalMap16(samples, s)), want16), "");
                }
                // Exactly the same heights, to the last bit.
                EXPECT_EQ(steepest[1], steepest[0]);
            }
        }
    }
}

// The depth means the same height with every filter: inside a plane, where
// no edge rule reaches, all three give its own slope.
TEST(PictureNormalMap, APlaneLeansTheSameWithEveryFilter) {
    const Field& f = fields[1];
    const std::vector<uint16_t> values = picture(f, 1);
    const PictureSamples samples{values.data(), f.width, f.height, 1};
    std::vector<std::vector<uint16_t>> maps;
    double steepest[3];
    for (const Kernel& k : kernels) {
        HeightMapSettings s;
        s.depth = 65535;
        s.filter = k.filter;
        maps.push_back(pictureNormalMap16(samples, s, &steepest[maps.size()]));
    }
    for (int y = 1; y + 1 < f.height; ++y) {
        for (int x = 1; x + 1 < f.width; ++x) {
            const std::size_t at = (std::size_t(y) * std::size_t(f.width) + std::size_t(x)) * 3;
            for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_EQ(maps[1][at + c], maps[0][at + c]) << "sobel at " << x << ", " << y;
                EXPECT_EQ(maps[2][at + c], maps[0][at + c]) << "scharr at " << x << ", " << y;
            }
        }
    }
    // sqrt(3^2 + 5^2) everywhere, the edges' clamped slopes being smaller.
    for (double slope : steepest) EXPECT_DOUBLE_EQ(slope, std::sqrt(34.0));
}

TEST(HeightMapOptions, SpellTheSettingsAsMakeDataReadsThem) {
    const struct {
        HeightMapSettings settings;  // depth, filter, wrap, green down, invert
        std::string options;
    } cases[] = {
        {HeightMapSettings(), ""},
        {{12, SlopeFilter::sobel, false, false, false}, "--depth 12 --filter sobel"},
        {{4, SlopeFilter::scharr, true, true, true}, "--filter scharr --wrap --green down --invert"},
        {{0.1, SlopeFilter::central, false, true, false}, "--depth 0.1 --green down"},
        {{1e6, SlopeFilter::central, false, false, false}, "--depth 1000000"},
        {{1.0 / 3, SlopeFilter::central, false, false, false}, "--depth 0.3333333333333333"},
        {{2.5e-7, SlopeFilter::central, false, false, false}, "--depth 2.5e-07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(heightMapOptions(c.settings), c.options);
        const std::size_t depth = c.options.find("--depth ");
        if (depth != std::string::npos) {
            EXPECT_EQ(std::strtod(c.options.c_str() + depth + 8, nullptr), c.settings.depth) << c.options;
        }
    }
}

}  // namespace
