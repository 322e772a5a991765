#include "app/fatal_exit.h"

#include <initializer_list>

#include "platform/console.h"
#include "platform/system.h"

void fatalExit(const char* first, const char* second, const char* third) {
    for (const char* text : {first, second, third}) {
        if (text != nullptr) writeMessage(text);
    }
    // At a console: one non-blank character read, then exit; in a web page
    // the messages stay on the page and the module ends.
    endFailedStartup(1);
}
