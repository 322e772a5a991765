#pragma once
// One decoded picture, as the BMP loader hands it over.
#include <cstdint>

struct ImageRecord {
    int32_t width;          // pixels, always positive
    int32_t height;         // rows, always positive
    unsigned char* pixels;  // width * height * 3 bytes: R, G, B; bottom row first; rows tightly packed
};

// Both the record and its pixel block come from malloc: this frees the pixel
// block, then the record. A null record is left alone.
void freeImageRecord(ImageRecord* image);
