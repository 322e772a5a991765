#pragma once
// The forms in which the program writes to the console. Any layer may use
// them; only start-up decides to give up (app/fatal_exit.h).

// The text alone: no line end, no flush. Messages written one after another
// run together on one line.
void writeMessage(const char* text);

// The text, a line feed, then a flush, so the line is on the console at once.
void writeLine(const char* text);

// On standard error, as one line: "Error: " and the message, then a line feed
// unless the message ends with one. The message is written as it is, never
// used as a format (a file name may hold '%').
void writeErrorLine(const char* message);
