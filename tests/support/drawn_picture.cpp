#include "tests/support/drawn_picture.h"

#include <sstream>

#include "bumpmap_facts.h"
#include "tests/support/child_process.h"

void decodePicture(const std::string& path, Picture& picture, bool bottomRowFirst) {
    std::vector<std::string> argv = {"/usr/bin/env", "convert", path};
    if (bottomRowFirst) argv.push_back("-flip");
    argv.insert(argv.end(), {"-depth", "8", "ppm:-"});
    const ChildResult r = runChild(argv, "");
    ASSERT_EQ(r.exitStatus, 0) << path << ": " << r.err;
    std::istringstream header(r.out);
    std::string magic;
    int maximum = 0;
    header >> magic >> picture.width >> picture.height >> maximum;
    ASSERT_EQ(magic, "P6") << path;
    ASSERT_EQ(maximum, 255) << path;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;  // one blank
    const std::size_t bytes = static_cast<std::size_t>(picture.width * picture.height * 3);
    ASSERT_EQ(r.out.size(), start + bytes) << path;
    picture.channels = 3;
    picture.rgb.assign(r.out.begin() + static_cast<std::ptrdiff_t>(start), r.out.end());
}

void committedNormalMap(shading::Texture& normals) {
    Picture file;
    ASSERT_NO_FATAL_FAILURE(
        decodePicture(std::string(BUMPMAP_SOURCE_DIR "/") + facts::normalMap, file, true));
    normals = {file.width, file.height, file.rgb};
}

void expectAgreesWithModel(const Picture& picture, double angle, shading::Output output,
                           int minimumPixels, const shading::Texture& normals,
                           lightmodel::Vec3 eyeLight, const shading::Texture* colours) {
    const shading::Agreement agreement = shading::compareWithModel(
        angle, picture.width, picture.height, normals, output,
        [&](int px, int py) { return picture.at(px, picture.height - 1 - py); }, eyeLight, colours);
    EXPECT_GT(agreement.pixels, minimumPixels);
    EXPECT_EQ(agreement.beyond, 0);
    EXPECT_LE(agreement.meanError, shading::meanTolerance);
}
