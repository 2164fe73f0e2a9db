#include "app/AppPaths.h"

#include "platform/sdl/SdlPrefPath.h"

#include <cstdlib>

namespace ks {

namespace {
std::string fromEnvironment(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : fallback;
}
} // namespace

std::string AppPaths::assetsDirectory() {
    return fromEnvironment("KEYSPROUT_ASSETS", KS_SOURCE_DIR "/assets");
}

std::string AppPaths::catalogueDirectory() {
    return fromEnvironment("KEYSPROUT_CATALOGUE", KS_SOURCE_DIR "/catalogue");
}

std::string AppPaths::dataDirectory(const AppOptions& options) {
    return options.dataDirectory ? *options.dataDirectory
                                 : SdlPrefPath::get("keysprout", "keysprout");
}

} // namespace ks
