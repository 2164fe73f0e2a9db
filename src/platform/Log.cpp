#include "platform/Log.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace ks {

namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> all;
    return all;
}

} // namespace

void Log::write(LogLevel level, const std::string& line) {
    if (sinks().empty()) {
        std::cerr << (level == LogLevel::Error ? "E " : "I ") << line << '\n';
        return;
    }
    // A sink may add or remove sinks; walk a copy.
    auto current = sinks();
    for (auto& entry : current) {
        entry.sink(level, line);
    }
}

int Log::addSink(Sink sink) {
    static int nextId = 1;
    sinks().push_back({nextId, std::move(sink)});
    return nextId++;
}

void Log::removeSink(int id) {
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
