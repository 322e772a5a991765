#include "tests/support/self_process.h"

#include <process.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

bool windowSystemAnswers(std::string&) { return true; }

std::string ownPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

bool runSelfAsChild(const std::string& self, const std::vector<std::string>& arguments,
                    const char* marker, const std::string& name) {
    std::fflush(nullptr);
    // The child inherits the environment as it is when it starts; the marker
    // is taken away again once it runs. The arguments are gtest's flags,
    // which hold no blanks, so _spawnv needs no quoting for them.
    _putenv_s(marker, "1");
    std::vector<const char*> argv;
    argv.push_back(self.c_str());
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const intptr_t status = _spawnv(_P_WAIT, self.c_str(), argv.data());
    _putenv_s(marker, "");
    if (status < 0 || status > 255)
        std::printf("[  CHILD   ] %s ended with status %lld\n", name.c_str(), static_cast<long long>(status));
    return status == 0;
}
