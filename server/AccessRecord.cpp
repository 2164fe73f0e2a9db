/*
 * Turns the record of one request into a line for the access log, either as text with its fields
 * parted by spaces or as JSON. Both forms use the same UTC time text and add the problem only when
 * there is one; the text form escapes its strings so that they cannot break the line.
 */
#include "server/AccessRecord.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace ks {

namespace {

// A "%" is escaped too, so that the original bytes can be read back: with spaces false, "/a b%"
// becomes "/a%20b%25".
std::string escaped(const std::string& text, bool spaces) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte > 0x20 || (spaces && byte == 0x20)) && byte < 0x7f && c != '%') {
            result += c;
        } else {
            // The "%", two hex digits and the final NUL fill it exactly.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            result += code;
        }
    }
    return result;
}

std::string utcTime(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    const auto size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, size);
}

} // namespace

std::string AccessRecord::line() const {
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %zu %.1fms", status, bytes, milliseconds);
    std::string result = utcTime(time) + " " + escaped(address, false) + " " +
                         escaped(method, false) + " " + escaped(path, false) + tail;
    if (!problem.empty()) {
        result += " -- " + escaped(problem, true);
    }
    return result;
}

std::string AccessRecord::json() const {
    nlohmann::json record{{"time", utcTime(time)}, {"address", address}, {"method", method},
                          {"path", path},          {"status", status},   {"bytes", bytes},
                          {"ms", milliseconds}};
    if (!problem.empty()) {
        record["problem"] = problem;
    }
    // Paths are any bytes: invalid UTF-8 is replaced, not thrown on.
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace ks
