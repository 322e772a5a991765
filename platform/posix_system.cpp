// The system services on Linux and other POSIX desktops with X11 (GLX).
#include "platform/system.h"

#include <GL/glx.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/console.h"

void prepareStandardStreams() {
    // A closed descriptor 0, 1 or 2 would be handed to the next file opened,
    // which is the X server's socket: console text would then go to the
    // server and the wait for a key would read from it. /dev/null takes the
    // number first (open always returns the lowest free descriptor).
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    // A write to a pipe whose reader has gone then fails with EPIPE, which
    // the console's writes already tolerate, instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// There are no message boxes here: one line on standard error instead.
void reportError(const char* message) { writeErrorLine(message); }

// stat follows links, so a link to nothing fails as a missing file does. A
// link loop (ELOOP) or a folder we may not search (EACCES) is something there.
bool fileIsMissing(const char* name) {
    struct stat info;
    return stat(name, &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string workingDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "";  // removed, or not ours to read
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// GLX needs no current context to answer.
GlProcedure windowSystemProcAddress(const char* name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}
