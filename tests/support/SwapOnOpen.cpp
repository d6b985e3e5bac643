/*
 * Replaces glibc's open functions with wrappers that pass each call on to the real function, found
 * through dlsym with RTLD_NEXT, so a test can act at the moment a chosen file is opened. Arm
 * stores a base-name matcher and two callbacks. The first open whose base name matches disarms it,
 * runs the before callback just ahead of the real open, and hands the new descriptor to the after
 * callback on the same thread. Each Arm therefore fires at most once, and Fired reports whether it
 * has.
 */
#include "support/SwapOnOpen.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::atomic<bool> g_armed{false}, g_fired{false};
SwapOnOpen::Match g_match;
std::function<void()> g_swap;
std::function<void(int)> g_after;
// thread_local so only the thread whose open matched runs after, even when other threads open
// files meanwhile.
thread_local std::function<void(int)> t_after;   // of the open this thread is in

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void Before(const char* path) {
    // The lock-free check keeps unarmed opens cheap; the state is tested again under the lock
    // because another thread may fire first.
    if (!path || !g_armed.load(std::memory_order_acquire)) return;
    std::function<void()> swap;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_armed.load() || !g_match || !g_match(BaseName(path))) return;
        // Cleared before the callback runs, so opens made by the callback itself do not match
        // again.
        g_armed = false;
        swap = std::move(g_swap);
        t_after = std::move(g_after);
    }
    g_fired = true;
    // Run with the lock released, so the callback may call Arm or Disarm without deadlock.
    if (swap) swap();
}

int After(int fd) {
    if (t_after) {
        // Taken out and cleared before the call so an open inside the callback finds nothing to
        // run; a failed open, with fd below 0, drops it unused.
        const auto after = std::move(t_after);
        t_after = nullptr;
        if (fd >= 0) after(fd);
    }
    return fd;
}

template <typename Fn>
Fn Real(const char* name) {
    // RTLD_NEXT finds the next definition after this object, the C library's own function, so a
    // wrapper never calls itself.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list args) {
    // Only calls with O_CREAT or O_TMPFILE pass a mode, so reading one otherwise would read an
    // argument never given; it is read as int because of default argument promotion.
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using Open2Fn = int (*)(const char*, int);
using OpenAt2Fn = int (*)(int, const char*, int);

}  // namespace

namespace SwapOnOpen {

void Arm(const QByteArray& name, std::function<void()> swap) {
    Arm([wanted = name.toStdString()](std::string_view base) { return base == wanted; }, std::move(swap));
}

void Arm(Match match, std::function<void()> before, std::function<void(int fd)> after) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_match = std::move(match);
    g_swap = std::move(before);
    g_after = std::move(after);
    g_fired = false;
    // The release store pairs with the acquire load in Before, so a thread that sees the flag set
    // also sees the new callbacks.
    g_armed.store(true, std::memory_order_release);
}

bool Fired() { return g_fired; }

// g_fired is left as it is, so Fired can still be asked after disarming.
void Disarm() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_armed = false;
    g_match = nullptr;
    g_swap = nullptr;
    g_after = nullptr;
}


}  // namespace SwapOnOpen

// Every way glibc offers to open a file by name, each passed on to the real
// one; Qt and the program's own code each use one of them.
#define QUILLON_PASS_OPEN(fn)                                          \
    int fn(const char* path, int flags, ...) {                         \
        va_list args;                                                  \
        va_start(args, flags);                                         \
        const mode_t mode = ModeOf(flags, args);                       \
        va_end(args);                                                  \
        static const auto real = Real<OpenFn>(#fn);                    \
        Before(path);                                                  \
        return After(real(path, flags, mode));                         \
    }
// An openat path may be relative to dir, but only its base name is matched, so dir plays no part
// in the match.
#define QUILLON_PASS_OPENAT(fn)                                        \
    int fn(int dir, const char* path, int flags, ...) {                \
        va_list args;                                                  \
        va_start(args, flags);                                         \
        const mode_t mode = ModeOf(flags, args);                       \
        va_end(args);                                                  \
        static const auto real = Real<OpenAtFn>(#fn);                  \
        Before(path);                                                  \
        return After(real(dir, path, flags, mode));                    \
    }
// The checked forms a fortified build calls.
#define QUILLON_PASS_OPEN2(fn)                                         \
    int fn(const char* path, int flags) {                              \
        static const auto real = Real<Open2Fn>(#fn);                   \
        Before(path);                                                  \
        return After(real(path, flags));                               \
    }
// These forms take no mode argument and pass on the path and flags only.
#define QUILLON_PASS_OPENAT2(fn)                                       \
    int fn(int dir, const char* path, int flags) {                     \
        static const auto real = Real<OpenAt2Fn>(#fn);                 \
        Before(path);                                                  \
        return After(real(dir, path, flags));                          \
    }

extern "C" {
// extern "C" keeps the names unmangled so these definitions stand in for glibc's symbols of the
// same names.
QUILLON_PASS_OPEN(open)
QUILLON_PASS_OPEN(open64)
QUILLON_PASS_OPENAT(openat)
QUILLON_PASS_OPENAT(openat64)
QUILLON_PASS_OPEN2(__open_2)
QUILLON_PASS_OPEN2(__open64_2)
QUILLON_PASS_OPENAT2(__openat_2)
QUILLON_PASS_OPENAT2(__openat64_2)
}
