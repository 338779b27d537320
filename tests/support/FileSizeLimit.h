#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>

// Runs `run` while writing any file of this process past `bytes` fails, as on a full disk (for
// root too, and without a file system of its own).
inline void whileFilesAreLimitedTo(rlim_t bytes, const std::function<void()>& run)
{
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    run();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}
