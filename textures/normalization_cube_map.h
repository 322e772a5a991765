#pragma once
// The cube map that turns any direction into its unit vector, as a colour.
#include <GL/gl.h>
#include <cstddef>

extern GLuint normalizationCubeMapTexture;

// Where the face buffer comes from; malloc unless a test makes it fail.
extern void* (*allocateFaceBuffer)(std::size_t size);

// Uploads the six faces into the cube map bound on the active unit. False,
// with "Not enough memory." written and nothing uploaded, when the face buffer
// cannot be had.
bool fillNormalizationCubeMap();

// Makes the texture, fills it and sets clamping and linear filtering.
void createNormalizationCubeMap();
