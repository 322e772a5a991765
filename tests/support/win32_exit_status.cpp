// Runs one test program and reports the exit code it returned, read with
// GetExitCodeProcess inside Windows. ctest judges a test by that line, not by
// the status it sees: under load, Wine may kill a process whose Unix side is
// still tearing down just after it exited, and a status of 0 then reaches
// ctest as 137.
//
//   win32_exit_status PROGRAM [ARGUMENT...]
#include <process.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: win32_exit_status PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::fflush(nullptr);
    // The child shares this console. Test programs and their flags hold no
    // blanks, so _spawnv needs no quoting for them.
    const intptr_t code = _spawnv(_P_WAIT, argv[1], argv + 1);
    std::printf("\n[ exit code %lld ]\n", static_cast<long long>(code));
    std::fflush(stdout);
    return code == 0 ? 0 : 1;
}
