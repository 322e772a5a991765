#pragma once
// Collects what is written to std::cout and where it was flushed, so a test
// can tell a line that was flushed from one that only sits in the buffer.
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
