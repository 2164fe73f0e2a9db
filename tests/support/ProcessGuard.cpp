/*
 * Starts a child process in its own group and follows it until it is reaped. The state the methods
 * share is pid_: positive while the child is still to be reaped, -1 afterwards or when the pipe or
 * the fork failed, so that ended() is then true at once. stop() sends SIGTERM and leaves the
 * waiting and the SIGKILL to waitFor(), which polls ended().
 */
#include "support/ProcessGuard.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" char** environ;

namespace ks::test {

namespace {

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // Inherited entries with an overridden name are dropped, so the child does not see two
        // values for one variable.
        if (!overrides.contains(text.substr(0, text.find('=')))) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until execve
// has run. The closing null is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The program's file, looked up on PATH as a shell would.
std::string programPath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
}

} // namespace

ProcessGuard::ProcessGuard(Options options) : options_(std::move(options)) {
    // Everything the child needs is made before it forks: between fork and
    // exec only async-signal-safe calls are allowed.
    std::vector<std::string> arguments = options_.arguments;
    std::vector<std::string> environment = environmentWith(options_.environment);
    const std::vector<char*> argv = pointersTo(arguments);
    const std::vector<char*> envp = pointersTo(environment);
    const std::string program = programPath(arguments.front());
    const char* outputFile = options_.outputFile.empty() ? nullptr : options_.outputFile.c_str();
    int ends[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy that
    // dup2 makes as descriptor 1 does not inherit the flag and stays open.
    if (!outputFile && ::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A group of its own, so that a signal reaches what it starts in
        // turn; and killed with the test, should the test die before it can
        // stop it.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the test died before prctl took effect, the death signal would never come; a changed
        // parent id shows that case.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        const int out =
            outputFile ? ::open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644) : ends[1];
        const int errors = outputFile ? out : ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        ::dup2(errors, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent must give up its copy of the write end, or a reader would never see the end of
    // the output.
    if (ends[1] >= 0) {
        ::close(ends[1]);
        pipe_ = ends[0];
    }
}

ProcessGuard::~ProcessGuard() {
    stop();
    if (pipe_ >= 0) {
        ::close(pipe_);
    }
}

bool ProcessGuard::ended() {
    int status = 0;
    // Reaping frees the process id for reuse, so pid_ is cleared at once and no later signal can
    // hit a stranger.
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return pid_ <= 0;
}

int ProcessGuard::waitFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, so that a child that ended during the last sleep keeps its real status.
    // With 0 seconds a running child is killed without waiting.
    if (!ended()) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        status_ = -1;
    }
    return status_;
}

int ProcessGuard::stop(double graceSeconds) {
    if (pid_ > 0 && !ended()) {
        ::kill(-pid_, SIGTERM);
        waitFor(graceSeconds);
        // A child that had to be asked counts as -1 even if it answered SIGTERM with a clean exit;
        // one that had ended before keeps its own status.
        status_ = -1;
    }
    return status_;
}

std::string ProcessGuard::output() const {
    std::ifstream in(options_.outputFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace ks::test
