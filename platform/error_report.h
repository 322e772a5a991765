#pragma once
// How the program tells its user that a file could not be read: there are no
// message boxes here, so the text goes to standard error as one line.

// Writes "Error: " and the message to standard error, then a line feed unless
// the message already ends with one. The message is written as it is, never
// used as a format.
void reportError(const char* message);
