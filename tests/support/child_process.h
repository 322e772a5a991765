#pragma once
// Runs a program as a child process with prepared standard input and collects
// what it writes and how it ends: the way to test code that ends the process.
#include <string>
#include <vector>

struct ChildResult {
    std::string out;      // everything written to standard output, as bytes
    std::string err;      // everything written to standard error
    int exitStatus = -1;  // the status passed to exit, or -1 if killed by a signal
    int signal = 0;       // the signal that ended it, if any
    bool timedOut = false;  // still running at the time limit, so killed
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

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const ChildOptions& options);

// `argv[0]` is the program's path. `input` is written to its standard input,
// which is then closed; `workDir`, if not empty, is its working directory.
// `extraEnv` holds "NAME=value" entries added to the environment, each
// replacing an inherited variable of the same name.
// Gives up and kills the child after `timeoutSeconds`.
ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const std::string& workDir = "",
                     const std::vector<std::string>& extraEnv = {},
                     int timeoutSeconds = 60);
