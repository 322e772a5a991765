/*
 * Releases a decoded picture, pixel block first, while its pointer is still readable.
 */
#include "bmp/image_record.h"

#include <cstdlib>

void freeImageRecord(ImageRecord* image) {
    if (image == nullptr) return;
    std::free(image->pixels);
    std::free(image);
}
