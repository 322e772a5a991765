#pragma once
// The settings that turn a height map into a normal map, and their words:
// the option values make_data takes, and the options that ask make_data for
// the same map (what the web page shows as the command to copy).
#include <string>

#include "normal_maps/normal_map.h"

struct HeightMapSettings {
    double depth = 4;  // pixels that white stands above black, as the shipped tiles stand
    SlopeFilter filter = SlopeFilter::central;
    bool wrap = false;       // the picture tiles: each edge meets the opposite one
    bool greenDown = false;  // green points down the picture (Direct3D's convention)
    bool invert = false;     // white low, black high
};

// A relief this deep is as good as vertical wherever it changes at all. The
// bound also keeps the squares in the normal's length finite: past about
// 1e154 they overflow and every normal would come out NaN.
const double maxDepth = 1e6;

// Whether a depth may be asked for: a number above 0 and at most maxDepth;
// `depthRule` says so in words.
bool depthAllowed(double depth);
extern const char depthRule[];

// "central", "sobel", "scharr"; and back, answering false for any other word.
const char* filterName(SlopeFilter filter);
bool filterNamed(const std::string& name, SlopeFilter& filter);

// The options of make_data --height-map that give these settings, in the
// order its usage lists them, each default left out: for instance
// "--depth 12 --filter sobel --wrap --green down --invert", or "" for the
// defaults. The depth is written in as few digits as read back to the same
// number.
std::string heightMapOptions(const HeightMapSettings& settings);
