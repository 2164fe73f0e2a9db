/*
 * Copies the folder path SDL reports into a string and frees SDL's buffer, or throws with SDL's
 * error text.
 */
#include "platform/sdl/SdlPrefPath.h"

#include <SDL.h>

#include <stdexcept>

namespace ks {

std::string SdlPrefPath::get(const std::string& organisation, const std::string& app) {
    char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
    if (!path) {
        throw std::runtime_error(std::string("no per-user data folder: ") + SDL_GetError());
    }
    std::string result(path);
    SDL_free(path);
    return result;
}

} // namespace ks
