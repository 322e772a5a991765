#pragma once
// Writing the generator's files so that a failure never leaves half a picture.
#include <string>
#include <vector>

// Writes `bytes` to `path` through a temporary file beside it, renamed over
// `path` once every byte is out. On failure the temporary is removed, `path`
// is as it was, a line on standard error says why, and the answer is false.
bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes);
