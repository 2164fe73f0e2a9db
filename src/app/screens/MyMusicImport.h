#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ks {

class HintManager;
class MidiImportCard;
class ServerMusicManager;

// Takes a learner's own MIDI files into "My musics" on the library screen.
// Those handed over before the screen opened (the command line's --import)
// are read and stored on a worker thread, one after another, while the info
// dialog says which file is being imported; a file that cannot be taken is
// explained in the info dialog, and nothing is stored for it. Those dropped
// on the window while it shows open the import card, one after another.
class MyMusicImport : public Component {
public:
    // A file to import, and how: its melody's track (-1: the finder's
    // choice) and transposition (none: by octaves). A dropped file takes the
    // automatic choices.
    struct Request {
        std::string path;
        int track = -1;
        std::optional<int> transpose;
    };

    // Hand-over: files to import when the library screen next starts.
    static std::vector<Request> pending;

    static constexpr const char* notMidiText = "Only MIDI files (.mid) can be added to My musics: ";
    static constexpr const char* importingText = "Importing ";
    // Why the file could not become a piece, as the learner reads it.
    static std::string failureText(const std::string& path, const std::string& reason);

    // Design data; the hint manager may be missing (nothing is then shown).
    ServerMusicManager* serverMusicManager = nullptr;
    HintManager* hintManager = nullptr;
    MidiImportCard* card = nullptr;

    void start() override;
    void update() override;

private:
    ServerMusicManager& library() const {
        return required(serverMusicManager, "serverMusicManager");
    }
    void importAll(const std::vector<Request>& requests);
    // Imports the files queued, then lists the library again if any was stored.
    Routine importQueued();
    // Stores the file's piece; false (with the reason in the dialog) when it
    // could not be.
    bool stored(const std::string& path, const std::function<std::string()>& store);
    void explain(const std::string& message);
    void say(const std::string& message);

    std::vector<Request> queue_;
    bool importing_ = false;
};

} // namespace ks
