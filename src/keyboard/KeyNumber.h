#pragma once

#include <optional>
#include <string_view>

namespace ks {

// Keyboard key objects are named with decimal integers (their key numbers);
// this reads such a name.
class KeyNumber {
public:
    // The value of a name made only of decimal digits, or none.
    static std::optional<int> parse(std::string_view name);
    // As parse, but a name that is not a key number is an error naming it.
    static int require(std::string_view name);
};

} // namespace ks
