#pragma once
// Whether the driver offers the four extensions the one-pass bump mapping
// rests on, and the two multitexture entry points the frame calls.
#include <GL/gl.h>

// Mesa's <GL/gl.h> already declares functions of these names, so ours live in
// a namespace. Both are null until checkExtensions succeeds.
namespace multitexture {
using EntryPoint = void(APIENTRY*)(GLenum unit);
extern EntryPoint glActiveTextureARB;
extern EntryPoint glClientActiveTextureARB;
}  // namespace multitexture

// True when `name` equals one whole token of `list`, a NUL-terminated string
// of names separated by line feeds. Reads nothing past the terminator.
bool hasExtension(const char* list, const char* name);

// True when all four required extensions are present; the entry points are
// then set and the confirmation line has been written. False otherwise, with
// the entry points left null and nothing on standard output; if the working
// copy of the extension string cannot be allocated, "Out of memory." goes to
// standard error first.
bool checkExtensions();
