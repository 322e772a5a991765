#pragma once
// The one file form the generator writes: 24-bit uncompressed BMP with the
// 40-byte info header, bottom row first, which every BMP reader takes.
#include <vector>

// The file of `rgb`: width * height pixels, R, G, B, bottom row first, rows
// tightly packed. The caller keeps the sides within what the loader reads.
std::vector<unsigned char> encodeBmp(int width, int height, const std::vector<unsigned char>& rgb);
