// The generator's command line:
//   make_data [DIR]
//     writes the two pictures the program ships, DIR/white.bmp and
//     DIR/normal3.bmp (DIR defaults to Data);
//   make_data --height-map [--depth D] [--wrap] IN OUT
//     writes OUT, the normal map of the user's height map IN.
// Both write 24-bit BMP files with a 40-byte info header, bottom row first.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "height_map.h"
#include "report.h"
#include "shipped_pictures.h"

namespace {

const char usage[] =
    "usage: make_data [DIR]\n"
    "         writes the program's pictures, DIR/white.bmp and DIR/normal3.bmp (DIR: Data)\n"
    "       make_data --height-map [--depth D] [--wrap] IN OUT\n"
    "         writes OUT, the normal map of the height map IN (a PNG, JPEG, BMP or\n"
    "         binary PGM or PPM file; grey, or the luminance of colour; black low,\n"
    "         white high), as a 24-bit BMP of the same size that the program loads\n"
    "         --depth D  how many pixels white stands above black (default 4)\n"
    "         --wrap     the picture tiles: its edges meet the opposite ones\n"
    "                    (by default the pixels past an edge repeat the edge)\n";

// A relief this deep is as good as vertical wherever it changes at all. The
// bound also keeps the squares in the normal's length finite: past about
// 1e154 they overflow and every normal would come out NaN.
const double maxDepth = 1e6;

bool parseDepth(const char* text, double& depth) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0 || value > maxDepth)
        return false;
    depth = value;
    return true;
}

int wrongCommandLine() {
    std::fputs(usage, stderr);
    return 2;
}

// An empty operand (a script's unset variable, say) names nothing: as DIR it
// would put the pictures in the root folder.
bool refuseEmpty(const std::string& operand, const char* name) {
    if (!operand.empty()) return false;
    report(name, "the name is empty");
    return true;
}

}  // namespace

// Memory that cannot be had ends the run as any other refusal does: one
// line, status 2 (where the picture's size is known, the line names it).
int main(int argc, char** argv) try {
    bool heightMap = false;
    bool depthGiven = false;
    HeightMapOptions options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--height-map") {
            heightMap = true;
        } else if (arg == "--wrap") {
            options.wrap = true;
        } else if (arg == "--depth") {
            if (i + 1 == argc) {
                report(arg, "needs a value");
                return 2;
            }
            if (!parseDepth(argv[++i], options.depth)) {
                report(arg + " " + argv[i], "the depth must be a number above 0 and at most 1,000,000");
                return 2;
            }
            depthGiven = true;
        } else {
            report(arg, "unknown option");
            return 2;
        }
    }

    if (heightMap) {
        if (operands.size() != 2) return wrongCommandLine();
        if (refuseEmpty(operands[0], "IN") || refuseEmpty(operands[1], "OUT")) return 2;
        return convertHeightMap(operands[0], operands[1], options);
    }
    if (options.wrap || depthGiven) {
        report(options.wrap ? "--wrap" : "--depth", "goes only with --height-map");
        return 2;
    }
    if (operands.size() > 1) return wrongCommandLine();
    if (!operands.empty() && refuseEmpty(operands[0], "DIR")) return 2;
    return writeShippedPictures(operands.empty() ? "Data" : operands[0]);
} catch (const std::bad_alloc&) {
    std::fputs("make_data: not enough memory\n", stderr);
    return 2;
}
