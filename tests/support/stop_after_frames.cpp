// Preloaded into the program (LD_PRELOAD) to end it after a set number of
// frames, as closing the window would: through exit(0). Used to run the real
// program for a bounded time under valgrind. Only glXSwapBuffers is wrapped,
// so the allocator stays valgrind's own.
//   STOP_AFTER_FRAMES  number of swapped frames before exit (30)
#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static long frames = 0;
    static const long limit = [] {
        const char* text = std::getenv("STOP_AFTER_FRAMES");
        return text ? std::atol(text) : 30L;
    }();
    realSwap(display, drawable);
    if (++frames >= limit) {
        std::fprintf(stderr, "stop_after_frames: %ld frames drawn\n", frames);
        std::exit(0);
    }
}
