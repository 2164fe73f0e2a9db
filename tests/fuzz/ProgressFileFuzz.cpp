// A progress file either loads whole or fails with an error; what loads
// writes out as text that loads again to the same record.
#include "FuzzInput.h"
#include "data/FileParser.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::InputFile input;
    ks::MusicMeta meta;
    try {
        meta = ks::FileParser::loadMeta(input.write(data, size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    const std::string text = ks::FileParser::metaToJson(meta);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const ks::MusicMeta again = ks::FileParser::loadMeta(input.write(bytes, text.size()));
    if (ks::FileParser::metaToJson(again) != text) {
        std::abort();
    }
    return 0;
}
