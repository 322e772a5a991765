// A make_data built without libpng or libjpeg (the Windows cross-build) knows the
// height-map option, refuses it with a reason, and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(NoHeightMap, SaysTheBuildLacksIt) {
    const ScratchDir scratch;
    const std::string out = scratch / "out.bmp";
    const ChildResult r = runChild({MAKE_DATA_EXE, "--height-map", "--wrap", scratch / "in.png", out}, "");
    EXPECT_EQ(r.exitStatus, 2);
    // Windows' text-mode streams end the line with CR LF.
    std::string err = r.err;
    err.erase(std::remove(err.begin(), err.end(), '\r'), err.end());
    EXPECT_EQ(err,
              "make_data: --height-map: not in this build of make_data (built without libpng and libjpeg)\n");
    EXPECT_TRUE(readFile(out).empty());
}

}  // namespace
