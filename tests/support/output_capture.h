#pragma once
// Sees what the code under test writes to the console: an OutputCapture
// diverts a whole descriptor (1 or 2) to a scratch file, so it catches
// everything that reaches it, from any stream or library. What is still in a
// stream's buffer has not reached it, so a flushed line can be told from one
// still buffered.
#include <string>

struct OutputCapture {
    int fd = -1;     // the descriptor diverted
    int saved = -1;  // a copy of what it was
    std::string path;
};

// Pending text of both streams goes out first, so only what follows is caught.
OutputCapture startCapture(int fd);
// What has reached the descriptor so far; flushes nothing.
std::string capturedBytes(const OutputCapture& capture);
// Flushes the streams, puts the descriptor back, removes the scratch file and
// answers all that reached it.
std::string stopCapture(OutputCapture& capture);
