/*
 * Passes text to and from SDL's clipboard, returning an empty string when SDL gives none and
 * freeing the buffer SDL allocated.
 */
#include "platform/sdl/SdlClipboard.h"

#include "platform/Log.h"

#include <SDL.h>

namespace ks {

void SdlClipboard::setText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::error("cannot copy to the clipboard: ", SDL_GetError());
    }
}

std::string SdlClipboard::text() const {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

} // namespace ks
