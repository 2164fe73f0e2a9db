#pragma once

#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ks::test {

// A program the test starts as its own child, with variables of its own over
// the test's environment. Its output goes to a file, or into a pipe that the
// test reads. It is stopped (SIGTERM, then SIGKILL after a grace) when the
// guard ends, whatever the test's outcome, and killed by the system should
// the test die first: no daemon outlives its test.
class ProcessGuard {
public:
    struct Options {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        // Output and errors go here; empty: output into pipe(), errors dropped.
        std::string outputFile;
    };
    explicit ProcessGuard(Options options);
    ~ProcessGuard();
    ProcessGuard(const ProcessGuard&) = delete;
    ProcessGuard& operator=(const ProcessGuard&) = delete;

    // It has ended (and was reaped).
    bool ended();
    // Asks it to end and waits; killed when it does not within `graceSeconds`.
    // Returns the exit status, or -1 when it did not exit by itself.
    int stop(double graceSeconds = 3.0);
    // Waits for it to end by itself, killed after `seconds`; the exit status or -1.
    int waitFor(double seconds);
    // The read end of its output, when it goes into a pipe.
    int pipe() const { return pipe_; }
    std::string output() const;

private:
    Options options_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    int status_ = -1;
};

} // namespace ks::test
