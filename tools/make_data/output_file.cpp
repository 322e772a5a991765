// The POSIX form: links, devices, permissions and inodes as the system has them.
#include "tools/make_data/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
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

// The signals that end a run from outside: from kill, Ctrl-C, a closed
// terminal. While a temporary file has a name, each removes it before the
// process ends by that signal, as it would have ended.
const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
const int endingSignalCount = int(sizeof endingSignals / sizeof *endingSignals);

// The temporary file's name while it is in the folder, for the handler.
char namedTemporary[PATH_MAX];
volatile std::sig_atomic_t temporaryNamed = 0;

void removeTemporaryAndEnd(int signal) {
    if (temporaryNamed) unlink(namedTemporary);
    // Installed with SA_RESETHAND and SA_NODEFER: this ends the process.
    raise(signal);
}

// While one lives, the ending signals remove the temporary file, and a file
// size limit fails the write (EFBIG, reported like any other) instead of
// ending the process with the file left behind. Dispositions a parent
// chose to ignore (nohup) stay ignored.
struct SignalGuard {
    struct sigaction before[endingSignalCount];
    struct sigaction fileSizeBefore;
    SignalGuard() {
        struct sigaction remove{};
        remove.sa_handler = removeTemporaryAndEnd;
        // glibc spells SA_RESETHAND as an unsigned constant; sa_flags is an int.
        remove.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigemptyset(&remove.sa_mask);
        for (int i = 0; i < endingSignalCount; ++i) {
            sigaction(endingSignals[i], nullptr, &before[i]);
            if (before[i].sa_handler != SIG_IGN) sigaction(endingSignals[i], &remove, nullptr);
        }
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &fileSizeBefore);
    }
    ~SignalGuard() {
        for (int i = 0; i < endingSignalCount; ++i) sigaction(endingSignals[i], &before[i], nullptr);
        sigaction(SIGXFSZ, &fileSizeBefore, nullptr);
    }
};

// Holds the ending signals back while it lives: whatever it does is done
// whole before one ends the process.
struct SignalsHeld {
    sigset_t before;
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : endingSignals) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

void nameTemporary(const std::string& name) {
    std::snprintf(namedTemporary, sizeof namedTemporary, "%s", name.c_str());
    temporaryNamed = 1;
}

// A new file in `folder` with no name (O_TMPFILE, on Linux), open for
// writing: until it is complete and linked in, nothing of it is in the
// folder for any signal, SIGKILL among them, to leave behind. -1 where the
// file system has no such files.
int openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)folder;
    return -1;
#endif
}

// A new file beside the target, "TARGET.XXXXXX", open for writing, which
// the ending signals remove.
int openNamed(const OutputPlace& place, std::string& temporary) {
    temporary = place.target + ".XXXXXX";
    const SignalsHeld held;  // made and known to the handler at once
    const int fd = mkstemp(&temporary[0]);
    if (fd >= 0) nameTemporary(temporary);
    return fd;
}

// Gives the unnamed file `fd` a name beside the target that only this
// process makes ("TARGET.tmpPID-N"): false if the system will not (no
// /proc, say).
bool linkUnnamed(int fd, const OutputPlace& place, std::string& temporary) {
    const std::string opened = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = place.target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            nameTemporary(temporary);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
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
    const SignalGuard guard;
    // The new file gets the mode of the file it replaces, or what a new file
    // would get.
    mode_t mode = place.mode;
    if (!place.exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    for (bool tryUnnamed = true;; tryUnnamed = false) {
        std::string temporary;
        int fd = tryUnnamed ? openUnnamed(folderOf(place.target)) : -1;
        const bool unnamed = fd >= 0;
        if (!unnamed) fd = openNamed(place, temporary);
        if (fd < 0) return refuseWithError(place.path, Refusal::cannotWrite, errno);
        mode_t fileMode = mode;
        if (place.exists && geteuid() == 0 && fchown(fd, place.owner, place.group) != 0)
            fileMode &= ~mode_t(S_ISUID | S_ISGID);  // the file stays root's: no set-id bits for it
        const bool allOut = fchmod(fd, fileMode) == 0 && writeAll(fd, bytes);
        int error = errno;
        // Named and put in place with the ending signals held back: one that
        // comes meanwhile ends the process once the target is whole again.
        const SignalsHeld held;
        if (allOut && unnamed && !linkUnnamed(fd, place, temporary)) {
            close(fd);
            continue;  // the system gives it no name: the same bytes the named way
        }
        const bool closed = close(fd) == 0;  // a full disk often shows only here
        if (allOut && !closed) error = errno;
        const bool placed = allOut && closed && rename(temporary.c_str(), place.target.c_str()) == 0;
        if (allOut && closed && !placed) error = errno;
        if (!placed && !temporary.empty()) unlink(temporary.c_str());
        temporaryNamed = 0;
        if (!placed) return refuseWithError(place.path, Refusal::cannotWrite, error);
        return true;
    }
}

bool writeOutputFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    OutputPlace place;
    return prepareOutput(path, "", place) && writeOutputFile(place, bytes);
}
