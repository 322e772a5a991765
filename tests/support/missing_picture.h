#pragma once
// The line a missing picture gets on standard error: the file, and the folder
// it was looked for in (the program's working directory).
#include <string>

inline std::string notFoundLine(const std::string& file, const std::string& folder,
                                const char* lineEnd = "\n") {
    return file + ": not found in " + folder +
           " (the pictures are read from Data/ in the folder the program is started in)" + lineEnd;
}
