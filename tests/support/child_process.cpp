#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

static void appendAvailable(int fd, std::string& to, bool& open) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
        to.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        open = false;
}

namespace {

// One standard stream: the child's end becomes descriptor `target`, the test
// keeps `mine` (or -1 when it has nothing to read or write).
struct StreamEnds {
    int child = -1;
    int mine = -1;
};

bool prepare(ChildStream how, bool childReads, StreamEnds& ends) {
    if (how == ChildStream::closed) return true;
    int fds[2];
    if (pipe(fds) != 0) return false;
    ends.child = childReads ? fds[0] : fds[1];
    ends.mine = childReads ? fds[1] : fds[0];
    if (how == ChildStream::readerGone) {
        // Only an output stream can lose its reader: close it before the
        // child exists, so its very first write finds nobody.
        close(ends.mine);
        ends.mine = -1;
    }
    return true;
}

void closeIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const ChildOptions& options) {
    ChildResult result;
    StreamEnds ends[3];
    const ChildStream setups[3] = {options.in, options.out, options.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (!prepare(setups[fd], fd == 0, ends[fd])) {
            for (StreamEnds& e : ends) {
                closeIfOpen(e.child);
                closeIfOpen(e.mine);
            }
            return result;
        }
    }

    // An extra entry replaces an inherited one of the same name: getenv finds
    // the first, so a duplicate added after it would go unseen.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string prefix = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : options.extraEnv) replaced = replaced || extra.rfind(prefix, 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), options.extraEnv.begin(), options.extraEnv.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Move the child's ends out of the way first, so that putting one on
        // 0, 1 or 2 cannot overwrite another still to be placed.
        int moved[3];
        for (int fd = 0; fd < 3; ++fd) moved[fd] = ends[fd].child >= 0 ? fcntl(ends[fd].child, F_DUPFD, 10) : -1;
        for (int fd = 0; fd < 3; ++fd) {
            if (moved[fd] >= 0)
                dup2(moved[fd], fd);
            else
                close(fd);
        }
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(127);
        if (options.user >= 0 && (setgid(gid_t(options.user)) != 0 || setuid(uid_t(options.user)) != 0))
            _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    for (StreamEnds& e : ends) closeIfOpen(e.child);
    if (pid < 0) {
        for (StreamEnds& e : ends) closeIfOpen(e.mine);
        return result;
    }

    // Write all input first (it is small), then close, so the child sees its end.
    signal(SIGPIPE, SIG_IGN);
    if (ends[0].mine >= 0) {
        std::size_t written = 0;
        while (written < input.size()) {
            ssize_t n = write(ends[0].mine, input.data() + written, input.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        closeIfOpen(ends[0].mine);
    }

    bool outOpen = ends[1].mine >= 0, errOpen = ends[2].mine >= 0;
    const std::time_t deadline = std::time(nullptr) + options.timeoutSeconds;
    while ((outOpen || errOpen) && std::time(nullptr) < deadline) {
        pollfd fds[2] = {{ends[1].mine, POLLIN, 0}, {ends[2].mine, POLLIN, 0}};
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) appendAvailable(ends[1].mine, result.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) appendAvailable(ends[2].mine, result.err, errOpen);
    }
    closeIfOpen(ends[1].mine);
    closeIfOpen(ends[2].mine);

    // With no stream left to watch, the time limit still holds for the exit.
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (std::time(nullptr) >= deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        usleep(10000);
    }
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}
