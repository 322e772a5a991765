#pragma once
// The few services the program asks of the operating system and its window
// system. Each platform answers them in one file of its own, which the build
// picks (posix_system.cpp, win32_system.cpp, web_system.cpp; what the two
// desktops share is in desktop_system.cpp), so that no caller needs to know
// which platform it is built for.
#include <string>

// Readies the standard streams for the rest of the run. Call it first in
// main, before the window system opens anything. On POSIX desktops it makes
// the process safe to run from anywhere: a standard stream that a script
// closed is reopened on /dev/null, and a pipe whose reader has gone fails
// the write instead of ending the process. On Windows there is nothing to
// do. In a web page, which is never closed the way a window is, standard
// output is unbuffered, so that the console shows each text as soon as it
// is written.
void prepareStandardStreams();

// How the program tells its user that a file could not be read. Where there
// are message boxes, a box captioned "Error" with one OK button shows the
// message as it is. Elsewhere the text goes to standard error as one line:
// "Error: " and the message, then a line feed unless the message already
// ends with one. Either way the message is shown as it is, never used as a
// format.
void reportError(const char* message);

// True when nothing is at NAME: no such file or folder, or a symbolic link
// that leads nowhere. Something that is there, even if it may not be opened,
// is not missing.
bool fileIsMissing(const char* name);

// The working directory, as the system spells it, for messages; empty when
// the system cannot name it (it has been removed, say).
std::string workingDirectory();

// An OpenGL entry point as the window system hands it out.
using GlProcedure = void (*)();

// The address of the named OpenGL entry point for the current context: GLX's
// procedure query, or WGL's on Windows. Null means the name is unknown; a
// non-null answer alone proves nothing (see queryProcAddress in
// render/gl_queries.h).
GlProcedure windowSystemProcAddress(const char* name);

// Shows the window's title where the window system does not show the title
// handed to glutCreateWindow: in a web page, as the page's title. On the
// desktop the window's frame shows it already, and this does nothing.
void showWindowTitle(const char* title);

// Ends a failed start-up once its messages are written, with `status`. On
// the desktops the program first waits for its user to have read them: one
// non-blank character from standard input (the read flushes standard output
// first, the two streams being tied; at the end of input it stops waiting);
// then it exits, which writes out whatever output is still pending. A web
// page has no console input to wait for and keeps the messages in view:
// there it does not wait; the GLUT loop is stopped, so that no frame
// follows, and the module ends.
[[noreturn]] void endFailedStartup(int status);
