#pragma once

#include <string>

namespace ks {

// The per-user folder where the platform wants an app to keep its data.
class SdlPrefPath {
public:
    // Throws std::runtime_error when the platform has none to offer.
    static std::string get(const std::string& organisation, const std::string& app);
};

} // namespace ks
