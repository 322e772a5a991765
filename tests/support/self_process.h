#pragma once
// What the window tests' main needs of the platform (gl_test_main.cpp): to
// know whether a window can be opened at all, and to run a test program
// again as a child of itself. One file for POSIX desktops with X11, one for
// Windows.
#include <string>
#include <vector>

// True when a window can be opened here. When not, `why` says what is
// missing, for instance "DISPLAY is not set". With X11 that is a display
// that answers; Windows always has a desktop.
bool windowSystemAnswers(std::string& why);

// The running program's own path; empty if it cannot be found.
std::string ownPath();

// Runs `self` with `arguments` and with the environment variable `marker`
// set, sharing this process's console, and waits for it. Answers whether it
// ended with status 0; says so on standard output if something else ended
// it. `name` names the run in that line.
bool runSelfAsChild(const std::string& self, const std::vector<std::string>& arguments,
                    const char* marker, const std::string& name);
