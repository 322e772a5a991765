// The main of every test program that opens a window. GLUT can be set up only
// once in a process, so when more than one case is selected, each runs in a
// child process of its own: running a test program by hand gives the same
// answer as ctest, which starts every case separately anyway.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/self_process.h"

namespace {

// Set in a child, which then runs its one case in place.
const char* const inChildVariable = "BUMPMAP_GL_TEST_CHILD";

// A filter with no wildcard, alternative or exclusion names one case at most.
bool namesOneCase(const std::string& filter) {
    return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

// The full names of the cases the filter selects, from the program's own
// --gtest_list_tests: "Suite." lines, then "  Name" lines (either may be
// followed by a comment after two spaces).
bool selectedCases(const std::string& self, const std::string& filter,
                   std::vector<std::string>& names) {
    const ChildResult listing = runChild({self, "--gtest_list_tests", "--gtest_filter=" + filter}, "");
    if (listing.exitStatus != 0) {
        std::fprintf(stderr, "cannot list the cases of %s: %s\n", self.c_str(), listing.err.c_str());
        return false;
    }
    std::istringstream lines(listing.out);
    std::string line, suite;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a Windows console's CR LF
        if (line.empty()) continue;
        const bool isCase = line.compare(0, 2, "  ") == 0;
        const std::string word = line.substr(isCase ? 2 : 0, line.find(' ', isCase ? 2 : 0) - (isCase ? 2 : 0));
        if (isCase)
            names.push_back(suite + word);
        else
            suite = word;
    }
    return true;
}

// Runs one case in a child that shares this process's console; answers
// whether it passed.
bool runCaseInChild(const std::string& self, const std::vector<std::string>& arguments,
                    const std::string& name) {
    std::vector<std::string> args = arguments;
    args.push_back("--gtest_filter=" + name);  // the last filter given wins
    return runSelfAsChild(self, args, inChildVariable, name);
}

// Without a display every case would fail at its first window, and GLUT ends
// the process there, so the run stops before any case with how to run them.
bool windowCanOpen(const char* self) {
    std::string why;
    if (windowSystemAnswers(why)) return true;
    std::fprintf(stderr,
                 "%s: the window tests need an X display, and %s.\n"
                 "Run them with tools/test.sh (it starts Xvfb when there is no display), or under an "
                 "X server that does not reset: tools/with_display.sh ctest --preset default\n",
                 self, why.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);  // before gtest takes its own
    testing::InitGoogleTest(&argc, argv);
    // Listing needs no window: the build lists every program's cases.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (std::getenv(inChildVariable) == nullptr && !windowCanOpen(argv[0])) return 1;
    const std::string filter = GTEST_FLAG_GET(filter);
    if (std::getenv(inChildVariable) != nullptr || namesOneCase(filter)) return RUN_ALL_TESTS();

    const std::string self = ownPath();
    std::vector<std::string> cases;
    if (!selectedCases(self, filter, cases)) return 1;
    std::vector<std::string> failed;
    for (const std::string& name : cases)
        if (!runCaseInChild(self, arguments, name)) failed.push_back(name);

    std::printf("[==========] %zu case%s, each in a process of its own: %zu passed, %zu failed\n",
                cases.size(), cases.size() == 1 ? "" : "s", cases.size() - failed.size(), failed.size());
    for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() ? 0 : 1;
}
