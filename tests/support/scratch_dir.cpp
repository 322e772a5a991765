#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <system_error>

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && *folder != '\0') return folder;
    // /tmp here; on Windows the user's folder for temporary files.
    std::error_code failed;
    const std::filesystem::path system = std::filesystem::temp_directory_path(failed);
    return failed ? "/tmp" : system.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return !out.fail();
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> readBytes(const std::string& path) {
    const std::string bytes = readFile(path);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

namespace {

void removeFolder(const std::string& path) {
    std::error_code ignored;  // a test may have made parts unwritable; take what can be taken
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

// The folders not yet removed. A process that ends through exit runs no
// destructor of a test's: GLUT ends it so when it finds no display, and so
// does the program's own fatal exit. Those folders go at exit instead.
std::set<std::string>& heldFolders() {
    static std::set<std::string> folders;
    return folders;
}

void removeHeldFolders() {
    for (const std::string& path : heldFolders()) removeFolder(path);
}

}  // namespace

ScratchDir::ScratchDir() {
    // A fresh name each try; making the folder fails if the name is taken, so
    // two tests never share one.
    std::random_device seed;
    std::mt19937 names(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::string candidate =
            temporaryFolder() + "/bumpmap-test-" + std::to_string(names() % 100000000u);
        std::error_code failed;
        if (std::filesystem::create_directory(candidate, failed) && !failed) path_ = candidate;
    }
    EXPECT_FALSE(path_.empty()) << "cannot make a folder under " << temporaryFolder();
    if (path_.empty()) return;
    heldFolders().insert(path_);
    // Registered after the set exists, so it runs before the set is destroyed.
    static const bool removedAtExit = std::atexit(removeHeldFolders) == 0;
    (void)removedAtExit;
}

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    heldFolders().erase(path_);
    removeFolder(path_);
}
