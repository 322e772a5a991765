#pragma once
// How the generator reports a problem: one line on standard error,
// "make_data: SUBJECT: REASON", the subject being a file or an option as the
// user gave it.
#include <string>

void report(const std::string& subject, const std::string& reason);
