/*
 * Redirects std::cout into a recording buffer and restores the saved one, flushing earlier output
 * first.
 */
#include "tests/caps/capture_stdout.h"

#include <iostream>

static std::streambuf* savedBuffer = nullptr;

void startCapture(RecordingBuffer& buffer) {
    std::cout.flush();
    savedBuffer = std::cout.rdbuf(&buffer);
}

void stopCapture() {
    if (savedBuffer != nullptr) std::cout.rdbuf(savedBuffer);
    savedBuffer = nullptr;
}
