#pragma once
// The two forms in which the program writes to the console, and its one way
// of giving up during start-up.

// The text alone: no line end, no flush. Messages written one after another
// run together on one line.
void writeMessage(const char* text);

// The text, a line feed, then a flush, so the line is on the console at once.
void writeLine(const char* text);

// Writes the messages (one to three, null ones skipped) in message form, waits
// for one non-blank character on standard input (which flushes standard output
// first, as the two streams are tied), then ends the process with status 1.
[[noreturn]] void fatalExit(const char* first, const char* second = nullptr,
                            const char* third = nullptr);
