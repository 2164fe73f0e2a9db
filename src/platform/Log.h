#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ks {

enum class LogLevel { Info, Error };

// Text of one value as the log writes it: integers in decimal, reals in their
// shortest text that reads back to the same value, booleans as True/False.
template <typename T> std::string logText(const T& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<V>) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    } else if constexpr (std::is_integral_v<V>) {
        return std::to_string(value);
    } else {
        return std::string(std::string_view(value));
    }
}

// The app's log. Lines go to every installed sink; with none installed they go
// to stderr (and the log file, once one is set), gathered and written at once
// when flushed: once a frame, at exit and with every error line (so an error is
// seen even if the app dies next).
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    // Which lines the terminal gets once a log file is set.
    enum class Terminal { Nothing, Errors, Everything };
    // Writes every line to the file at path too (begun anew, so that it holds
    // this run's lines and never grows without end; its folder is made)
    // and only the chosen ones to the terminal. Unless the terminal gets
    // everything, stderr itself is sent to the file, so that what libraries
    // print there is kept off the terminal. Returns false, with an error line,
    // when the file cannot be opened; the terminal then gets every line.
    static bool toFile(const std::string& path, Terminal terminal);
    // Writes text to the terminal as it is, whatever toFile() chose (and to the file).
    static void toTerminal(const std::string& text);

    template <typename... Parts> static void info(const Parts&... parts) {
        write(LogLevel::Info, (std::string() + ... + logText(parts)));
    }
    template <typename... Parts> static void error(const Parts&... parts) {
        write(LogLevel::Error, (std::string() + ... + logText(parts)));
    }
    static void write(LogLevel level, const std::string& line);
    // Writes the lines gathered for stderr.
    static void flush();

    // Installs a sink; returns its id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
};

// Collects log lines while it lives (tests, the script runner).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> infos() const;
    std::vector<std::string> errors() const;
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int sinkId_;
};

} // namespace ks
