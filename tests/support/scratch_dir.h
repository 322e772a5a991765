#pragma once
// Scratch space for a test: a fresh empty folder under the temporary folder,
// removed with everything in it when the test is done with it, pass or fail;
// and the whole-file reads and writes that every test uses on such files.
#include <string>
#include <vector>

// TMPDIR when it is set, else the system's folder for temporary files.
std::string temporaryFolder();

// A whole file's bytes, or "" when it cannot be read.
std::string readFile(const std::string& path);
// Writes a whole file, replacing it; answers whether every byte went out.
bool writeFile(const std::string& path, const std::string& bytes);
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
// The same whole-file read, as bytes.
std::vector<unsigned char> readBytes(const std::string& path);

class ScratchDir {
public:
    ScratchDir();   // fails the current test if no folder can be made
    ~ScratchDir();  // removes the folder and all it holds
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
