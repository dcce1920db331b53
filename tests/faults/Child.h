#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

// Runs a piece of a test in a forked child, for what must not take the test runner down
// with it: a read that might block for ever, a memory limit, a kill in the middle of a
// write. The child's answer comes back as a string; a child that is not done within the
// limit is killed, so a wrong implementation fails the test instead of hanging it.
namespace vorlane::faults {

struct ChildOutcome {
    bool finished = false;  // false: killed at the time limit
    int status = 0;         // as waitpid gives it
    std::string said;       // what the body returned
};

inline ChildOutcome runInChild(const std::function<std::string()>& body,
                               std::chrono::seconds limit = std::chrono::seconds(60)) {
    ChildOutcome outcome;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        outcome.said = "pipe failed";
        return outcome;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string said;
        try {
            said = body();
        } catch (...) {
            // Left to run on, the child would go through the rest of the tests itself.
            ::_exit(125);
        }
        std::size_t sent = 0;
        while (sent < said.size()) {
            const ssize_t put = ::write(channel[1], said.data() + sent, said.size() - sent);
            if (put <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(put);
        }
        ::_exit(0);  // no destructors, no gtest clean-up in the child
    }
    ::close(channel[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool open = child > 0;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        pollfd wanted{channel[0], POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            ::kill(child, SIGKILL);
            break;
        }
        if (ready <= 0) {
            continue;  // the deadline is looked at again
        }
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0) {
            outcome.said.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            open = false;
            outcome.finished = true;
        } else if (errno != EINTR) {
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(channel[0]);
    if (child > 0) {
        while (::waitpid(child, &outcome.status, 0) < 0 && errno == EINTR) {
        }
    }
    return outcome;
}

}  // namespace vorlane::faults
