#pragma once
// The cube map that turns any direction into its unit vector, as a colour.
#include <GL/gl.h>
#include <cstddef>

extern GLuint normalizationCubeMapTexture;

// Where the face buffer comes from; malloc unless a test makes it fail.
extern void* (*allocateFaceBuffer)(std::size_t size);

// Makes the texture, fills its six faces and sets clamping and linear
// filtering. Without memory for the face buffer it writes "Not enough
// memory." (unflushed), uploads no face and still sets the parameters.
void createNormalizationCubeMap();
