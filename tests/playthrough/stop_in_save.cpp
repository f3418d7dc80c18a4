// SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
// SPDX-License-Identifier: MIT
// Preloaded into one copy of the game by a play-through (LD_PRELOAD): the
// first write to a file named scr.dat stops the whole process (SIGSTOP)
// just before it is made, as a desktop, a debugger or a machine that swaps
// may stop a program anywhere. SIGCONT lets the write go on.

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool g_stopped = false;

bool isScoreFile(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n < 0)
        return false;
    path[n] = '\0';
    const char name[] = "/scr.dat";
    const size_t len = sizeof name - 1;
    return size_t(n) >= len && std::strcmp(path + n - len, name) == 0;
}

void stopBeforeTheFirst(int fd)
{
    if (!g_stopped && isScoreFile(fd)) {
        g_stopped = true;
        std::raise(SIGSTOP);
    }
}

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

ssize_t forward(const char* symbol, int fd, const void* data, size_t size, off_t at)
{
    stopBeforeTheFirst(fd);
    const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, symbol));
    return real(fd, data, size, at);
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    return forward("pwrite", fd, data, size, at);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at)
{
    return forward("pwrite64", fd, data, size, at);
}
