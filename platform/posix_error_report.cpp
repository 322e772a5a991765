#include "platform/error_report.h"

#include <cstdio>
#include <cstring>

void reportError(const char* message) {
    std::fputs("Error: ", stderr);
    std::fputs(message, stderr);  // never a format: a file name may hold '%'
    const std::size_t length = std::strlen(message);
    if (length == 0 || message[length - 1] != '\n') std::fputc('\n', stderr);
}
