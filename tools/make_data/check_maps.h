#pragma once
// make_data --check: which way each normal map's green reads, and what in it
// is off (normal_maps/convention_check.h), for a script to act on.
#include <string>
#include <vector>

// Checks each map in turn (a PNG, JPEG, BMP or binary PPM file, read as
// --height-map reads its input), one line each: on standard output
// "MAP: " and the check's line, or on standard error the refusal,
// "make_data: MAP: REASON". Answers the exit status: 0 when every map reads
// as green up (or can't be told) with no texel off unit length and none with
// blue below 128; 1 when a map reads as green down or has such texels; 2 when
// a map could not be read or is grey (which wins over 1).
int checkNormalMaps(const std::vector<std::string>& maps);
