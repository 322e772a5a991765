#pragma once
// The window system's procedure query, the one part of the capability checks
// that differs between platforms: GLX elsewhere, WGL on Windows. Each has a
// file of its own (glx_proc_address.cpp, wgl_proc_address.cpp) and the build
// picks one.

using GlProcedure = void (*)();

// The address of the named OpenGL entry point for the current context. Null
// means the name is unknown; a non-null answer alone proves nothing (see
// queryProcAddress in gl_queries.h).
GlProcedure windowSystemProcAddress(const char* name);
