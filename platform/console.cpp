#include "platform/console.h"

#include <cstdio>
#include <cstring>

// C's streams, not the C++ ones: std::cout brings the locale machinery with
// it, most of the web page's code, for texts that need none. The bytes are
// the same: std::cout writes through C's stdout as well (it is synchronised
// with it), so the desktop's buffering and line ends stay as they were.

// Bytes go out exactly as stored: no conversion, nothing between two texts.
void writeMessage(const char* text) { std::fputs(text, stdout); }

void writeLine(const char* text) {
    writeMessage(text);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void writeErrorLine(const char* message) {
    std::fputs("Error: ", stderr);
    std::fputs(message, stderr);
    const std::size_t length = std::strlen(message);
    if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
}
