/*
 * Loads pictures as 8-bit RGB and checks drawn ones against the shading model. The two loaders
 * fill an out-parameter and return void, as gtest's ASSERT macros require, so after a failed one
 * the caller must not rely on the result.
 */
#include "tests/support/drawn_picture.h"

#include <sstream>

#include "bmp/bmp_decoder.h"
#include "bumpmap_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

void decodePicture(const std::string& path, Picture& picture, bool bottomRowFirst) {
    // runChild does not search the PATH, so env finds convert.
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
    // Exactly one byte is skipped, since pixel data may itself begin with a whitespace value. For
    // a 2 by 2 picture, "P6\n2 2\n255\n" leaves tellg at 10, so pixels start at 11 and the output
    // must be 23 bytes long.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;  // one blank
    const std::size_t bytes = static_cast<std::size_t>(picture.width * picture.height * 3);
    ASSERT_EQ(r.out.size(), start + bytes) << path;
    picture.channels = 3;
    picture.rgb.assign(r.out.begin() + static_cast<std::ptrdiff_t>(start), r.out.end());
}

// Through the program's own decoder, bottom row first as the texture holds
// it: it reads the committed map on every platform, Windows under Wine
// included, where there is no ImageMagick to run.
void committedNormalMap(shading::Texture& normals) {
    const std::string path = std::string(BUMPMAP_SOURCE_DIR "/") + facts::normalMap;
    const std::string bytes = readFile(path);
    ImageRecord* image = nullptr;
    ASSERT_EQ(decodeDibImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &image),
              BmpError::none)
        << path;
    const std::size_t size = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 3;
    // The vector takes its own copy of the pixels, so the record can be freed next.
    normals = {image->width, image->height, std::vector<unsigned char>(image->pixels, image->pixels + size)};
    freeImageRecord(image);
}

void expectAgreesWithModel(const Picture& picture, double angle, shading::Output output,
                           int minimumPixels, const shading::Texture& normals,
                           lightmodel::Vec3 eyeLight, const shading::Texture* colours,
                           shading::QuadSplit split) {
    // The model counts rows from the bottom, so in a picture 600 high its row 0 reads picture row
    // 599.
    const shading::Agreement agreement = shading::compareWithModel(
        angle, picture.width, picture.height, normals, output,
        [&](int px, int py) { return picture.at(px, picture.height - 1 - py); }, eyeLight, colours,
        split);
    // Without a minimum count, a comparison that covered hardly any pixels could pass the two
    // checks below.
    EXPECT_GT(agreement.pixels, minimumPixels);
    EXPECT_EQ(agreement.beyond, 0);
    EXPECT_LE(agreement.meanError, shading::meanTolerance);
}
