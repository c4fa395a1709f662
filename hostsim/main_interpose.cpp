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

// open's third argument is there only when a file may be created.
mode_t ModeArgument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

// A stand-in that reports the path and its caller, then calls the C
// library's own definition.
#define PASS_ON(ret, name, params, args, path)                                       \
    ret name params {                                                                \
        static auto next = reinterpret_cast<ret(*) params>(dlsym(RTLD_NEXT, #name)); \
        sim::trace::Probe(path, __builtin_return_address(0));                        \
        return next args;                                                            \
    }
// The same for the open family, whose mode argument comes only with O_CREAT
// or O_TMPFILE.
#define PASS_ON_OPEN(name, params, args, path)                                       \
    int name params {                                                                \
        static auto next = reinterpret_cast<int(*) params>(dlsym(RTLD_NEXT, #name)); \
        va_list rest;                                                                \
        va_start(rest, flags);                                                       \
        mode_t mode = ModeArgument(flags, rest);                                     \
        va_end(rest);                                                                \
        sim::trace::Probe(path, __builtin_return_address(0));                        \
        return next args;                                                            \
    }

extern "C" {

PASS_ON_OPEN(open, (const char* path, int flags, ...), (path, flags, mode), path)
PASS_ON_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode), path)
PASS_ON_OPEN(openat, (int dir, const char* path, int flags, ...), (dir, path, flags, mode), path)
PASS_ON(FILE*, fopen, (const char* path, const char* how), (path, how), path)
PASS_ON(FILE*, fopen64, (const char* path, const char* how), (path, how), path)
PASS_ON(int, stat, (const char* path, struct stat* buf), (path, buf), path)
PASS_ON(int, stat64, (const char* path, struct stat64* buf), (path, buf), path)
PASS_ON(int, lstat, (const char* path, struct stat* buf), (path, buf), path)
PASS_ON(int, lstat64, (const char* path, struct stat64* buf), (path, buf), path)
PASS_ON(int, access, (const char* path, int how), (path, how), path)
PASS_ON(DIR*, opendir, (const char* path), (path), path)

}  // extern "C"
