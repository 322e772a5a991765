// The start-up sequence as the user meets it: exact console bytes and exit
// status for each way it can end, from a child process (the real program, or
// the probe with one seam set to fail).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bumpmap_facts.h"
#include "tests/support/child_process.h"
#include "tests/support/missing_picture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/confirmation_line.h"

namespace {

const std::string confirmation = confirmationText + "\n";

struct Path {
    const char* name;
    bool realProgram;    // the program itself, or the probe in `mode`
    const char* mode;
    bool fromRepository;  // working directory: the repository (Data/ there) or an empty one
    const char* input;
    std::string out;
    bool unitsQueried;
};

TEST(StartupSequence, EndsWithTheFirstFailingStepsMessages) {
    const Path paths[] = {
        // Textures come first: no capability check runs, so no confirmation.
        {"textures missing", true, "", false, "  \n x", "Problem with texture loading", false},
        {"textures and an extension missing", false, "missing-extension", false, "",
         "Problem with texture loading", false},
        // The unit check never runs after the extension check has failed.
        {"extension and third unit missing", false, "missing-extension", true, "  \n x",
         "Required extensions not supported.You need a better video-card.", false},
        {"two texture units", false, "two-units", true, "",
         confirmation + "Not enough texture units.Must have at least three.You need a better "
                        "video-card.",
         true},
    };
    const ScratchDir emptyDir;
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        std::vector<std::string> argv = {p.realProgram ? BUMPMAP_EXE : STARTUP_PROBE_EXE};
        if (!p.realProgram) argv.push_back(p.mode);
        const ChildResult r =
            runChild(argv, p.input, p.fromRepository ? BUMPMAP_SOURCE_DIR : emptyDir.path());
        EXPECT_EQ(r.out, p.out) << "status " << r.exitStatus << "; stderr: " << r.err;
        EXPECT_EQ(r.exitStatus, 1) << "signal " << r.signal << "; stderr: " << r.err;
        EXPECT_EQ(r.err.find("texture units queried") != std::string::npos, p.unitsQueried);
        // A missing file gets no loader message, only the line that says
        // where it was looked for.
        EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
        const std::string notFound =
            notFoundLine(facts::colourPicture, std::filesystem::canonical(emptyDir.path()).string());
        EXPECT_EQ(r.err.find(notFound) != std::string::npos, !p.fromRepository) << r.err;
    }
}

TEST(StartupSequence, GoesOnWithoutMemoryForTheCubeMap) {
    // The message is not a fatal one: the main loop runs and draws, and the
    // message reaches the console with the rest of the output at exit.
    const ChildResult r = runChild({STARTUP_PROBE_EXE, "no-memory"}, "", BUMPMAP_SOURCE_DIR);
    EXPECT_EQ(r.out, confirmation + "Not enough memory.");
    EXPECT_EQ(r.exitStatus, 0) << "signal " << r.signal << "; stderr: " << r.err;
    EXPECT_NE(r.err.find("frames drawn"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("frames drawn, angle 0\n"), std::string::npos) << "no frame was drawn";
}

}  // namespace
