#pragma once

#include <cstddef>
#include <string_view>

namespace ks {

// The id of a catalogue piece names its files in the learner's store
// ("m_" + id + ".msc"), and the store reads it back from after the last "_";
// an id that could escape the store or read back differently is refused.
class PieceId {
public:
    static constexpr std::size_t maxLength = 100;

    // Not empty, at most maxLength bytes, no "_", "/", "\", "..", nor control
    // characters.
    static bool isUsable(std::string_view id);
};

} // namespace ks
