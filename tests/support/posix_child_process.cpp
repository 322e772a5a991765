#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

// One standard stream: the child's end becomes its descriptor 0, 1 or 2, the
// test keeps `mine` (or -1 when it has nothing to read or write).
struct StreamEnds {
    int child = -1;
    int mine = -1;
};

void closeIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void closeAll(StreamEnds (&ends)[3]) {
    for (StreamEnds& e : ends) {
        closeIfOpen(e.child);
        closeIfOpen(e.mine);
    }
}

bool openStream(ChildStream how, bool childReads, StreamEnds& ends) {
    if (how == ChildStream::closed) return true;
    int fds[2];
    if (pipe(fds) != 0) return false;
    ends.child = childReads ? fds[0] : fds[1];
    ends.mine = childReads ? fds[1] : fds[0];
    if (how == ChildStream::readerGone) {
        // Only an output stream can lose its reader: close it before the
        // child exists, so its very first write finds nobody.
        closeIfOpen(ends.mine);
    }
    return true;
}

// The three streams as the options say; on failure none is left open.
bool openStreams(const ChildOptions& options, StreamEnds (&ends)[3]) {
    const ChildStream setups[3] = {options.in, options.out, options.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (!openStream(setups[fd], fd == 0, ends[fd])) {
            closeAll(ends);
            return false;
        }
    }
    return true;
}

// A null-terminated array of pointers into `strings`, for execve.
std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// In the forked child: its ends on 0, 1 and 2 (a closed stream not open at
// all), no other descriptor of the test's, then its folder and its user.
// Never returns.
[[noreturn]] void becomeChild(const std::vector<char*>& args, const std::vector<char*>& envp,
                              const StreamEnds (&ends)[3], const ChildOptions& options) {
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

// The usual start, without a fork: posix_spawn makes the child without
// copying the test's address space, whose page tables the kernel copies for a
// fork; a sanitized test's are large, and each start cost tens of
// milliseconds of the kernel's time. For a child that keeps the test's
// folder and user, whose ends lie above 2 (so that placing one cannot
// overwrite another). False, with no child, where it does not apply or
// fails: the fork below then starts the child as it always has, with its
// exit statuses for a start that fails.
bool spawnChild(const std::vector<char*>& args, const std::vector<char*>& envp, const StreamEnds (&ends)[3],
                const ChildOptions& options, pid_t& pid) {
    if (!options.workDir.empty() || options.user >= 0) return false;
    for (const StreamEnds& e : ends)
        if (e.child >= 0 && e.child < 3) return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ok = true;
    for (int fd = 0; fd < 3 && ok; ++fd)
        ok = (ends[fd].child >= 0 ? posix_spawn_file_actions_adddup2(&actions, ends[fd].child, fd)
                                  : posix_spawn_file_actions_addclose(&actions, fd)) == 0;
    ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    ok = ok && posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

// All of the input at once (it is small), then the end of it.
void writeInput(int& fd, const std::string& input) {
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    closeIfOpen(fd);
}

void appendAvailable(int fd, std::string& to, bool& open) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
        to.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        open = false;
}

// Both output streams, as they come, until the child closes them or the
// deadline passes.
void collectOutput(int& outFd, int& errFd, std::time_t deadline, ChildResult& result) {
    bool outOpen = outFd >= 0, errOpen = errFd >= 0;
    while ((outOpen || errOpen) && std::time(nullptr) < deadline) {
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        if (poll(fds, 2, 200) < 0 && errno != EINTR) break;
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) appendAvailable(outFd, result.out, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) appendAvailable(errFd, result.err, errOpen);
    }
    closeIfOpen(outFd);
    closeIfOpen(errFd);
}

// The child's end, killing it at the deadline: with no stream left to
// watch, the time limit still holds for the exit.
void waitForExit(pid_t pid, std::time_t deadline, ChildResult& result) {
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (std::time(nullptr) >= deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            break;
        }
        usleep(10000);
    }
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peakKiB = usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const ChildOptions& options) {
    ChildResult result;
    StreamEnds ends[3];
    if (argv.empty() || !openStreams(options, ends)) return result;
    // Made before the fork: the child may only call what is safe there.
    const std::vector<std::string> environment = childEnvironment(options.extraEnv);
    const std::vector<char*> args = pointersTo(argv), envp = pointersTo(environment);

    const std::time_t deadline = std::time(nullptr) + options.timeoutSeconds;
    pid_t pid = -1;
    if (!spawnChild(args, envp, ends, options, pid)) {
        pid = fork();
        if (pid == 0) becomeChild(args, envp, ends, options);
    }
    for (StreamEnds& e : ends) closeIfOpen(e.child);
    if (pid < 0) {
        closeAll(ends);
        return result;
    }
    signal(SIGPIPE, SIG_IGN);  // a child that ends early must not end the test
    writeInput(ends[0].mine, input);
    collectOutput(ends[1].mine, ends[2].mine, deadline, result);
    waitForExit(pid, deadline, result);
    return result;
}
