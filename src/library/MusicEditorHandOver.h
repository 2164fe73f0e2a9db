#pragma once

#include <string>

namespace ks {

// What the library hands the editor screen before loading "MusicEditor":
// the music file to edit. It survives the change of screens.
struct MusicEditorHandOver {
    static std::string musicFile;
};

} // namespace ks
