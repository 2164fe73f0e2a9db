#pragma once

#include "library/ServerMusic.h"

#include <string>
#include <vector>

namespace ks {

// A package of the catalogue; only the first one's pieces are listed.
struct ServerMusicPackage {
    std::string id;
    std::string name;
    std::vector<ServerMusic> musics;

    bool operator==(const ServerMusicPackage&) const = default;
};

} // namespace ks
