#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace ks {

namespace {

// Lines come from the frame loop and from worker threads (asynchronous web
// requests, the in-process catalogue server). Recursive, because a sink may
// add or remove sinks or log while it runs.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

struct SinkEntry {
    int id;
    Log::Sink sink;
};

std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> all;
    return all;
}

// Where lines without a sink go: the terminal (stderr as it was at start) and
// the log file, each with the lines not yet written there.
struct Outputs {
    int terminalFd = STDERR_FILENO;
    int fileFd = -1;
    Log::Terminal terminal = Log::Terminal::Everything;
    std::string forTerminal;
    std::string forFile;
};

// Written by the exit handler at the latest. Never destroyed, so that logging
// stays safe while statics end.
Outputs& outputs() {
    static Outputs& all = []() -> Outputs& {
        std::atexit(Log::flush);
        return *new Outputs;
    }();
    return all;
}

bool showsOnTerminal(const Outputs& out, LogLevel level) {
    switch (out.terminal) {
    case Log::Terminal::Nothing:
        return false;
    case Log::Terminal::Errors:
        return level == LogLevel::Error;
    case Log::Terminal::Everything:
        break;
    }
    return true;
}

// A frame that logs a great deal is written in pieces of this size.
constexpr std::size_t maxPending = 64 * 1024;

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return; // stderr is gone; nothing else can be told
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

void Log::write(LogLevel level, const std::string& line) {
    const std::lock_guard lock(logMutex());
    if (sinks().empty()) {
        Outputs& out = outputs();
        const std::string text = (level == LogLevel::Error ? "E " : "I ") + line + '\n';
        if (showsOnTerminal(out, level)) {
            out.forTerminal += text;
        }
        if (out.fileFd >= 0) {
            out.forFile += text;
        }
        if (level == LogLevel::Error || out.forTerminal.size() >= maxPending ||
            out.forFile.size() >= maxPending) {
            flush();
        }
        return;
    }
    // A sink may add or remove sinks; walk a copy.
    auto current = sinks();
    for (auto& entry : current) {
        entry.sink(level, line);
    }
}

void Log::flush() {
    const std::lock_guard lock(logMutex());
    Outputs& out = outputs();
    writeAll(out.terminalFd, out.forTerminal.data(), out.forTerminal.size());
    out.forTerminal.clear();
    if (out.fileFd >= 0) {
        writeAll(out.fileFd, out.forFile.data(), out.forFile.size());
    }
    out.forFile.clear();
}

bool Log::toFile(const std::string& path, Terminal terminal) {
    const std::lock_guard lock(logMutex());
    std::error_code ignored; // a folder that cannot be made shows in open's error
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error("Cannot write the log file ", path, ": ", std::strerror(errno));
        return false;
    }
    flush();
    Outputs& out = outputs();
    out.fileFd = fd;
    out.terminal = terminal;
    if (terminal != Terminal::Everything) {
        const int terminalFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (terminalFd >= 0 && ::dup2(fd, STDERR_FILENO) >= 0) {
            out.terminalFd = terminalFd;
        }
    }
    return true;
}

void Log::toTerminal(const std::string& text) {
    const std::lock_guard lock(logMutex());
    flush();
    Outputs& out = outputs();
    writeAll(out.terminalFd, text.data(), text.size());
    if (out.fileFd >= 0 && out.fileFd != out.terminalFd) {
        writeAll(out.fileFd, text.data(), text.size());
    }
}

int Log::addSink(Sink sink) {
    const std::lock_guard lock(logMutex());
    static int nextId = 1;
    sinks().push_back({nextId, std::move(sink)});
    return nextId++;
}

void Log::removeSink(int id) {
    const std::lock_guard lock(logMutex());
    std::erase_if(sinks(), [id](const SinkEntry& entry) { return entry.id == id; });
}

LogCapture::LogCapture()
    : sinkId_(Log::addSink([this](LogLevel level, const std::string& text) {
          lines_.push_back({level, text});
      })) {}

LogCapture::~LogCapture() {
    Log::removeSink(sinkId_);
}

std::vector<std::string> LogCapture::infos() const {
    std::vector<std::string> result;
    for (const auto& line : lines_) {
        if (line.level == LogLevel::Info) {
            result.push_back(line.text);
        }
    }
    return result;
}

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> result;
    for (const auto& line : lines_) {
        if (line.level == LogLevel::Error) {
            result.push_back(line.text);
        }
    }
    return result;
}

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [text](const Line& line) { return line.text == text; });
}

} // namespace ks
