#pragma once
// The two pictures the program ships under Data/.
#include <string>

// Writes both into DIR by their names, making DIR if need be. Answers the
// exit status: 0, or 1 after a line on standard error naming the file it
// could not write.
int writeShippedPictures(const std::string& dir);
