// The system services on Windows (WGL).
#include "platform/system.h"

#include <windows.h>

#include <cstdint>

// Nothing to guard on Windows. Elsewhere a program started with a standard
// stream closed would get that descriptor back from its next open, and its
// output would land in the X connection or a picture file. Windows hands out
// file and window-system handles that are never the standard streams: a
// stream the parent did not give stays invalid, writes to it fail quietly,
// and no write ever raises a signal, whatever the reader at the other end does.
void prepareStandardStreams() {}

// A box captioned "Error" with one OK button, owned by the window that has
// the keyboard focus (none while no window of ours has it). It blocks until
// the user closes it; loading goes on afterwards.
void reportError(const char* message) { MessageBoxA(GetFocus(), message, "Error", MB_OK); }

bool fileIsMissing(const char* name) {
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string workingDirectory() {
    // Asked with no room, it answers the room it needs, its null included.
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return "";
    std::string folder(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, folder.data());
    if (length == 0 || length >= needed) return "";  // it changed in between
    folder.resize(length);
    return folder;
}

// wglGetProcAddress answers for the current context only. Some drivers hand
// back 1, 2, 3 or -1 instead of null for a name they do not know; none of
// those is an address to call.
GlProcedure windowSystemProcAddress(const char* name) {
    const PROC procedure = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(procedure);
    if (value >= -1 && value <= 3) return nullptr;
    return reinterpret_cast<GlProcedure>(procedure);
}
