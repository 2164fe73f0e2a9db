#include "app/screens/MyMusicImport.h"

#include "library/HintManager.h"
#include "library/MidiFileImport.h"
#include "library/ServerMusicManager.h"
#include "library/WorkerJob.h"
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
    queue_.insert(queue_.end(), paths.begin(), paths.end());
    if (!queue_.empty() && !importing_) {
        startRoutine(importQueued());
    }
}

// A file of 100,000 notes takes longer to read than a frame lasts.
Routine MyMusicImport::importQueued() {
    importing_ = true;
    bool any = false;
    while (!queue_.empty()) {
        const std::string path = queue_.front();
        queue_.erase(queue_.begin());
        if (!isMidiFile(path)) {
            explain(notMidiText + fileName(path));
            continue;
        }
        say(importingText + fileName(path) + "\u2026");
        WorkerJob<std::string> job(
            [store = library().store(), path] {
                return MidiFileImport::store(store, path, MidiImporter().importFile(path));
            },
            settleWorkers);
        co_await job.done();
        if (stored(path, [&job] { return job.take(); })) {
            any = true;
            if (hintManager) {
                hintManager->onOk();
            }
        }
    }
    importing_ = false;
    if (any) {
        library().initializeMusicList();
    }
}

bool MyMusicImport::stored(const std::string& path, const std::function<std::string()>& store) {
    try {
        Log::info("Imported ", path, " as ", store());
        return true;
    } catch (const std::runtime_error& error) {
        // MidiImportError says what is wrong with the file; the others are writes that failed.
        explain(fileName(path) + " could not be added to My musics. " + error.what());
        return false;
    }
}

void MyMusicImport::explain(const std::string& message) {
    Log::error(message);
    say(message);
}

void MyMusicImport::say(const std::string& message) {
    if (hintManager) {
        hintManager->showDialog(message);
    }
}

} // namespace ks
