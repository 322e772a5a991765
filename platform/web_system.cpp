// The system services in a web page: the program compiled by emscripten and
// run by the browser, with the page's glue (web/page.js) around it.
#include "platform/system.h"

#include <GL/glut.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"

// The page's texts are read byte by byte as ISO 8859-1, as its console shows
// the program's output (bumpmapLatin1 is the glue's).
EM_JS(void, showAlert, (const char* text), { alert(bumpmapLatin1(text)); });
EM_JS(void, setPageTitle, (const char* title), { document.title = bumpmapLatin1(title); });

// The page hands the module no descriptors of its own: its standard streams
// are the glue's, and there is nothing to guard. A page is not closed the
// way a window is, at which pending output would come out, so the page
// shows each text as soon as it is written: standard output is unbuffered.
void prepareStandardStreams() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

// The page's own box: alert() shows the message with one OK button and blocks
// until the user closes it, as a message box does. The line goes to the
// page's console first, so it is in view while the box waits.
void reportError(const char* message) {
    writeErrorLine(message);
    showAlert(message);
}

// The pictures are fetched into the module's own file system before main
// starts; one the page's folder did not have is not there.
bool fileIsMissing(const char* name) {
    struct stat info;
    return stat(name, &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The page reads its pictures from its own folder, so that is the folder to
// name: its address, without the page's file name and query. Called with no
// buffer, it answers the room it needs.
EM_JS(int, copyPageFolder, (char* buffer, int size), {
    var path = location.pathname;
    var folder = location.origin + path.substring(0, path.lastIndexOf("/") + 1);
    if (buffer) stringToUTF8(folder, buffer, size);
    return lengthBytesUTF8(folder) + 1;
});

std::string workingDirectory() {
    const int size = copyPageFolder(nullptr, 0);
    std::string folder(static_cast<std::size_t>(size), '\0');
    copyPageFolder(folder.data(), size);
    folder.resize(static_cast<std::size_t>(size - 1));
    return folder;
}

// The page's own procedure query: the entry points of emscripten's GL that
// are reached only through it, by their extension's names and by the core
// names they became. emscripten's query knows every call it offers, and
// takes each of them into the page with it, some 49 KB of script and a table
// of names in the WebAssembly, for the two that the program asks for.
GlProcedure windowSystemProcAddress(const char* name) {
    static const struct {
        const char* name;
        GlProcedure procedure;
    } procedures[] = {
        {"glActiveTextureARB", reinterpret_cast<GlProcedure>(glActiveTexture)},
        {"glActiveTexture", reinterpret_cast<GlProcedure>(glActiveTexture)},
        {"glClientActiveTextureARB", reinterpret_cast<GlProcedure>(glClientActiveTexture)},
        {"glClientActiveTexture", reinterpret_cast<GlProcedure>(glClientActiveTexture)},
    };
    for (const auto& entry : procedures)
        if (std::strcmp(entry.name, name) == 0) return entry.procedure;
    return nullptr;
}

void showWindowTitle(const char* title) { setPageTitle(title); }

// Reading standard input here would open the browser's prompt() box, and
// exit alone would leave the module running: GLUT's idle timer is already
// set, and it keeps the runtime alive and would go on calling a frame that
// start-up never made ready. So the idle function is taken away and the
// module is made to end; its end writes out the pending output, and the
// glue shows the status on the page.
void endFailedStartup(int status) {
    glutIdleFunc(nullptr);
    emscripten_force_exit(status);
}
