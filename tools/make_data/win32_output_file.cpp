// The Windows form: no links, devices or owners to mind; a folder or any other
// thing that is not a file is refused, and a read-only file is not replaced.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/make_data/output_file.h"
#include "tools/make_data/output_refusals.h"

bool prepareOutput(const std::string& path, const std::string& input, OutputPlace& place) {
    place = OutputPlace();
    place.path = path;
    place.target = path;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return true;
    if (!input.empty() && std::filesystem::equivalent(path, input, error)) {
        return refuse(path, Refusal::isInput, "the same file as " + input);
    }
    if (std::filesystem::is_directory(status)) return refuse(path, Refusal::folder);
    if (!std::filesystem::is_regular_file(status)) return refuse(path, Refusal::notAFile);
    if ((status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
        return refuse(path, Refusal::notWritable, std::strerror(EACCES));
    place.exists = true;
    return true;
}

bool writeOutputFile(const OutputPlace& place, const std::vector<unsigned char>& bytes) {
    // Beside the file, so the rename stays on one volume; the process id
    // keeps two runs from sharing one.
    const std::string temporary = place.target + ".tmp" + std::to_string(getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return refuse(place.path, Refusal::cannotWrite, std::strerror(errno));
    const bool allOut = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;  // a full disk often shows only here
    if (!allOut || !closed) {
        const int error = allOut ? errno : writeError;
        std::remove(temporary.c_str());
        return refuse(place.path, Refusal::cannotWrite, std::strerror(error));
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, place.target, renameError);
    if (renameError) {
        std::remove(temporary.c_str());
        return refuse(place.path, Refusal::cannotWrite, renameError.message());
    }
    return true;
}

bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    OutputPlace place;
    return prepareOutput(path, "", place) && writeOutputFile(place, bytes);
}
