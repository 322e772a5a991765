#include "caps/extensions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bumpmap_facts.h"
#include "platform/console.h"
#include "render/gl_calls.h"
#include "render/gl_queries.h"

namespace multitexture {
EntryPoint glActiveTextureARB = nullptr;
EntryPoint glClientActiveTextureARB = nullptr;
}  // namespace multitexture

static const char* const requiredExtensions[] = {
    "GL_ARB_multitexture",
    "GL_EXT_texture_env_combine",
    "GL_ARB_texture_cube_map",
    "GL_ARB_texture_env_dot3",
};

bool hasExtension(const char* list, const char* name) {
    const std::size_t nameLength = std::strlen(name);
    const char* token = list;
    while (*token != '\0') {
        // The token runs to the next line feed or to the terminator; strchr
        // stops at the terminator, so nothing past it is read.
        const char* end = std::strchr(token, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - token) : std::strlen(token);
        // Whole tokens only: a longer name that starts with this one, or the
        // same name in another case, is another extension. Empty tokens never
        // match, since no name is empty.
        if (length == nameLength && length != 0 && std::memcmp(token, name, length) == 0)
            return true;
        if (end == nullptr) break;
        token = end + 1;
    }
    return false;
}

// Both entry points are called in every frame; a driver that names the
// extension but gives no address for one of them would crash the first frame,
// so that counts as the extension missing.
static bool fetchEntryPoints() {
    auto active = reinterpret_cast<multitexture::EntryPoint>(queryProcAddress("glActiveTextureARB"));
    auto clientActive =
        reinterpret_cast<multitexture::EntryPoint>(queryProcAddress("glClientActiveTextureARB"));
    if (active == nullptr || clientActive == nullptr) return false;
    multitexture::glActiveTextureARB = active;
    multitexture::glClientActiveTextureARB = clientActive;
    return true;
}

bool checkExtensions() {
    // No list means no current context: nothing can be offered.
    const char* list = reinterpret_cast<const char*>(queryExtensionString());
    if (list == nullptr) return false;

    // A working copy with line feeds for spaces; the driver's string is never
    // written to.
    const std::size_t size = std::strlen(list) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
        // Said first, so the messages about the video card that follow are
        // not taken for the cause.
        std::fputs("Out of memory.\n", stderr);
        std::fflush(stderr);
        return false;
    }
    std::memcpy(copy, list, size);
    for (char* p = copy; *p != '\0'; ++p)
        if (*p == ' ') *p = '\n';

    bool found = true;
    for (const char* name : requiredExtensions) {
        // Where the platform lists another name for what it provides, that
        // name counts, matched as exactly.
        const char* standIn = extensionStandIn(name);
        if (!hasExtension(copy, name) && (standIn == nullptr || !hasExtension(copy, standIn))) {
            found = false;  // names after the first missing one are not looked for
            break;
        }
    }
    std::free(copy);
    if (!found || !fetchEntryPoints()) return false;

    // "Testing: all required extensions supported", in ISO 8859-1 (0xF8 is o-slash).
    writeLine(facts::confirmationLine);
    return true;
}
