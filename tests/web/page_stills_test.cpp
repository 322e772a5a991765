// The stills that the web page drew through its test entry, captured exactly
// (the canvas read back as it was drawn) by page_test.mjs into the folder
// named by BUMPMAP_PAGE_STILLS: each against the shading model, within the
// tolerance that the desktop's frames are held to. The browser's WebGL is
// software (SwiftShader) under the page's own shader for the texture units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/drawn_picture.h"
#include "tools/stage_pictures.h"

namespace {

TEST(PageStills, AgreeWithTheShadingModel) {
    const char* folder = std::getenv("BUMPMAP_PAGE_STILLS");
    ASSERT_NE(folder, nullptr) << "BUMPMAP_PAGE_STILLS names the folder of the captured stills";
    shading::Texture normals;
    ASSERT_NO_FATAL_FAILURE(committedNormalMap(normals));
    struct Case {
        const char* name;
        shading::Output output;
    };
    for (const Case& c : {Case{"final.ppm", shading::Output::diffuse},
                          Case{"light.ppm", shading::Output::light}}) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(decodePicture(std::string(folder) + "/" + c.name, picture));
        ASSERT_EQ(picture.width, 800);
        ASSERT_EQ(picture.height, 600);
        expectAgreesWithModel(picture, stageAngle, c.output, 60000, normals);
    }
}

}  // namespace
