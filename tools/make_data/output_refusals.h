#pragma once
// Every refusal of an output path, worded once for each platform's
// output_file.cpp; a detail in parentheses follows some of them. Included
// by those files alone.
#include <string>

#include "tools/make_data/report.h"

namespace {

enum class Refusal { isInput, folder, characterDevice, blockDevice, fifo, socket, notAFile, linkToNowhere,
                     notWritable, cannotWrite };
const char* const refusalText[] = {
    "is the input",  // (the same file as IN)
    "is a folder, not a file: it is left as it is",
    "is a character device, not a regular file: it is left as it is",
    "is a block device, not a regular file: it is left as it is",
    "is a FIFO, not a regular file: it is left as it is",
    "is a socket, not a regular file: it is left as it is",
    "is not a regular file: it is left as it is",
    "is a link to nowhere: nothing is written through it",  // (to TARGET)
    "not writable",   // (the system's reason)
    "cannot write it",  // (the system's reason)
};
static_assert(sizeof refusalText / sizeof *refusalText == int(Refusal::cannotWrite) + 1, "one text a refusal");

bool refuse(const std::string& path, Refusal refusal, const std::string& detail = "") {
    std::string reason = refusalText[int(refusal)];
    if (!detail.empty()) reason += " (" + detail + ")";
    report(path, reason);
    return false;
}

}  // namespace
