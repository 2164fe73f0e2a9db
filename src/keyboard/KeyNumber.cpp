/*
 * Reads decimal key numbers from object names; require turns parse's empty result into an
 * exception.
 */
#include "keyboard/KeyNumber.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace ks {

std::optional<int> KeyNumber::parse(std::string_view name) {
    // from_chars alone would take a leading '-'; key numbers are never negative.
    if (name.empty() || name.front() < '0' || name.front() > '9') {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // from_chars stops at the first non-digit without an error: "12a" yields 12 with end short of
    // the name's end. A number too large for int sets error.
    if (error != std::errc() || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return value;
}

int KeyNumber::require(std::string_view name) {
    if (const auto value = parse(name)) {
        return *value;
    }
    throw std::invalid_argument("'" + std::string(name) + "' is not a key number");
}

} // namespace ks
