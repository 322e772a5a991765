// The one place stb's implementations are compiled (CMakeLists.txt here
// builds this file where stb is found): stb_image_write, for the PNG files of the
// stage pictures and of the tests' height maps, and stb_image, BMP only and
// from memory, as the decode benchmark's baseline. Neither reaches the
// program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>
