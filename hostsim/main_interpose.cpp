// The hostsim program's stand-ins for the C library's file-opening and
// file-status calls: each passes the call on to the C library (the next
// definition, through dlsym) and reports the path and its caller to the
// trace, which keeps the calls made from the mode's library. Only the
// program has them (hostsim/interpose.list exports them to the libraries
// it loads); the tests link the mode statically and do without.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include "hostsim/sim_trace.h"

namespace {

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// open's third argument is there only when a file may be created.
mode_t ModeArgument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

#define CALLER __builtin_return_address(0)

extern "C" {

int open(const char* path, int flags, ...) {
    static auto next = Next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArgument(flags, args);
    va_end(args);
    sim::trace::Probe(path, CALLER);
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static auto next = Next<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArgument(flags, args);
    va_end(args);
    sim::trace::Probe(path, CALLER);
    return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeArgument(flags, args);
    va_end(args);
    sim::trace::Probe(path, CALLER);
    return next(dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* how) {
    static auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
    sim::trace::Probe(path, CALLER);
    return next(path, how);
}

FILE* fopen64(const char* path, const char* how) {
    static auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
    sim::trace::Probe(path, CALLER);
    return next(path, how);
}

int stat(const char* path, struct stat* buf) {
    static auto next = Next<int (*)(const char*, struct stat*)>("stat");
    sim::trace::Probe(path, CALLER);
    return next(path, buf);
}

int stat64(const char* path, struct stat64* buf) {
    static auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
    sim::trace::Probe(path, CALLER);
    return next(path, buf);
}

int lstat(const char* path, struct stat* buf) {
    static auto next = Next<int (*)(const char*, struct stat*)>("lstat");
    sim::trace::Probe(path, CALLER);
    return next(path, buf);
}

int lstat64(const char* path, struct stat64* buf) {
    static auto next = Next<int (*)(const char*, struct stat64*)>("lstat64");
    sim::trace::Probe(path, CALLER);
    return next(path, buf);
}

int access(const char* path, int how) {
    static auto next = Next<int (*)(const char*, int)>("access");
    sim::trace::Probe(path, CALLER);
    return next(path, how);
}

DIR* opendir(const char* path) {
    static auto next = Next<DIR* (*)(const char*)>("opendir");
    sim::trace::Probe(path, CALLER);
    return next(path);
}

}  // extern "C"
