#pragma once
// The program's one way of giving up during start-up.

// Writes the messages (one to three, null ones skipped) in message form, waits
// for one non-blank character on standard input (which flushes standard output
// first, as the two streams are tied), then ends the process with status 1
// (see endFailedStartup in platform/system.h for the web page).
[[noreturn]] void fatalExit(const char* first, const char* second = nullptr,
                            const char* third = nullptr);
