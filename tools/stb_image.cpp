// The one place stb_image's implementation is compiled, for the height maps
// that make_data reads: with plain-language failure reasons, and with every
// block it allocates filled first (see stb_image_fill.h).
#include <cstdlib>
#include <cstring>

#include "stb_image_fill.h"

namespace {

unsigned char fill = 0;

void* filledMalloc(std::size_t size) {
    void* block = std::malloc(size);
    if (block != nullptr) std::memset(block, fill, size);
    return block;
}

void* filledRealloc(void* block, std::size_t oldSize, std::size_t newSize) {
    void* grown = std::realloc(block, newSize);
    if (grown != nullptr && newSize > oldSize)
        std::memset(static_cast<unsigned char*>(grown) + oldSize, fill, newSize - oldSize);
    return grown;
}

}  // namespace

void setStbImageFill(unsigned char byte) { fill = byte; }

#define STBI_MALLOC(size) filledMalloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) filledRealloc(block, oldSize, newSize)
#define STBI_FREE(block) std::free(block)
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
