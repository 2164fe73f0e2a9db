#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

namespace ks {

class HintManager;
class ServerMusicManager;

// Takes a learner's own MIDI files into "My musics" on the library screen:
// those handed over before the screen opened (the command line's --import)
// and those dropped on the window while it shows. A file that cannot be
// taken is explained in the info dialog, and nothing is stored for it.
class MyMusicImport : public Component {
public:
    // Hand-over: files to import when the library screen next starts.
    static std::vector<std::string> pending;

    static constexpr const char* notMidiText = "Only MIDI files (.mid) can be added to My musics: ";

    // Design data; the hint manager may be missing (nothing is then shown).
    ServerMusicManager* serverMusicManager = nullptr;
    HintManager* hintManager = nullptr;

    void start() override;
    void update() override;

    // Stores the file's piece and lists it again; false (with the reason in
    // the dialog) when it could not be.
    bool importFile(const std::string& path);

private:
    ServerMusicManager& library() const {
        return required(serverMusicManager, "serverMusicManager");
    }
    void importAll(const std::vector<std::string>& paths);
    void explain(const std::string& message);
};

} // namespace ks
