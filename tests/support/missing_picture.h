#pragma once
// What standard error receives about a picture the program cannot use.
#include <string>

// The line a missing picture gets: the file, and the folder it was looked for
// in (the program's working directory).

inline std::string notFoundLine(const std::string& file, const std::string& folder,
                                const char* lineEnd = "\n") {
    return file + ": not found in " + folder +
           " (the pictures are read from Data/ in the folder the program is started in)" + lineEnd;
}

// The BMP loader's two lines for a picture it refuses: the text of its
// message box, then the file and why.
inline std::string refusalLines(const std::string& box, const std::string& file, const std::string& why) {
    return "Error: " + box + "\n" + file + ": " + why + "\n";
}

// The same for a picture it could not open, whose box names the file.
inline std::string notOpenedLines(const std::string& file, const std::string& why) {
    return refusalLines("Failed to open DIB file " + file + ".", file, why);
}
