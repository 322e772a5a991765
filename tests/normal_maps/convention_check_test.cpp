// The convention check on maps the generator makes from several height
// fields, green up and green down, and on maps that cannot tell: flat,
// relief along each axis alone, pure noise. The curl each reading shows is
// printed for every case (ctest -V): the verdict's rule
// (normal_maps/convention_check.cpp) was chosen from these figures. Then the
// texels off unit length or facing in, counted, and the check's one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "normal_maps/convention_check.h"
#include "normal_maps/picture_normals.h"

namespace {

// The test's own random numbers, the same on every platform.
struct Random {
    uint32_t state;
    double next() {  // 0 to 1
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// Height fields as 0 to 1, over a square of side n, y counted upwards.
double cone(double x, double y, int n) {
    const double c = (n - 1) / 2.0;
    return std::max(0.0, 1 - std::hypot(x - c, y - c) / (n / 2.0));
}
// A stepped pyramid: square terraces, five of them, sharp edges.
double terraces(double x, double y, int n) {
    const double c = (n - 1) / 2.0;
    return 1 - std::floor(std::max(std::fabs(x - c), std::fabs(y - c)) / (n / 10.0)) / 5;
}
// Rising to the right and stepping up the picture: every slope changes along
// its own axis alone, which both readings explain equally well.
double rampAndSteps(double x, double y, int n) { return (x + std::floor(y / (n / 4.0)) * n / 4) / (2 * n); }
double flat(double, double, int) { return 0.5; }

// Like a photograph: smooth value noise over six octaves.
std::vector<double> noiseLattice;
const int latticeSide = 97;
double lattice(int i, int j) {
    return noiseLattice[std::size_t((j % latticeSide + latticeSide) % latticeSide) * latticeSide +
                        std::size_t((i % latticeSide + latticeSide) % latticeSide)];
}
double valueNoise(double x, double y, double cell) {
    const double gx = x / cell, gy = y / cell;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    double fx = gx - ix, fy = gy - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    return (lattice(ix, iy) * (1 - fx) + lattice(ix + 1, iy) * fx) * (1 - fy) +
           (lattice(ix, iy + 1) * (1 - fx) + lattice(ix + 1, iy + 1) * fx) * fy;
}
double photoLike(double x, double y, int) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 6; ++octave, amplitude *= 0.55)
        sum += amplitude * valueNoise(x + octave * 17, y + octave * 31, 64.0 / (1 << octave));
    return sum;
}

// A height field as a grey picture of 16-bit levels, top row first.
std::vector<uint16_t> heightPicture(double (*field)(double, double, int), int n) {
    std::vector<uint16_t> levels;
    for (int row = 0; row < n; ++row)
        for (int x = 0; x < n; ++x)
            levels.push_back(uint16_t(std::lround(std::min(std::max(field(x, n - 1 - row, n), 0.0), 1.0) * 65535)));
    return levels;
}

NormalMapCheck checked(const std::vector<uint16_t>& values, int width, int height) {
    return checkNormalMap(PictureSamples{values.data(), width, height, 3});
}

const char* readingName(GreenReading reading) {
    return reading == GreenReading::up ? "green up" : reading == GreenReading::down ? "green down" : "can't tell";
}

TEST(ConventionCheck, TellsHowAMapWasMadeAndWhenItCannot) {
    Random random{7};
    noiseLattice.clear();
    for (int i = 0; i < latticeSide * latticeSide; ++i) noiseLattice.push_back(random.next());
    const struct {
        const char* name;
        double (*field)(double, double, int);
        int side;
        double depth;
        bool tells;  // false: can't tell, however it was made
    } fields[] = {
        {"a cone", cone, 64, 8, true},
        {"terraces", terraces, 64, 4, true},
        {"photo-like noise", photoLike, 128, 8, true},
        {"a larger cone, shallow", cone, 256, 16, true},
        {"flat", flat, 32, 4, false},
        {"a ramp with steps up the picture", rampAndSteps, 64, 16, false},
    };
    const SlopeFilter filters[] = {SlopeFilter::central, SlopeFilter::sobel, SlopeFilter::scharr};
    for (const auto& f : fields) {
        const std::vector<uint16_t> levels = heightPicture(f.field, f.side);
        const PictureSamples heights{levels.data(), f.side, f.side, 1};
        for (SlopeFilter filter : filters) {
            for (bool greenDown : {false, true}) {
                for (int bits : {8, 16}) {
                    HeightMapSettings s;
                    s.depth = f.depth;
                    s.filter = filter;
                    s.greenDown = greenDown;
                    const std::vector<uint16_t> map =
                        bits == 8 ? madeMapSamples(pictureNormalMap(heights, s), f.side, f.side)
                                  : madeMapSamples(pictureNormalMap16(heights, s), f.side, f.side);
                    const NormalMapCheck check = checked(map, f.side, f.side);
                    const GreenReading want =
                        !f.tells ? GreenReading::cantTell : greenDown ? GreenReading::down : GreenReading::up;
                    const std::string name = std::string(f.name) + ", " + filterName(filter) + ", " +
                                             (greenDown ? "green down" : "green up") + ", " + std::to_string(bits) +
                                             " bits";
                    std::printf("%-55s curl %5.1f%% up, %5.1f%% down, %6llu texels tell: %s\n", name.c_str(),
                                check.curlGreenUp * 100, check.curlGreenDown * 100,
                                static_cast<unsigned long long>(check.telling), readingName(check.reading));
                    EXPECT_EQ(readingName(check.reading), std::string(readingName(want))) << name;
                    // At 8 bits the height's own rounding is far below the
                    // map's: what these maps show across is rounding alone.
                    if (!f.tells && bits == 8) {
                        EXPECT_EQ(check.telling, 0u) << name;
                    }
                    EXPECT_EQ(check.offUnitLength, 0u) << name;
                    EXPECT_EQ(check.blueBelowMiddle, 0u) << name;
                }
            }
        }
    }

    // Noise, as random bytes and as random unit normals facing out: many
    // small maps, since a small one is where noise looks most like a relief.
    for (int side : {8, 16, 64, 256}) {
        for (int unit : {0, 1}) {
            const int maps = side <= 16 ? 500 : 4;
            int verdicts = 0;
            double mostCurl = 0.5;
            for (int m = 0; m < maps; ++m) {
                std::vector<uint16_t> values;
                for (int i = 0; i < side * side; ++i) {
                    double n[3] = {random.next() * 2 - 1, random.next() * 2 - 1, random.next() * 2 - 1};
                    if (unit != 0) {
                        n[2] = std::fabs(n[2]) + 0.05;
                        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                        for (double& c : n) c /= length;
                    }
                    for (double c : n) values.push_back(uint16_t(std::lround((c + 1) / 2 * 255) * 257));
                }
                const NormalMapCheck check = checked(values, side, side);
                if (check.reading != GreenReading::cantTell) ++verdicts;
                if (check.telling > 0) mostCurl = std::max(mostCurl, std::max(check.curlGreenUp, check.curlGreenDown));
            }
            std::printf("%d maps of noise (%s), %d x %d: at most %.1f%% of the curl in one reading\n", maps,
                        unit != 0 ? "unit normals" : "bytes", side, side, mostCurl * 100);
            EXPECT_EQ(verdicts, 0) << side << " x " << side << (unit != 0 ? ", unit normals" : ", bytes");
        }
    }
}

// What the DOT3 stage would light wrongly: texels off unit length (a resized
// map's averaged normals, black) or facing into the surface, at 8 and at 16
// bits, with the boundaries of both rules.
TEST(ConventionCheck, CountsTexelsOffUnitLengthAndFacingIn) {
    const auto biased16 = [](double c) { return uint16_t(std::lround((c + 1) / 2 * 65535)); };
    const struct {
        const char* name;
        std::vector<uint16_t> rgb;  // one texel
        bool off, facingIn;
    } texels[] = {
        {"flat", {128 * 257, 128 * 257, 255 * 257}, false, false},
        {"black", {0, 0, 0}, true, true},
        {"lying in the surface, to the right", {255 * 257, 128 * 257, 128 * 257}, false, false},
        {"facing straight in", {128 * 257, 128 * 257, 0}, false, true},
        {"two normals 90 degrees apart, averaged", {181 * 257, 128 * 257, 181 * 257}, true, false},
        {"blue just below the middle, 16 bits", {32768, 32768, 32767}, true, true},
        {"blue at the middle, 16 bits", {32768, 32768, 32768}, true, false},
        {"just inside the length tolerance", {biased16(0), biased16(0), biased16(0.9505)}, false, false},
        {"just outside it", {biased16(0), biased16(0), biased16(0.9495)}, true, false},
        {"long, just inside", {biased16(0.6 * 1.0495), biased16(0), biased16(0.8 * 1.0495)}, false, false},
        {"long, just outside", {biased16(0.6 * 1.0505), biased16(0), biased16(0.8 * 1.0505)}, true, false},
    };
    std::vector<uint16_t> map;
    uint64_t off = 0, facingIn = 0;
    for (const auto& t : texels) {
        const NormalMapCheck one = checked(t.rgb, 1, 1);
        EXPECT_EQ(one.offUnitLength, t.off ? 1u : 0u) << t.name;
        EXPECT_EQ(one.blueBelowMiddle, t.facingIn ? 1u : 0u) << t.name;
        EXPECT_EQ(one.reading, GreenReading::cantTell) << t.name;
        map.insert(map.end(), t.rgb.begin(), t.rgb.end());
        off += t.off ? 1 : 0;
        facingIn += t.facingIn ? 1 : 0;
    }
    const NormalMapCheck all = checked(map, int(sizeof texels / sizeof *texels), 1);
    EXPECT_EQ(all.texels, sizeof texels / sizeof *texels);
    EXPECT_EQ(all.offUnitLength, off);
    EXPECT_EQ(all.blueBelowMiddle, facingIn);
}

TEST(ConventionCheck, SaysItInOneLine) {
    const struct {
        NormalMapCheck check;  // texels, off unit length, blue below 128, telling, curl each way, reading
        std::string line;
    } cases[] = {
        {{65536, 0, 0, 9000, 0.002, 0.998, GreenReading::up},
         "reads as green up (curl 0.2% read as green up, 99.8% read as green down); of 65,536 texels, 0 (0.0%) "
         "are more than 5% off unit length and 0 (0.0%) have blue below 128"},
        {{1048576, 123456, 3, 70000, 0.9875, 0.0125, GreenReading::down},
         "reads as green down (curl 98.8% read as green up, 1.2% read as green down); of 1,048,576 texels, "
         "123,456 (11.8%) are more than 5% off unit length and 3 (0.0%) have blue below 128"},
        {{4096, 4096, 0, 0, 0, 0, GreenReading::cantTell},
         "can't tell (no relief that varies in both directions); of 4,096 texels, 4,096 (100.0%) are more than "
         "5% off unit length and 0 (0.0%) have blue below 128"},
        {{100, 0, 25, 80, 0.48, 0.52, GreenReading::cantTell},
         "can't tell (curl 48.0% read as green up, 52.0% read as green down); of 100 texels, 0 (0.0%) are more "
         "than 5% off unit length and 25 (25.0%) have blue below 128"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalMapCheckReport(c.check), c.line);
}

}  // namespace
