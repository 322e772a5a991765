#include "platform/image_file.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/whole_file.h"

namespace {

// Opens for reading in binary, as Windows handles always are (no CR LF or
// Ctrl-Z handling), letting others read the file meanwhile but not change it.
// Folders open too (FILE_FLAG_BACKUP_SEMANTICS), so that they can be told
// from a file that is not there. Opening never waits: a missing pipe or a
// busy file fails at once.
HANDLE openShared(const char* name) {
    return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
}

// A file on a disk that is not a folder: consoles, devices (NUL, COM1) and
// pipes answer another type.
bool isRegularFile(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// One ReadFile. No cap on the request is needed: readWholeFile never asks
// for more than bmpMaxFileBytes, far below 4 GiB.
static_assert(bmpMaxFileBytes <= MAXDWORD, "a whole file must fit one ReadFile");
std::int64_t readSome(void* file, unsigned char* into, std::size_t room) {
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(file), into, static_cast<DWORD>(room), &got, nullptr)) return -1;
    return got;
}

DibFileError readOpen(HANDLE file, unsigned char** bytes, std::size_t* size) {
    if (!isRegularFile(file)) return DibFileError::notRegularFile;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length) || length.QuadPart < 0) return DibFileError::cannotRead;
    return readWholeFile(static_cast<std::uint64_t>(length.QuadPart), readSome, file, bytes, size);
}

// The system's own words for an error, without the full stop and line end
// that end them.
std::string systemReason(DWORD error) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.' ||
                          text[length - 1] == ' '))
        --length;
    if (length == 0) return "system error " + std::to_string(error);
    return std::string(text, length);
}

}  // namespace

bool canOpenForReading(const char* name, std::string* why) {
    const HANDLE file = openShared(name);
    if (file == INVALID_HANDLE_VALUE) {
        if (why != nullptr) *why = systemReason(GetLastError());
        return false;
    }
    CloseHandle(file);
    return true;
}

DibFileError readDibFile(const char* name, unsigned char** bytes, std::size_t* size) {
    *bytes = nullptr;
    *size = 0;
    const HANDLE file = openShared(name);
    if (file == INVALID_HANDLE_VALUE) return DibFileError::cannotRead;
    const DibFileError error = readOpen(file, bytes, size);
    CloseHandle(file);  // held only while reading
    return error;
}
