#include "server/AccessRecord.h"

#include <cstdio>

namespace ks {

namespace {

std::string escaped(const std::string& path) {
    std::string result;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f && c != '%') {
            result += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            result += code;
        }
    }
    return result;
}

} // namespace

std::string AccessRecord::line() const {
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %zu %.1fms", status, bytes, milliseconds);
    return escaped(method) + " " + escaped(path) + tail;
}

} // namespace ks
