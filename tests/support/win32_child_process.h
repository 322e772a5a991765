#pragma once
// A Windows program started as a child with pipes for its three standard
// streams, watched while it runs: its input can be written bit by bit, and
// its exit code is the one the program returned (GetExitCodeProcess), which
// no shell or emulator in between can change.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

class Win32Child {
public:
    // Starts argv[0] with the other entries as its arguments, as the options
    // say (see child_process.h; there is no other user to run as here, and the
    // time limit is finish's). started() tells whether it began.
    explicit Win32Child(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ~Win32Child();  // ends the child if it still runs
    Win32Child(const Win32Child&) = delete;
    Win32Child& operator=(const Win32Child&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD processId() const { return processId_; }
    void write(const std::string& input);
    void closeInput();
    // True while the child runs, waiting up to `milliseconds` for it to end.
    bool stillRunningAfter(DWORD milliseconds);
    // Waits for the end (killing the child after `timeoutSeconds`) and
    // answers what it wrote and its exit code.
    ChildResult finish(int timeoutSeconds);

private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE errors_ = nullptr;
    std::string out_, err_;
    std::thread outReader_, errReader_;
};
