#pragma once
// The normal map of a height map picture: its grey, or the luminance of its
// colour, as heights, then normalMapPixels.
#include <cstdint>
#include <vector>

#include "normal_maps/height_map_settings.h"
#include "normal_maps/picture_samples.h"

// R, G, B per pixel, bottom row first, of the picture's normal map under
// `settings` (normalMapPixels; the picture is at least 1 x 1). Black is 0,
// white `settings.depth` pixels high (the other way round with invert); a
// colour pixel stands at its luma, 0.299 R + 0.587 G + 0.114 B (ITU-R BT.601),
// and a colour pixel whose three values are equal exactly at that value, as a
// grey one does. With `steepestSlope`, the figure for reliefReport.
std::vector<unsigned char> pictureNormalMap(const PictureSamples& picture, const HeightMapSettings& settings,
                                            double* steepestSlope = nullptr);

// The same at 16 bits a channel (normalMapPixels16).
std::vector<uint16_t> pictureNormalMap16(const PictureSamples& picture, const HeightMapSettings& settings,
                                         double* steepestSlope = nullptr);
