#pragma once
// Pictures of drawn frames as files, read back by ImageMagick rather than by
// whatever wrote them, and their comparison with the shading model: for the
// stage pictures and for the stills the web page draws.
#include <string>
#include <vector>

#include "tests/support/shading_model.h"

// A decoded picture: RGB (or RGBA) bytes, top row first.
struct Picture {
    int width = 0, height = 0, channels = 3;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[static_cast<std::size_t>((y * width + x) * channels)];
    }
};

// ImageMagick's reading of any picture file, through its binary PPM output;
// with `bottomRowFirst`, flipped, as OpenGL holds a texture's rows. Fails the
// test (fatally) when the file cannot be read.
void decodePicture(const std::string& path, Picture& picture, bool bottomRowFirst = false);

// The committed normal map (facts::normalMap) as a texture for the model: bottom row first.
void committedNormalMap(shading::Texture& normals);

// Every pixel inside a face of a frame drawn at `angle`, against the model,
// within the tolerance the rendering test holds the frame to: none beyond
// it, the mean within meanTolerance, and more than `minimumPixels` compared.
// The light may be moved, and a colour map other than white given (see
// shading::compareWithModel).
void expectAgreesWithModel(const Picture& picture, double angle, shading::Output output,
                           int minimumPixels, const shading::Texture& normals,
                           lightmodel::Vec3 eyeLight = lightmodel::programLight,
                           const shading::Texture* colours = nullptr);
