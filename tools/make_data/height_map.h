#pragma once
// Normal maps made from the user's own height maps.
#include <string>
#include <vector>

#include "normal_maps/height_map_settings.h"

// Reads the height map IN (grey, or the luminance of a colour picture; black
// low, white high) and writes OUT, its normal map under `settings`, of the
// same size: a 24-bit BMP that the program loads where `pngBits` is 0, else a
// PNG of 8 or 16 bits a channel. Answers the exit status: 0 after the relief
// lines (reliefReport) on standard output, or 2 after one line on standard
// error naming the file and the reason, with OUT untouched.
int convertHeightMap(const std::string& in, const std::string& out, const HeightMapSettings& settings,
                     int pngBits);

// The whole file at `path`, or false after reporting why not. Read in one
// piece, so a pipe or a device that yields a picture serves as well as a
// file; the maps that --check reads come through here too.
bool readInput(const std::string& path, std::vector<unsigned char>& bytes);
