#include "platform/console.h"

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
