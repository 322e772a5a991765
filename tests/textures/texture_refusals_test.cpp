// The loader's refusals as they reach the user through loadTextures: what
// standard error receives and which files were opened at all (watched with
// inotify). Every case runs in a process of its own.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "tests/support/missing_picture.h"
#include "tests/support/output_capture.h"
#include "tests/textures/image_textures_fixture.h"
#include "textures/image_textures.h"

namespace {

struct RefusalCase {
    const char* name;
    std::optional<std::vector<unsigned char>> white;  // nullopt: no such file
    std::vector<unsigned char> normal;
    std::optional<std::string> message;  // all that standard error receives; none: the not-found line
    bool normalOpened;
};

// 124 is the size of the fifth-version info header, which the loader does not take.
const std::vector<unsigned char> validColour = encodeBmp24(colourPicture);
const std::vector<unsigned char> validNormal = encodeBmp24(normalPicture);
const std::vector<unsigned char> v5Normal = encodeBmp24(normalPicture, 124);

const RefusalCase refusalCases[] = {
    {"ColourMissing", std::nullopt, {}, std::nullopt, false},
    {"ColourEmpty", std::vector<unsigned char>{}, validNormal,
     notOpenedLines(facts::colourPicture, "the file is empty"), false},
    {"NormalEmpty", validColour, {}, notOpenedLines(facts::normalMap, "the file is empty"), true},
    {"NormalV5Header", validColour, v5Normal,
     refusalLines("Unknown DIB file format.", facts::normalMap,
                  "an info header of 124 bytes (only the 40-byte and the 12-byte OS/2 headers are read)"),
     true},
};

void PrintTo(const RefusalCase& k, std::ostream* os) { *os << k.name; }

class TextureRefusals : public ImageTextures, public testing::WithParamInterface<RefusalCase> {};

// The names of the files in Data/ that anyone opened since the watch began.
std::set<std::string> openedSince(int watch) {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) names.insert(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

TEST_P(TextureRefusals, ReturnZeroWithTheLoaderMessageOnly) {
    const RefusalCase& k = GetParam();
    if (k.white) writeFile(facts::colourPicture, *k.white);
    writeFile(facts::normalMap, k.normal);

    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, "Data", IN_OPEN), 0);
    OutputCapture out = startCapture(1), err = startCapture(2);
    const int loaded = loadTextures();
    const std::string errText = stopCapture(err);
    const std::string outText = stopCapture(out);
    const std::set<std::string> opened = openedSince(watch);
    close(watch);

    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(errText, k.message ? *k.message
                                 : notFoundLine(facts::colourPicture,
                                                std::filesystem::canonical(scratch_.path()).string()));
    EXPECT_EQ(outText, "");
    EXPECT_EQ(opened.count(facts::normalMapName) == 1, k.normalOpened);
    // No texture name was generated.
    EXPECT_EQ(imageTextures[colourTexture], 0u);
    EXPECT_EQ(imageTextures[normalMapTexture], 0u);
}

INSTANTIATE_TEST_SUITE_P(Loader, TextureRefusals, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& c) {
                             return std::string(c.param.name);
                         });

}  // namespace
