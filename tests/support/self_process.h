#pragma once
// What the window tests' main needs of the platform to run a test program
// again as a child of itself (gl_test_main.cpp): one file for POSIX, one for
// Windows.
#include <string>
#include <vector>

// The running program's own path; empty if it cannot be found.
std::string ownPath();

// Runs `self` with `arguments` and with the environment variable `marker`
// set, sharing this process's console, and waits for it. Answers whether it
// ended with status 0; says so on standard output if something else ended
// it. `name` names the run in that line.
bool runSelfAsChild(const std::string& self, const std::vector<std::string>& arguments,
                    const char* marker, const std::string& name);
