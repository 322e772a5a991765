// A make_data built without libpng or libjpeg (the Windows cross-build) knows the
// options that read pictures, refuses each with a reason, and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(NoHeightMap, SaysTheBuildLacksIt) {
    const ScratchDir scratch;
    const std::string out = scratch / "out.bmp";
    const struct {
        std::vector<std::string> argv;
        const char* option;
    } cases[] = {
        {{MAKE_DATA_EXE, "--height-map", "--wrap", scratch / "in.png", out}, "--height-map"},
        {{MAKE_DATA_EXE, "--check", scratch / "in.png"}, "--check"},
    };
    for (const auto& c : cases) {
        const ChildResult r = runChild(c.argv, "");
        EXPECT_EQ(r.exitStatus, 2);
        // Windows' text-mode streams end the line with CR LF.
        std::string err = r.err;
        err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
        EXPECT_EQ(err, std::string("make_data: ") + c.option +
                           ": not in this build of make_data (built without libpng and libjpeg)\n");
    }
    EXPECT_TRUE(readFile(out).empty());
}

}  // namespace
