#include "support/ScriptedApp.h"

#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::test {

ScriptedApp::ScriptedApp(const std::string& app, const std::string& folder,
                         const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
    // An app that ended makes a write fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string script = folder + "/script.fifo";
    ::mkfifo(script.c_str(), 0600);
    std::filesystem::create_directories(folder + "/data");
    std::vector<std::string> command = {app,    "--headless", "--script",
                                        script, "--data-dir", folder + "/data"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<ProcessGuard>(
        ProcessGuard::Options{command, environment, folder + "/app.log"});
    // Opening for writing fails at once until the app has opened its end; a
    // blocking open would hang on an app that never started.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (pipe_ < 0 && Clock::now() < end && !process_->ended()) {
        pipe_ = ::open(script.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (pipe_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (pipe_ >= 0) {
        ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) & ~O_NONBLOCK);
    }
}

ScriptedApp::~ScriptedApp() {
    if (pipe_ >= 0) {
        ::close(pipe_);
    }
}

ScriptedApp::Clock::time_point ScriptedApp::send(const std::string& line) {
    const std::string text = line + "\n";
    const auto now = Clock::now();
    if (pipe_ >= 0 && ::write(pipe_, text.data(), text.size()) < 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
    return now;
}

int ScriptedApp::finish(double seconds) {
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
    return process_->waitFor(seconds);
}

} // namespace ks::test
