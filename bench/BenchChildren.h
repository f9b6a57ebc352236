#pragma once

// Child processes of the benchmarks: started without a shell, their output thrown away
// (or sent to a descriptor), and the X server they run on.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bench {

// Starts a program found on PATH with the given arguments; stdin from /dev/null, stdout to
// stdoutFd (or /dev/null), stderr to /dev/null. -1 when it could not start.
inline pid_t spawn(const std::vector<std::string> &args, int stdoutFd = -1)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Whether a program is on PATH.
inline bool have(const char *program)
{
    const pid_t pid = spawn({"sh", "-c", std::string("command -v ") + program});
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts Xvfb on a display it picks itself (-displayfd); returns its pid (stop it by pid)
// and sets display, or -1.
inline pid_t startXvfb(std::string &display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, fds[1]);
    close(fds[1]);
    char buf[32] = {};
    size_t got = 0;
    while (got < sizeof buf - 1) {
        const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
        if (n <= 0)
            break;
        got += size_t(n);
        if (std::memchr(buf, '\n', got))
            break;
    }
    close(fds[0]);
    if (pid <= 0 || got == 0) {
        if (pid > 0)
            kill(pid, SIGTERM);
        return -1;
    }
    display = ":" + std::to_string(std::atoi(buf));
    return pid;
}

} // namespace bench
