#pragma once
// The line a successful start-up writes, as its ISO 8859-1 bytes (each "ø" is
// the one byte 0xF8), without its line end: "\n", or "\r\n" from a Windows
// console program.
#include <string>

const std::string confirmationText = "Testing: Alle n\xF8" "dvendige extensions st\xF8" "ttet";
