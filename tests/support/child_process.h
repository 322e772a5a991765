#pragma once
// Runs a program as a child process with prepared standard input and collects
// what it writes and how it ends: the way to test code that ends the process.
// How a child is started differs per platform (posix_child_process.cpp,
// win32_child_process.cpp); what is the same everywhere is in
// child_process.cpp.
#include <string>
#include <vector>

struct ChildResult {
    std::string out;      // everything written to standard output, as bytes
    std::string err;      // everything written to standard error
    int exitStatus = -1;  // the status passed to exit, or -1 if killed by a signal
    int signal = 0;       // the signal that ended it, if any
    bool timedOut = false;  // still running at the time limit, so killed
    long peakKiB = 0;       // its peak resident memory; 0 where the platform does not tell (Windows)
};

// What each standard stream of the child is. A pipe to the test by default;
// closed (the descriptor is not open at all when the program starts); or a
// pipe whose reading end is already closed, so any write to it fails with
// EPIPE (or raises SIGPIPE).
enum class ChildStream { pipe, closed, readerGone };

struct ChildOptions {
    std::string workDir;                // the child's working directory, if not empty
    std::vector<std::string> extraEnv;  // "NAME=value", each replacing an inherited one
    int timeoutSeconds = 60;
    ChildStream in = ChildStream::pipe, out = ChildStream::pipe, err = ChildStream::pipe;
    int user = -1;  // a user (and group) id to run as; -1 keeps the test's own
};

// Starts `argv[0]` (a path, not looked up on the PATH) with the rest of
// `argv` as its arguments and the streams, folder, environment and user that
// `options` give. Writes `input` to its standard input, if that is a pipe,
// and closes it, so the child sees the end of its input; then collects both
// output streams until the child closes them and waits for it to end. A
// child still running `options.timeoutSeconds` after it started is killed
// (timedOut, and the signal that ended it). A child that cannot be started
// gives exitStatus -1 and no signal. On POSIX one that cannot enter its
// folder, or become the user, ends with status 127, or 126; Windows has no
// user to run as, and there such a child does not start.
ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const ChildOptions& options);

// The short form: the options it names, the streams as pipes.
ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const std::string& workDir = "",
                     const std::vector<std::string>& extraEnv = {},
                     int timeoutSeconds = 60);

// The child's environment: this process's own, with each "NAME=value" of
// `extraEnv` in place of an inherited entry of the same name (not beside it,
// where a lookup that takes the first match would miss it), in order.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extraEnv);
