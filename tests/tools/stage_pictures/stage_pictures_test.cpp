// The stage pictures: the tool writes every one at its size, and what they
// show is what OpenGL holds and draws, checked against the independent
// models: the cube-map cross face by face against the cube-map model, the
// normal map against the committed file, and the drawn pictures against the
// shading model. The files are read back by ImageMagick, not by the library
// that wrote them. Each case runs the tool into a scratch folder of its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "app/window.h"
#include "scene/stage_frame.h"
#include "tests/support/child_process.h"
#include "tests/support/cube_map_model.h"
#include "tests/support/drawn_picture.h"
#include "tests/support/scratch_dir.h"
#include "tools/stage_pictures/stage_pictures.h"

namespace {

// ImageMagick's reading of a picture with its alpha channel, through PAM.
void decodeWithAlpha(const std::string& path, Picture& picture) {
    const ChildResult r = runChild({"/usr/bin/env", "convert", path, "-depth", "8", "pam:-"}, "");
    ASSERT_EQ(r.exitStatus, 0) << path << ": " << r.err;
    const std::size_t end = r.out.find("ENDHDR\n");
    ASSERT_NE(end, std::string::npos) << path;
    std::istringstream header(r.out.substr(0, end));
    std::string key, type;
    int depth = 0;
    for (std::string value; header >> key;) {
        if (key == "WIDTH") header >> picture.width;
        else if (key == "HEIGHT") header >> picture.height;
        else if (key == "DEPTH") header >> depth;
        else if (key == "TUPLTYPE") header >> type;
        else if (key != "P7") header >> value;
    }
    ASSERT_EQ(type, "RGB_ALPHA") << path;
    ASSERT_EQ(depth, 4) << path;
    picture.channels = 4;
    picture.rgb.assign(r.out.begin() + static_cast<std::ptrdiff_t>(end + 7), r.out.end());
    ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width * picture.height * 4)) << path;
}

// Runs the tool as the scripts do, from the repository (where it finds
// Data/), writing into `scratch`.
void writeStagePictures(const ScratchDir& scratch) {
    const ChildResult r = runChild({STAGE_PICTURES_EXE, scratch.path()}, "", BUMPMAP_SOURCE_DIR, {},
                                   240);
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
}

const int cubeCell = model::faceSize * crossTexelSize;

