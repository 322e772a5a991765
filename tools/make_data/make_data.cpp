// The generator's command line:
//   make_data [DIR]
//     writes the two pictures the program ships into DIR, by the names the
//     program reads them by (facts::colourPictureName and normalMapName; DIR
//     defaults to Data);
//   make_data --height-map [OPTIONS] IN OUT
//     writes OUT, the normal map of the user's height map IN, as a 24-bit
//     BMP with a 40-byte info header, bottom row first, or as a PNG;
//   make_data --check MAP...
//     says which way each normal map's green reads, and what in it is off.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "normal_maps/height_map_settings.h"
#include "tools/make_data/check_maps.h"
#include "tools/make_data/height_map.h"
#include "tools/make_data/report.h"
#include "tools/make_data/shipped_pictures.h"

namespace {

// What follows the usage's first lines, which name the pictures (printUsage).
const char usage[] =
    "       make_data --height-map [--depth D] [--filter F] [--wrap] [--green G]\n"
    "                 [--invert] [--bits B] IN OUT\n"
    "         writes OUT, the normal map of the height map IN (a PNG, JPEG, BMP or\n"
    "         binary PGM or PPM file; grey, or the luminance of colour; black low,\n"
    "         white high), of the same size: a 24-bit BMP that the program loads,\n"
    "         or a PNG where OUT ends in .png\n"
    "         --depth D   how many pixels white stands above black (default 4)\n"
    "         --filter F  how a pixel's slope is taken: central (the default),\n"
    "                     from its neighbours either side; sobel or scharr, from\n"
    "                     the 3 x 3 pixels around it, smoother; D means the same\n"
    "                     height with each\n"
    "         --wrap      the picture tiles: its edges meet the opposite ones\n"
    "                     (by default the pixels past an edge repeat the edge)\n"
    "         --green G   up (the default): green points up the picture, as\n"
    "                     OpenGL and this program read it; down: down the\n"
    "                     picture, as Direct3D engines read it. Both exist\n"
    "                     because OpenGL counts a texture's rows from the bottom\n"
    "                     and Direct3D from the top, and green follows the way\n"
    "                     the rows count\n"
    "         --invert    white low, black high\n"
    "         --bits B    a PNG's bits a channel: 16 (the default) or 8\n"
    "       make_data --check MAP...\n"
    "         says for each normal map (a PNG, JPEG, BMP or binary PPM file)\n"
    "         whether it reads as green up or green down, told from its data,\n"
    "         and how many texels are more than 5% off unit length or have blue\n"
    "         below 128; one line a map. Status 0: all read as green up (or\n"
    "         can't be told) with none off; 1: one reads as green down or has\n"
    "         texels off; 2: one could not be read\n";

bool parseDepth(const char* text, double& depth) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !depthAllowed(value)) return false;
    depth = value;
    return true;
}

// Whether OUT is written as a PNG: its name ends in .png, in any case.
bool namesPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".png";
}

// The usage, its first lines naming the pictures.
void printUsage(std::FILE* stream) {
    std::fprintf(stream,
                 "usage: make_data [DIR]\n"
                 "         writes the program's pictures, DIR/%s and DIR/%s (DIR: Data)\n",
                 facts::colourPictureName, facts::normalMapName);
    std::fputs(usage, stream);
}

int wrongCommandLine() {
    printUsage(stderr);
    return 2;
}

int refused(const std::string& subject, const std::string& reason) {
    report(subject, reason);
    return 2;
}

// An empty operand (a script's unset variable, say) names nothing: as DIR it
// would put the pictures in the root folder.
bool anyEmpty(const std::vector<std::string>& operands) {
    for (const std::string& operand : operands)
        if (operand.empty()) return true;
    return false;
}

}  // namespace

// Memory that cannot be had ends the run as any other refusal does: one
// line, status 2 (where the picture's size is known, the line names it).
int main(int argc, char** argv) try {
    bool heightMap = false, check = false;
    HeightMapSettings settings;
    int bits = 0;  // as given; 0 for none
    std::string heightMapOption;  // the first option that only --height-map takes, as given
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (arg == "--height-map") {
            heightMap = true;
            continue;
        }
        if (arg == "--check") {
            check = true;
            continue;
        }
        if (arg == "--wrap") {
            settings.wrap = true;
        } else if (arg == "--invert") {
            settings.invert = true;
        } else if (arg == "--depth" || arg == "--filter" || arg == "--green" || arg == "--bits") {
            if (i + 1 == argc) return refused(arg, "needs a value");
            const std::string value = argv[++i];
            const std::string given = arg + " " + value;
            if (arg == "--depth" && !parseDepth(value.c_str(), settings.depth)) return refused(given, depthRule);
            if (arg == "--filter" && !filterNamed(value, settings.filter))
                return refused(given, "the filter must be central, sobel or scharr");
            if (arg == "--green") {
                if (value != "up" && value != "down") return refused(given, "green must be up or down");
                settings.greenDown = value == "down";
            }
            if (arg == "--bits") {
                if (value != "16" && value != "8") return refused(given, "the bits must be 16 or 8");
                bits = value == "8" ? 8 : 16;
            }
        } else {
            return refused(arg, "unknown option");
        }
        if (heightMapOption.empty()) heightMapOption = arg;
    }

    if (heightMap && check) return refused("--check", "cannot go with --height-map");
    if (check) {
        if (!heightMapOption.empty()) return refused(heightMapOption, "goes only with --height-map");
        if (operands.empty()) return wrongCommandLine();
        if (anyEmpty(operands)) return refused("MAP", "the name is empty");
        return checkNormalMaps(operands);
    }
    if (heightMap) {
        if (operands.size() != 2) return wrongCommandLine();
        if (operands[0].empty()) return refused("IN", "the name is empty");
        if (operands[1].empty()) return refused("OUT", "the name is empty");
        const bool png = namesPng(operands[1]);
        if (bits != 0 && !png)
            return refused("--bits", "goes only with an OUT ending in .png (a BMP has 8 bits a channel)");
        return convertHeightMap(operands[0], operands[1], settings, png ? (bits != 0 ? bits : 16) : 0);
    }
    if (!heightMapOption.empty()) return refused(heightMapOption, "goes only with --height-map");
    if (operands.size() > 1) return wrongCommandLine();
    if (anyEmpty(operands)) return refused("DIR", "the name is empty");
    return writeShippedPictures(operands.empty() ? "Data" : operands[0]);
} catch (const std::bad_alloc&) {
    std::fputs("make_data: not enough memory\n", stderr);
    return 2;
}
