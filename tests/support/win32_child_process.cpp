#include "tests/support/win32_child_process.h"

namespace {

// One argument as the C runtime of the child splits it again: quoted when it
// holds blanks or quotes, with the backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// The child's environment as CreateProcess takes it: one block of
// NUL-terminated strings, ended by an empty one.
std::string environmentBlock(const std::vector<std::string>& extraEnv) {
    std::string block;
    for (const std::string& entry : childEnvironment(extraEnv)) block += entry + '\0';
    return block + '\0';
}

void readAll(HANDLE from, std::string* to) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) to->append(buffer, got);
}

// One standard stream of the child: a pipe whose child end is inherited and
// whose parent end is not; no handle at all (closed); or a pipe whose reading
// end is gone before the child starts, so that every write to it fails.
bool prepare(ChildStream how, bool childReads, HANDLE* childEnd, HANDLE* parentEnd) {
    *childEnd = *parentEnd = nullptr;
    if (how == ChildStream::closed) return true;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return false;
    *childEnd = childReads ? read : write;
    *parentEnd = childReads ? write : read;
    SetHandleInformation(*parentEnd, HANDLE_FLAG_INHERIT, 0);
    if (how == ChildStream::readerGone) {
        CloseHandle(*parentEnd);
        *parentEnd = nullptr;
    }
    return true;
}

}  // namespace

Win32Child::Win32Child(const std::vector<std::string>& argv, const ChildOptions& options) {
    HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
    if (argv.empty() || options.user >= 0 || !prepare(options.in, true, &childIn, &input_) ||
        !prepare(options.out, false, &childOut, &output_) ||
        !prepare(options.err, false, &childErr, &errors_))
        return;
    std::string commandLine;
    for (const std::string& argument : argv) commandLine += (commandLine.empty() ? "" : " ") + quoted(argument);
    std::string environment = environmentBlock(options.extraEnv);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(argv[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                       environment.data(), options.workDir.empty() ? nullptr : options.workDir.c_str(), &startup,
                       &info)) {
        process_ = info.hProcess;
        processId_ = info.dwProcessId;
        CloseHandle(info.hThread);
    }
    // The child holds its own copies now; ours would keep the pipes open.
    for (HANDLE h : {childIn, childOut, childErr})
        if (h != nullptr) CloseHandle(h);
    if (output_ != nullptr) outReader_ = std::thread(readAll, output_, &out_);
    if (errors_ != nullptr) errReader_ = std::thread(readAll, errors_, &err_);
}

Win32Child::~Win32Child() {
    if (process_ != nullptr && stillRunningAfter(0)) TerminateProcess(process_, 255);
    closeInput();
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
    for (HANDLE h : {output_, errors_, process_})
        if (h != nullptr) CloseHandle(h);
}

void Win32Child::write(const std::string& input) {
    std::size_t done = 0;
    while (input_ != nullptr && done < input.size()) {
        DWORD wrote = 0;
        if (!WriteFile(input_, input.data() + done, DWORD(input.size() - done), &wrote, nullptr)) break;
        done += wrote;
    }
}

void Win32Child::closeInput() {
    if (input_ != nullptr) CloseHandle(input_);
    input_ = nullptr;
}

bool Win32Child::stillRunningAfter(DWORD milliseconds) {
    return process_ != nullptr && WaitForSingleObject(process_, milliseconds) == WAIT_TIMEOUT;
}

ChildResult Win32Child::finish(int timeoutSeconds) {
    ChildResult result;
    closeInput();
    if (process_ == nullptr) return result;
    if (stillRunningAfter(DWORD(timeoutSeconds) * 1000)) {
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, INFINITE);
        result.timedOut = true;
        result.signal = 9;  // ended from outside, as a kill would
    }
    // The readers end when the last writer, the child, has gone.
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    if (result.signal == 0) result.exitStatus = int(code);
    result.out = out_;
    result.err = err_;
    return result;
}

ChildResult runChild(const std::vector<std::string>& argv, const std::string& input,
                     const ChildOptions& options) {
    Win32Child child(argv, options);
    child.write(input);
    return child.finish(options.timeoutSeconds);
}

