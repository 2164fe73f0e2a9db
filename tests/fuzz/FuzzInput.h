#pragma once

#include <cstddef>
#include <cstdint>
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

} // namespace ks::fuzz
