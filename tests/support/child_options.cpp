#include "tests/support/child_process.h"

// The short form, the same on every platform: the options it names, the
// streams as pipes.
ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const std::string& workDir, const std::vector<std::string>& extraEnv,
                     int timeoutSeconds) {
    ChildOptions options;
    options.workDir = workDir;
    options.extraEnv = extraEnv;
    options.timeoutSeconds = timeoutSeconds;
    return runChild(argv, input, options);
}
