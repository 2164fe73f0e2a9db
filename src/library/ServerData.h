#pragma once

#include "library/ServerMusicPackage.h"

#include <vector>

namespace ks {

// The catalogue as a whole, in catalogue order.
struct ServerData {
    std::vector<ServerMusicPackage> packages;

    bool operator==(const ServerData&) const = default;
};

} // namespace ks
