// The one place stb_image_write's implementation is compiled, for the stage
// pictures' PNG files.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
