#include "output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "report.h"

namespace {

bool cannotWrite(const std::string& path, const std::string& reason) {
    report(path, "cannot write it (" + reason + ")");
    return false;
}

}  // namespace

bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Beside the file, so the rename stays on one file system and is atomic;
    // the process id keeps two runs from sharing one.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return cannotWrite(path, std::strerror(errno));
    const bool allOut = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;  // a full disk often shows only here
    if (!allOut || !closed) {
        const int error = allOut ? errno : writeError;
        std::remove(temporary.c_str());
        return cannotWrite(path, std::strerror(error));
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        std::remove(temporary.c_str());
        return cannotWrite(path, renameError.message());
    }
    return true;
}
