#include "app/screens/MyMusicImport.h"

#include "library/HintManager.h"
#include "library/MidiFileImport.h"
#include "library/ServerMusicManager.h"
#include "midifile/MidiImporter.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace ks {

namespace {

bool isMidiFile(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mid" || extension == ".midi";
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::vector<std::string> MyMusicImport::pending;

void MyMusicImport::start() {
    importAll(std::exchange(pending, {}));
}

void MyMusicImport::update() {
    importAll(engine().input().droppedFiles());
}

void MyMusicImport::importAll(const std::vector<std::string>& paths) {
    bool stored = false;
    for (const std::string& path : paths) {
        stored = importFile(path) || stored;
    }
    if (stored) {
        library().initializeMusicList();
    }
}

bool MyMusicImport::importFile(const std::string& path) {
    if (!isMidiFile(path)) {
        explain(notMidiText + fileName(path));
        return false;
    }
    try {
        const std::string id =
            MidiFileImport::store(library().musicPath(), path, MidiImporter().importFile(path));
        Log::info("Imported ", path, " as ", id);
        return true;
    } catch (const std::runtime_error& error) {
        // MidiImportError says what is wrong with the file; the others are writes that failed.
        explain(fileName(path) + " could not be added to My musics. " + error.what());
        return false;
    }
}

void MyMusicImport::explain(const std::string& message) {
    Log::error(message);
    if (hintManager) {
        hintManager->showDialog(message);
    }
}

} // namespace ks
