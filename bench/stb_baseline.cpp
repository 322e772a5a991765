// The one place stb_image's implementation is compiled: BMP only, as the
// decode benchmark's baseline.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>
