#pragma once

#include "app/AppOptions.h"

#include <string>

namespace ks {

// Where the app finds what it ships and where it keeps the learner's data.
class AppPaths {
public:
    // The bundled assets: $KEYSPROUT_ASSETS, else the source tree's assets/.
    static std::string assetsDirectory();
    // The bundled demo catalogue: $KEYSPROUT_CATALOGUE, else the tree's catalogue/.
    static std::string catalogueDirectory();
    // --data-dir, else the platform's per-user app folder.
    static std::string dataDirectory(const AppOptions& options);
};

} // namespace ks