TEST(StagePictures, WritesEveryPictureAtItsSize) {
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(writeStagePictures(scratch));
    struct Case {
        std::string name;
        int width, height;
    };
    std::vector<Case> cases = {
        {"normal-map.png", 256, 256},
        {"cube-map.png", 4 * cubeCell, 3 * cubeCell},
        {"light-vectors.png", windowWidth, windowHeight},
        {"final.png", windowWidth, windowHeight},
    };
    for (int i = 0; i < turnFrames; ++i) cases.push_back({turnFrameName(i), turnWidth, turnHeight});
    for (const int size : iconSizes) cases.push_back({iconName(size), size, size});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(decodePicture(scratch / c.name, picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

// Every texel of every face, from both corners of the square it is drawn as:
// a face in the wrong cell, turned, mirrored or scaled wrongly fails.
TEST(StagePictures, CubeMapCrossHoldsEveryFaceOfTheModelInItsCell) {
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(writeStagePictures(scratch));
    Picture cross;
    ASSERT_NO_FATAL_FAILURE(decodePicture(scratch / "cube-map.png", cross));
    ASSERT_EQ(cross.width, 4 * cubeCell);
    for (int f = 0; f < model::faceCount; ++f)
        for (int corner : {0, crossTexelSize - 1}) {
            SCOPED_TRACE(std::string(model::faceNames[f]) + (corner == 0 ? ", top left" : ", bottom right"));
            std::vector<unsigned char> face(model::faceBytes);
            for (int r = 0; r < model::faceSize; ++r)
                for (int c = 0; c < model::faceSize; ++c) {
                    const unsigned char* p = cross.at(crossCells[f][0] * cubeCell + c * crossTexelSize + corner,
                                                      crossCells[f][1] * cubeCell + r * crossTexelSize + corner);
                    for (int k = 0; k < 3; ++k) face[static_cast<std::size_t>((r * model::faceSize + c) * 3 + k)] = p[k];
                }
            model::expectFaceMatches(f, face);
        }
}

TEST(StagePictures, NormalMapIsTheCommittedFileAsItIsSeen) {
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(writeStagePictures(scratch));
    Picture shown, committed;
    ASSERT_NO_FATAL_FAILURE(decodePicture(scratch / "normal-map.png", shown));
    ASSERT_NO_FATAL_FAILURE(decodePicture(std::string(BUMPMAP_SOURCE_DIR "/") + facts::normalMap, committed));
    ASSERT_EQ(shown.width, committed.width);
    ASSERT_EQ(shown.height, committed.height);
    std::size_t differing = 0, first = 0;
    for (std::size_t i = shown.rgb.size(); i-- > 0;)
        if (shown.rgb[i] != committed.rgb[i]) {
            ++differing;
            first = i;
        }
    // Not EXPECT_EQ on the bytes: a mismatch would print 200 KB.
    const std::size_t width = static_cast<std::size_t>(shown.width);
    EXPECT_EQ(differing, 0u) << "first at row " << first / 3 / width << ", column " << first / 3 % width;
}

// The drawn pictures pixel by pixel, inside the faces, within the tolerance
// the rendering test holds the frame to; the model reads the committed normal
// map, as texture rows (bottom row first).
TEST(StagePictures, DrawnPicturesAgreeWithTheShadingModel) {
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(writeStagePictures(scratch));
    shading::Texture normals;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(normals));

    struct Case {
        const char* name;
        double angle;
        int width, height;
        shading::Output output;
        int minimumPixels;  // inside faces: enough of each visible face to matter
    };
    const int quarterTurn = turnFrames / 4;
    const std::string quarter = turnFrameName(quarterTurn);
    const Case cases[] = {
        {"final.png", stageAngle, windowWidth, windowHeight, shading::Output::diffuse, 60000},
        {"light-vectors.png", stageAngle, windowWidth, windowHeight, shading::Output::light, 60000},
        {quarter.c_str(), 360.0 * quarterTurn / turnFrames, turnWidth, turnHeight, shading::Output::diffuse, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(decodePicture(scratch / c.name, picture));
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        expectAgreesWithModel(picture, c.angle, c.output, c.minimumPixels, normals);
    }
}

// The icons, as the tool draws them now and as the packages ship them: the
// lit cube inside the middle of the frame it was drawn in, against the
// shading model, every pixel clear of the cube transparent and every pixel
// inside a face opaque; so the whole cube is in the picture.
TEST(StagePictures, IconsShowTheLitCubeOnATransparentGround) {
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(writeStagePictures(scratch));
    shading::Texture normals;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(normals));
    for (const int size : iconSizes)
        for (const std::string& path : {scratch / iconName(size), std::string(BUMPMAP_SOURCE_DIR) +
                                                                      "/packaging/icons/bumpmap-" +
                                                                      std::to_string(size) + ".png"}) {
            SCOPED_TRACE(path);
            Picture icon;
            ASSERT_NO_FATAL_FAILURE(decodeWithAlpha(path, icon));
            ASSERT_EQ(icon.width, size);
            ASSERT_EQ(icon.height, size);
            const int frame = iconFrame(size), margin = (frame - size) / 2;
            // Frame pixel (px, py), bottom row 0, in the icon.
            auto inIcon = [&](int px, int py) { return icon.at(px - margin, frame - 1 - py - margin); };
            int wrongAlpha = 0;
            for (int py = 0; py < frame; ++py)
                for (int px = 0; px < frame; ++px) {
                    const shading::Region region = shading::regionOf(iconAngle, px, py, frame, frame);
                    const bool inCut = px >= margin && px < margin + size && py >= margin && py < margin + size;
                    if (!inCut) {
                        wrongAlpha += region != shading::Region::outside;  // the cut lost some cube
                    } else if (region != shading::Region::edge) {
                        wrongAlpha += inIcon(px, py)[3] != (region == shading::Region::inside ? 255 : 0);
                    }
                }
            EXPECT_EQ(wrongAlpha, 0);
            const shading::Agreement agreement = shading::compareWithModel(
                iconAngle, frame, frame, normals, shading::Output::diffuse, inIcon);
            EXPECT_GT(agreement.pixels, size * size / 4);
            EXPECT_EQ(agreement.beyond, 0);
            EXPECT_LE(agreement.meanError, shading::meanTolerance);
        }
}

}  // namespace
