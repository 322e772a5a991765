// The system services that the two desktops (POSIX with X11, Windows) share.
#include "platform/system.h"

#include <cstdlib>
#include <iostream>

// The window's frame shows the title that glutCreateWindow was given.
void showWindowTitle(const char*) {}

void endFailedStartup(int status) {
    // Reading flushes standard output first (cin is tied to cout), so the
    // messages are on the console before the wait; no prompt is written. The
    // extraction skips blanks and takes one other character; at end of input
    // it gives up at once.
    char answer = 0;
    std::cin >> answer;
    // exit, not _exit: the standard streams are flushed on the way out.
    std::exit(status);
}
