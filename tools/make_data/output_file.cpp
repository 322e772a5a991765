// The POSIX form: links, devices, permissions and inodes as the system has them.
#include "tools/make_data/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tools/make_data/output_refusals.h"
#include "tools/make_data/report.h"

namespace {

bool refuseWithError(const std::string& path, Refusal refusal, int error) {
    return refuse(path, refusal, std::strerror(error));
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether this process, as it is (its effective user), may do `mode` to `path`.
int accessError(const std::string& path, int mode) {
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        done += std::size_t(wrote);
    }
    return true;
}

}  // namespace

bool prepareOutput(const std::string& path, const std::string& input, OutputPlace& place) {
    place = OutputPlace();
    place.path = path;
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) {
        if (errno != ENOENT) return refuseWithError(path, Refusal::cannotWrite, errno);
        place.target = path;
    } else {
        struct stat file;
        if (stat(path.c_str(), &file) != 0) {
            if (errno != ENOENT || !S_ISLNK(link.st_mode))
                return refuseWithError(path, Refusal::cannotWrite, errno);
            char to[PATH_MAX];
            const ssize_t length = readlink(path.c_str(), to, sizeof to - 1);
            return refuse(path, Refusal::linkToNowhere,
                          length > 0 ? "to " + std::string(to, std::size_t(length)) : "");
        }
        struct stat in;
        if (!input.empty() && stat(input.c_str(), &in) == 0 && in.st_dev == file.st_dev &&
            in.st_ino == file.st_ino)
            return refuse(path, Refusal::isInput, "the same file as " + input);
        if (S_ISDIR(file.st_mode)) return refuse(path, Refusal::folder);
        if (S_ISCHR(file.st_mode)) return refuse(path, Refusal::characterDevice);
        if (S_ISBLK(file.st_mode)) return refuse(path, Refusal::blockDevice);
        if (S_ISFIFO(file.st_mode)) return refuse(path, Refusal::fifo);
        if (S_ISSOCK(file.st_mode)) return refuse(path, Refusal::socket);
        if (!S_ISREG(file.st_mode)) return refuse(path, Refusal::notAFile);
        if (const int error = accessError(path, W_OK)) return refuseWithError(path, Refusal::notWritable, error);
        // A link's final target is replaced, beside itself, and the link kept.
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) return refuseWithError(path, Refusal::cannotWrite, errno);
        place.target = real;
        std::free(real);
        place.exists = true;
        place.mode = file.st_mode & 07777;
        place.owner = file.st_uid;
        place.group = file.st_gid;
    }
    // The new file is made in the target's folder, so that the rename stays on
    // one file system and is atomic.
    const std::string folder = folderOf(place.target);
    struct stat dir;
    if (stat(folder.c_str(), &dir) != 0) return refuseWithError(path, Refusal::cannotWrite, errno);
    if (!S_ISDIR(dir.st_mode)) return refuseWithError(path, Refusal::cannotWrite, ENOTDIR);
    if (const int error = accessError(folder, W_OK | X_OK)) return refuseWithError(path, Refusal::cannotWrite, error);
    return true;
}

bool writeOutputFile(const OutputPlace& place, const std::vector<unsigned char>& bytes) {
    std::string temporary = place.target + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) return refuseWithError(place.path, Refusal::cannotWrite, errno);
    // mkstemp makes the file for its owner alone: it gets the mode of the file
    // it replaces, or what a new file would get.
    mode_t mode = place.mode;
    if (!place.exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else if (geteuid() == 0 && fchown(fd, place.owner, place.group) != 0) {
        mode &= ~mode_t(S_ISUID | S_ISGID);  // the file stays root's: no set-id bits for it
    }
    const bool allOut = fchmod(fd, mode) == 0 && writeAll(fd, bytes);
    const int writeError = errno;
    const bool closed = close(fd) == 0;  // a full disk often shows only here
    if (!allOut || !closed || rename(temporary.c_str(), place.target.c_str()) != 0) {
        const int error = !allOut ? writeError : errno;
        unlink(temporary.c_str());
        return refuseWithError(place.path, Refusal::cannotWrite, error);
    }
    return true;
}

bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    OutputPlace place;
    return prepareOutput(path, "", place) && writeOutputFile(place, bytes);
}
