#pragma once
// The contents of the normalization cube map: at every texel, the unit vector
// towards that texel's centre, encoded as a colour. Pure arithmetic, no GL.
#include <cstddef>

constexpr int cubeMapFaceCount = 6;                                        // in upload order below
constexpr int cubeMapFaceSize = 64;                                        // texels a side
constexpr std::size_t cubeMapFaceBytes = cubeMapFaceSize * cubeMapFaceSize * 3;  // 12,288

// Faces in upload order: +X, -X, +Y, -Y, +Z, -Z (0 to 5).
// Fills `buffer` (cubeMapFaceBytes long) with the R, G, B bytes of one face,
// row by row from the row of lowest t, each row from the column of lowest s.
void fillCubeMapFace(int face, unsigned char* buffer);
