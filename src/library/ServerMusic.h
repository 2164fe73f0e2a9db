#pragma once

#include <cstdint>
#include <string>

namespace ks {

// One catalogue entry: a piece that can be fetched from its url.
struct ServerMusic {
    // Names the piece's files in the local store.
    std::string id;
    std::string author;
    std::string name;
    std::string isfree;
    // Absolute address of the music file; also what names a running preview.
    std::string url;
    // Not 0: listed only in test mode, titled "TEST ...".
    std::int32_t isTest = 0;

    bool operator==(const ServerMusic&) const = default;
};

} // namespace ks
