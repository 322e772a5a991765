// Preloaded (LD_PRELOAD) into a GLUT program to measure it from outside:
// it wraps glXSwapBuffers to count frames, the allocator to count heap calls
// and the OpenGL state queries to count reads, and after a warm-up and a
// measuring window it prints one line on standard error and ends the process.
//
// Settings, from the environment:
//   FRAME_COUNTER_T0       process start, ns of CLOCK_REALTIME (date +%s%N);
//                          the time to the first frame is counted from it
//   FRAME_COUNTER_WARMUP   seconds after the first frame before counting (1)
//   FRAME_COUNTER_SECONDS  length of the measuring window in seconds (5)
//   FRAME_COUNTER_FRAMES   end after this many counted frames instead
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Under callgrind (--instr-atstart=no) the measuring window alone is profiled;
// elsewhere these requests do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// The counters run only inside the measuring window.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};

enum Query { getError, getFloatv, getIntegerv, getBooleanv, getDoublev, getString, isEnabled,
             getTexEnv, getTexParameter, queryCount };
const char* const queryNames[queryCount] = {"glGetError",  "glGetFloatv", "glGetIntegerv",
                                            "glGetBooleanv", "glGetDoublev", "glGetString",
                                            "glIsEnabled", "glGetTexEnv*", "glGetTexParameter*"};
std::atomic<long> queries[queryCount];

inline void countQuery(Query q) {
    if (counting.load(std::memory_order_relaxed)) queries[q].fetch_add(1, std::memory_order_relaxed);
}

// Counts are far below 2^53, so they are exact as doubles.
double asDouble(long count) { return static_cast<double>(count); }

double realtimeSeconds() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double monotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double envNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

double loadedAt = 0;  // realtime, when the shim was loaded

__attribute__((constructor)) void onLoad() { loadedAt = realtimeSeconds(); }

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// ---- the allocator: counted, then handed to glibc's own ----

extern "C" void* malloc(size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}
extern "C" void free(void* block) {
    if (block && counting.load(std::memory_order_relaxed)) releases.fetch_add(1, std::memory_order_relaxed);
    __libc_free(block);
}

// ---- OpenGL state reads made through the library's entry points ----

extern "C" GLenum glGetError() {
    countQuery(getError);
    static auto real = next<GLenum (*)()>("glGetError");
    return real();
}
extern "C" void glGetFloatv(GLenum name, GLfloat* out) {
    countQuery(getFloatv);
    static auto real = next<void (*)(GLenum, GLfloat*)>("glGetFloatv");
    real(name, out);
}
extern "C" void glGetIntegerv(GLenum name, GLint* out) {
    countQuery(getIntegerv);
    static auto real = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    real(name, out);
}
extern "C" void glGetBooleanv(GLenum name, GLboolean* out) {
    countQuery(getBooleanv);
    static auto real = next<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
    real(name, out);
}
extern "C" void glGetDoublev(GLenum name, GLdouble* out) {
    countQuery(getDoublev);
    static auto real = next<void (*)(GLenum, GLdouble*)>("glGetDoublev");
    real(name, out);
}
extern "C" const GLubyte* glGetString(GLenum name) {
    countQuery(getString);
    static auto real = next<const GLubyte* (*)(GLenum)>("glGetString");
    return real(name);
}
extern "C" GLboolean glIsEnabled(GLenum cap) {
    countQuery(isEnabled);
    static auto real = next<GLboolean (*)(GLenum)>("glIsEnabled");
    return real(cap);
}
extern "C" void glGetTexEnviv(GLenum target, GLenum name, GLint* out) {
    countQuery(getTexEnv);
    static auto real = next<void (*)(GLenum, GLenum, GLint*)>("glGetTexEnviv");
    real(target, name, out);
}
extern "C" void glGetTexEnvfv(GLenum target, GLenum name, GLfloat* out) {
    countQuery(getTexEnv);
    static auto real = next<void (*)(GLenum, GLenum, GLfloat*)>("glGetTexEnvfv");
    real(target, name, out);
}
extern "C" void glGetTexParameteriv(GLenum target, GLenum name, GLint* out) {
    countQuery(getTexParameter);
    static auto real = next<void (*)(GLenum, GLenum, GLint*)>("glGetTexParameteriv");
    real(target, name, out);
}

// ---- plain forwarders, so that a profile names the two costly calls of a
// frame (the driver reaches them through nameless dispatch stubs) ----

extern "C" void glClear(GLbitfield mask) {
    static auto real = next<void (*)(GLbitfield)>("glClear");
    real(mask);
}
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static auto real = next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    real(mode, count, type, indices);
}

// ---- frames ----

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static auto real = next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    static long swaps = 0;
    static long countedFrom = -1;
    static double firstSwap = 0, windowStart = 0;
    static const double warmup = envNumber("FRAME_COUNTER_WARMUP", 1.0);
    static const double window = envNumber("FRAME_COUNTER_SECONDS", 5.0);
    static const long frameLimit = long(envNumber("FRAME_COUNTER_FRAMES", 0));

    real(display, drawable);
    ++swaps;
    const double now = monotonicSeconds();
    if (swaps == 1) {
        firstSwap = now;
        const double startedAt = envNumber("FRAME_COUNTER_T0", 0) * 1e-9;
        const double wall = realtimeSeconds();
        std::fprintf(stderr, "frame_counter: first_frame_ms=%.1f since_load_ms=%.1f\n",
                     startedAt > 0 ? (wall - startedAt) * 1e3 : -1.0, (wall - loadedAt) * 1e3);
    }
    if (countedFrom < 0) {
        if (now - firstSwap >= warmup) {
            countedFrom = swaps;
            windowStart = now;
            counting.store(true);
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
        }
        return;
    }
    const long frames = swaps - countedFrom;
    const bool done = frameLimit > 0 ? frames >= frameLimit : now - windowStart >= window;
    if (!done) return;
    counting.store(false);
    CALLGRIND_STOP_INSTRUMENTATION;
    const double seconds = now - windowStart;
    char line[1024];
    int used = std::snprintf(line, sizeof line,
                             "frame_counter: frames=%ld seconds=%.3f fps=%.2f allocs_per_frame=%.3f"
                             " frees_per_frame=%.3f",
                             frames, seconds, asDouble(frames) / seconds,
                             asDouble(allocations.load()) / asDouble(frames),
                             asDouble(releases.load()) / asDouble(frames));
    for (int q = 0; q < queryCount; ++q)
        used += std::snprintf(line + used, sizeof line - used, " %s=%.3f", queryNames[q],
                              asDouble(queries[q].load()) / asDouble(frames));
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    _exit(0);
}
