#pragma once
// Normal maps made from the user's own height maps.
#include <string>

#include "normal_maps/height_map_settings.h"
#include "normal_maps/picture_samples.h"
#include "tools/make_data/height_picture.h"

// Reads the height map IN (grey, or the luminance of a colour picture; black
// low, white high) and writes OUT, its normal map under `settings`, of the
// same size: a 24-bit BMP that the program loads where `pngBits` is 0, else a
// PNG of 8 or 16 bits a channel. Answers the exit status: 0 after the relief
// lines (reliefReport) on standard output, or 2 after one line on standard
// error naming the file and the reason, with OUT untouched.
int convertHeightMap(const std::string& in, const std::string& out, const HeightMapSettings& settings,
                     int pngBits);

// The picture at `path`, read and decoded (height_picture.h), or false
// after one line on standard error naming it and the reason; the maps that
// --check reads come through here too.
bool readHeightPicture(const std::string& path, HeightPicture& picture);

// The decoded picture as the generator and the check take it (it stays the
// picture's own: the samples point into it).
PictureSamples samplesOf(const HeightPicture& picture);
