#pragma once
// How the program tells its user that a file could not be read. On Windows a
// message box captioned "Error" with one OK button shows the message as it is
// (win32_error_report.cpp). Elsewhere there are no message boxes, so the text
// goes to standard error as one line (posix_error_report.cpp): "Error: " and
// the message, then a line feed unless the message already ends with one.
// Either way the message is shown as it is, never used as a format.
void reportError(const char* message);
