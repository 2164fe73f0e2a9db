#pragma once

#include "support/ProcessGuard.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ks::test {

// The headless app reading its script from a pipe that the test writes line
// by line, as it goes: the app runs each line as it comes and waits for the
// next, so a line sent is a press made at a moment the test knows.
class ScriptedApp {
public:
    using Clock = std::chrono::steady_clock;

    // Runs `app --headless --script PIPE --data-dir FOLDER/data ARGUMENTS`
    // in `folder`.
    ScriptedApp(const std::string& app, const std::string& folder,
                const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment);
    ~ScriptedApp();
    ScriptedApp(const ScriptedApp&) = delete;
    ScriptedApp& operator=(const ScriptedApp&) = delete;

    // False when the app did not open its script.
    bool running() const { return pipe_ >= 0; }
    // Hands the app one line; the time just before it was handed over.
    Clock::time_point send(const std::string& line);
    // Ends the script and waits for the app; its exit status, -1 when it had to be killed.
    int finish(double seconds = 30.0);
    // Kills the app at once (SIGKILL), as a crash or the system would.
    void kill() { process_->waitFor(0.0); }
    // What the app printed.
    std::string output() const { return process_->output(); }

private:
    std::unique_ptr<ProcessGuard> process_;
    int pipe_ = -1;
};

} // namespace ks::test
