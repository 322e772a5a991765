#pragma once
// Sees what the code under test writes to the console, in two ways:
//  - a RecordingBuffer put under std::cout records the text and where each
//    flush came, so a flushed line can be told from one still buffered;
//  - an OutputCapture diverts a whole descriptor (1 or 2) to a scratch file,
//    so it catches everything that reaches it, from any stream or library.
#include <sstream>
#include <string>
#include <vector>

class RecordingBuffer : public std::stringbuf {
public:
    std::vector<std::size_t> flushedAt;  // output length at each flush

protected:
    int sync() override {
        flushedAt.push_back(str().size());
        return 0;
    }
};

// Puts `buffer` under std::cout until stopCapture.
void startCapture(RecordingBuffer& buffer);
void stopCapture();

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
