#include "platform/console.h"

#include <cstdio>
#include <cstring>
#include <iostream>

// Bytes go out exactly as stored: no conversion, nothing between two texts.
void writeMessage(const char* text) {
    std::cout.write(text, static_cast<std::streamsize>(std::strlen(text)));
}

void writeLine(const char* text) {
    writeMessage(text);
    std::cout.put('\n');
    std::cout.flush();
}

void writeErrorLine(const char* message) {
    std::fputs("Error: ", stderr);
    std::fputs(message, stderr);
    const std::size_t length = std::strlen(message);
    if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
}
