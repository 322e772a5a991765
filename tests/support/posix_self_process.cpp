/*
 * Checks for an X display, finds the running executable through /proc, and runs it again as a
 * child whose exit status becomes the answer.
 */
#include "tests/support/self_process.h"

#include <X11/Xlib.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

bool windowSystemAnswers(std::string& why) {
    // What glutInit would do first; it ends the process when this fails.
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        XCloseDisplay(display);
        return true;
    }
    const char* name = std::getenv("DISPLAY");
    why = name == nullptr || *name == '\0' ? "DISPLAY is not set"
                                          : std::string("the display \"") + name + "\" does not answer";
    return false;
}

std::string ownPath() {
    char path[PATH_MAX];
    // readlink writes no terminator, so the returned length bounds the string below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

bool runSelfAsChild(const std::string& self, const std::vector<std::string>& arguments,
                    const char* marker, const std::string& name) {
    // Pending text goes out first, so it precedes the child's on the shared console.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so the parent's own environment never gets the marker.
        setenv(marker, "1", 1);
        std::vector<std::string> args = arguments;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self.c_str()));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers copied from the parent, and
        // 127 makes the parent answer false.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    if (WIFSIGNALED(status)) std::printf("[  CHILD   ] %s ended by signal %d\n", name.c_str(), WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
