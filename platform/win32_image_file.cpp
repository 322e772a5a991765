#include "platform/image_file.h"

#include <windows.h>

#include <cstdlib>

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

DibFileError readOpen(HANDLE file, unsigned char** bytes, std::size_t* size) {
    if (!isRegularFile(file)) return DibFileError::notRegularFile;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file, &length) || length.QuadPart < 0) return DibFileError::cannotRead;
    // Checked before reading: no picture within the decoder's limits is larger.
    if (static_cast<unsigned long long>(length.QuadPart) > bmpMaxFileBytes)
        return DibFileError::fileTooLarge;
    const std::size_t wanted = static_cast<std::size_t>(length.QuadPart);
    if (wanted == 0) return DibFileError::emptyFile;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(wanted));
    if (buffer == nullptr) return DibFileError::outOfMemory;
    std::size_t done = 0;
    while (done < wanted) {
        // No cap needed: the file is within bmpMaxFileBytes, far below 4 GiB.
        const DWORD request = static_cast<DWORD>(wanted - done);
        DWORD got = 0;
        if (!ReadFile(file, buffer + done, request, &got, nullptr)) {
            std::free(buffer);
            return DibFileError::cannotRead;
        }
        if (got == 0) break;  // the file shrank while we read it: decode what is there
        done += got;
    }
    if (done == 0) {
        std::free(buffer);
        return DibFileError::emptyFile;
    }
    *bytes = buffer;
    *size = done;
    return DibFileError::none;
}

}  // namespace

bool canOpenForReading(const char* name) {
    const HANDLE file = openShared(name);
    if (file == INVALID_HANDLE_VALUE) return false;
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
