#include "platform/proc_address.h"

#include <GL/glx.h>

// GLX needs no current context to answer.
GlProcedure windowSystemProcAddress(const char* name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}
