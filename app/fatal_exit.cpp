#include "app/fatal_exit.h"

#include <cstdlib>
#include <iostream>

#include "platform/console.h"

void fatalExit(const char* first, const char* second, const char* third) {
    for (const char* text : {first, second, third}) {
        if (text != nullptr) writeMessage(text);
    }
    // Reading flushes standard output first (cin is tied to cout), so the
    // messages are on the console before the wait; no prompt is written. The
    // extraction skips blanks and takes one other character; at end of input
    // it gives up at once.
    char answer = 0;
    std::cin >> answer;
    // exit, not _exit: the standard streams are flushed on the way out.
    std::exit(1);
}
