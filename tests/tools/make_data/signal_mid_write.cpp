// Preloaded into make_data (LD_PRELOAD) so that a signal ends it at a point
// the test chooses: in its first write to a regular file, once half the
// bytes are out, the process sends itself the signal. It can also refuse
// unnamed files, as file systems without O_TMPFILE do, so that the named
// temporary file's way is tried too.
//   SIGNAL_MID_WRITE  the signal's number
//   NO_UNNAMED_FILES  when set, open with O_TMPFILE fails with EOPNOTSUPP
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

template <typename Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

int openUnlessUnnamed(const char* caller, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("NO_UNNAMED_FILES") != nullptr) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Open = int (*)(const char*, int, ...);
    return next<Open>(caller)(path, flags, mode);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write realWrite = next<Write>("write");
    static bool signalled = false;
    struct stat info;
    const char* signal = std::getenv("SIGNAL_MID_WRITE");
    if (signalled || signal == nullptr || count < 2 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return realWrite(fd, bytes, count);
    signalled = true;
    const ssize_t half = realWrite(fd, bytes, count / 2);
    kill(getpid(), std::atoi(signal));
    return half;
}

extern "C" int open(const char* path, int flags, ...) {
    va_list more;
    va_start(more, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(more, int)) : 0;
    va_end(more);
    return openUnlessUnnamed("open", path, flags, mode);
}

// The same call under its other name (64-bit offsets are the only ones here).
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
