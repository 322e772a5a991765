/*
 * Prints the problem and returns; acting on it is the caller's part.
 */
#include "tools/make_data/report.h"

#include <cstdio>

void report(const std::string& subject, const std::string& reason) {
    std::fprintf(stderr, "make_data: %s: %s\n", subject.c_str(), reason.c_str());
}
