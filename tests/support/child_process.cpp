/*
 * Fills a ChildOptions for the short form of runChild, leaving streams and user at their defaults,
 * and merges the inherited environment with the caller's entries.
 */
#include "tests/support/child_process.h"

extern char** environ;

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const std::string& workDir, const std::vector<std::string>& extraEnv,
                     int timeoutSeconds) {
    ChildOptions options;
    options.workDir = workDir;
    options.extraEnv = extraEnv;
    options.timeoutSeconds = timeoutSeconds;
    return runChild(argv, input, options);
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The '=' stays in the prefix, so an extra "HOMEDIR=x" leaves an inherited "HOME=/root"
        // alone; rfind at 0 matches only at the start.
        const std::string prefix = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnv) replaced = replaced || extra.rfind(prefix, 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnv.begin(), extraEnv.end());
    return environment;
}
