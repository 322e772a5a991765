// The console forms and the fatal exit, watched from outside the process.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"

namespace {

const std::string probe = FATAL_EXIT_PROBE;

struct InputCase {
    const char* name;
    std::string input;
};

TEST(FatalExit, WritesTheMessagesJoinedThenEndsWithStatusOneWhateverTheInput) {
    const InputCase cases[] = {
        {"blanks then a character", std::string(" \t\n\v\f\r  x rest of line\n")},
        {"a character at once", "y"},
        {"empty input", ""},
        {"only blanks, then the end", "   \n\n\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = runChild(
            {probe, "Required extensions not supported.", "You need a better video-card."}, c.input);
        EXPECT_EQ(r.out, "Required extensions not supported.You need a better video-card.");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitStatus, 1);
    }
}

TEST(FatalExit, KeepsBytesAsTheyAreAndTakesOneToThreeMessages) {
    EXPECT_EQ(runChild({probe, "Problem with texture loading"}, "").out, "Problem with texture loading");
    EXPECT_EQ(runChild({probe, "Not enough texture units.", "Must have at least three.",
                        "You need a better video-card."}, "").out,
              "Not enough texture units.Must have at least three.You need a better video-card.");
    // ISO 8859-1 bytes pass unchanged, and a '%' is text, not a format.
    EXPECT_EQ(runChild({probe, "st\xF8ttet 100%s"}, "").out, "st\xF8ttet 100%s");
}

// Waits for the child's standard output to hold `expected`, without closing
// its input: the messages must be visible while the program still waits.
std::string readWhileWaiting(int fd, std::size_t expected) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return got;
}

TEST(FatalExit, ShowsTheMessagesBeforeWaitingAndBlankLinesDoNotEndTheWait) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        execl(probe.c_str(), probe.c_str(), "Problem with texture loading", nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    const std::string message = "Problem with texture loading";
    EXPECT_EQ(readWhileWaiting(out[0], message.size()), message);

    // Blank lines are skipped: the program is still waiting afterwards.
    ASSERT_EQ(write(in[1], "\n  \n\t\n", 6), 6);
    usleep(300 * 1000);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended on blank input";

    // The first other character ends the wait.
    ASSERT_EQ(write(in[1], " q\n", 3), 3);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readWhileWaiting(out[0], 1), "") << "nothing is written after the messages";
    close(in[1]);
    close(out[0]);
}

}  // namespace
