#pragma once

namespace ks::screens {

// The app's screens, by the names they are registered and loaded with.
inline constexpr const char* library = "ServerMusic";
inline constexpr const char* lesson = "Game";
inline constexpr const char* freePlay = "FreePlay";
inline constexpr const char* editor = "MusicEditor";
inline constexpr const char* progress = "Progress";

} // namespace ks::screens
