#pragma once
// The line a successful start-up writes, as its ISO 8859-1 bytes (each "ø" is
// the one byte 0xF8), without its line end: "\n", or "\r\n" from a Windows
// console program. Written once, in cmake/facts.cmake.
#include <string>

#include "bumpmap_facts.h"

const std::string confirmationText = facts::confirmationLine;
