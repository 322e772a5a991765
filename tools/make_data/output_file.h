#pragma once
// Writing the generator's files so that a failure never leaves half a picture
// and nothing but a regular file the user may write is ever replaced.
#include <string>
#include <vector>

// Where a file will go, checked before any work is done for it.
struct OutputPlace {
    std::string path;     // as the user named it, for messages
    std::string target;   // what is replaced: the file itself, or the final target of a link to one
    bool exists = false;  // whether the target is there to be replaced
    unsigned mode = 0;    // its permission bits, which the new file keeps
    unsigned owner = 0, group = 0;
};

// Checks `path` as a place to write: refused (one line on standard error, and
// false) when it is `input` (the same file, by any name or link; `input` may
// be empty), a folder, a device, a FIFO or a socket, a link to nowhere, a
// file the user may not write, or a name in a folder the user may not write.
bool prepareOutput(const std::string& path, const std::string& input, OutputPlace& place);

// Writes `bytes` to a new file beside the target, renamed over it once every
// byte is out. On failure the new file is removed, the target is as it was,
// a line on standard error says why, and the answer is false. A signal that
// ends the process meanwhile leaves the target as it was, or (coming as
// the new file is put in place) whole and new, and removes the new file:
// SIGTERM, SIGINT and SIGHUP everywhere; on Linux the new file has no name
// until every byte is out, so that SIGKILL leaves nothing of it either.
// A file size limit (ulimit -f) fails the write like a full disk.
bool writeOutputFile(const OutputPlace& place, const std::vector<unsigned char>& bytes);

// Both steps, for a file that is made from nothing the user gave.
bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes);
