// Builds the normalization cube map in a window of its own with no memory for
// the face buffer, then leaves through exit(0): whatever the map wrote to
// standard output has to come out on the way.
#include <cstddef>
#include <cstdlib>

#include "tests/support/gl_window.h"
#include "textures/normalization_cube_map.h"

static void* noMemory(std::size_t) { return nullptr; }

int main() {
    openTestWindow();
    allocateFaceBuffer = noMemory;
    createNormalizationCubeMap();
    std::exit(0);
}
