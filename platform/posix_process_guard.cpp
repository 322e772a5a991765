#include "platform/process_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

void guardStandardStreams() {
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
