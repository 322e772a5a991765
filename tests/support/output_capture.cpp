/*
 * Diverts a descriptor to a temporary file with dup2 and later puts it back, the OutputCapture
 * carrying the saved copy and the path from start to stop.
 */
#include "tests/support/output_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "tests/support/scratch_dir.h"

static void flushAll() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

OutputCapture startCapture(int fd) {
    flushAll();
    OutputCapture capture;
    capture.fd = fd;
    std::string name = temporaryFolder() + "/bumpmap-capture-XXXXXX";
    const int file = mkstemp(name.data());
    // With no file, saved stays -1 and path empty, so stopCapture neither restores nor unlinks.
    if (file < 0) return capture;
    capture.path = name;
    capture.saved = dup(fd);
    dup2(file, fd);
    close(file);
    return capture;
}

std::string capturedBytes(const OutputCapture& capture) { return readFile(capture.path); }

std::string stopCapture(OutputCapture& capture) {
    // Buffered text must go out before dup2, or it would reach the restored descriptor instead of
    // the file.
    flushAll();
    if (capture.saved >= 0) {
        dup2(capture.saved, capture.fd);
        close(capture.saved);
        capture.saved = -1;
    }
    std::string bytes = capturedBytes(capture);
    if (!capture.path.empty()) unlink(capture.path.c_str());
    capture.path.clear();
    return bytes;
}
