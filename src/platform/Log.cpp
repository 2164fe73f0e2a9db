#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

// Lines for stderr not yet written, and written by the exit handler at the
// latest. Never destroyed, so that logging stays safe while statics end.
std::string& pending() {
    static std::string& text = []() -> std::string& {
        std::atexit(Log::flush);
        return *new std::string;
    }();
    return text;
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
        std::string& text = pending();
        text += level == LogLevel::Error ? "E " : "I ";
        text += line;
        text += '\n';
        if (level == LogLevel::Error || text.size() >= maxPending) {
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
    std::string& text = pending();
    writeAll(STDERR_FILENO, text.data(), text.size());
    text.clear();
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
