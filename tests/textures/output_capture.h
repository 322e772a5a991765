#pragma once
// Diverts one of the process's standard descriptors (1 or 2) to a temporary
// file, so a test can see exactly which bytes reached it and when.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

struct OutputCapture {
    int fd = -1;     // the descriptor diverted
    int saved = -1;  // a copy of what it was
    std::string path;
};

// Pending text of both streams goes out first, so only what follows is caught.
inline OutputCapture startCapture(int fd) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    OutputCapture capture;
    capture.fd = fd;
    char name[] = "/tmp/bumpmap-capture-XXXXXX";
    const int file = mkstemp(name);
    if (file < 0) return capture;
    capture.path = name;
    capture.saved = dup(fd);
    dup2(file, fd);
    close(file);
    return capture;
}

// What has reached the descriptor so far; flushes nothing.
inline std::string capturedBytes(const OutputCapture& capture) {
    std::ifstream in(capture.path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flushes the streams, puts the descriptor back and answers all that reached it.
inline std::string stopCapture(OutputCapture& capture) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    if (capture.saved >= 0) {
        dup2(capture.saved, capture.fd);
        close(capture.saved);
        capture.saved = -1;
    }
    std::string bytes = capturedBytes(capture);
    if (!capture.path.empty()) unlink(capture.path.c_str());
    return bytes;
}
