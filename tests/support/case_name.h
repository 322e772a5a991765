#pragma once
// Test names made from a case's `what`: letters and digits kept, the rest
// turned into underscores, as gtest allows nothing else in a name.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
