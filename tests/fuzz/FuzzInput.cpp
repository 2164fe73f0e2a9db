/*
 * Puts bytes from memory into a file whose path is fixed once by the constructor; each write
 * truncates first, so a short input keeps no tail of a longer one.
 */
#include "FuzzInput.h"

#include "platform/Log.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ks::fuzz {

InputFile::InputFile() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char folder[] = "/tmp/keysprout-fuzz-XXXXXX";
    if (!mkdtemp(folder)) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = std::string(folder) + "/input";
    ks::Log::addSink([](ks::LogLevel, const std::string&) {});
}

const std::string& InputFile::write(const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_;
}

} // namespace ks::fuzz
