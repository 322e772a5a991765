#include "platform/proc_address.h"

#include <windows.h>

#include <cstdint>

// wglGetProcAddress answers for the current context only. Some drivers hand
// back 1, 2, 3 or -1 instead of null for a name they do not know; none of
// those is an address to call.
GlProcedure windowSystemProcAddress(const char* name) {
    const PROC procedure = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(procedure);
    if (value >= -1 && value <= 3) return nullptr;
    return reinterpret_cast<GlProcedure>(procedure);
}
