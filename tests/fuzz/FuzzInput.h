#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace ks::fuzz {

// The readers take paths: each input is written to one file in a private
// temporary folder, replaced by the next input. While one exists the log is
// dropped: most inputs are meant to be refused with an error line.
class InputFile {
public:
    InputFile();
    const std::string& write(const std::uint8_t* data, std::size_t size);

private:
    std::string path_;
};

// A file either loads whole or fails with an error; what loads writes out as
// text that loads again to the same record.
template <typename Load, typename ToText>
void checkRoundTrip(const std::uint8_t* data, std::size_t size, Load load, ToText toText) {
    static InputFile input;
    decltype(load(std::string())) record;
    try {
        record = load(input.write(data, size));
    } catch (const std::runtime_error&) {
        return;
    }
    const std::string text = toText(record);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (toText(load(input.write(bytes, text.size()))) != text) {
        std::abort();
    }
}

} // namespace ks::fuzz
