/*
 * Takes in MIDI files by two ways. start() queues the files left in the static pending list, and
 * one routine works through the queue, reading and storing each file on a worker and waiting for
 * it before the next. The library is listed again once, at the end, if at least one file was
 * stored. Files dropped on the window bypass the queue: update() hands each path to the import
 * card.
 */
#include "app/screens/MyMusicImport.h"

#include "app/screens/MidiImportCard.h"

#include "library/HintManager.h"
#include "library/MidiFileImport.h"
#include "library/ServerMusicManager.h"
#include "midifile/MidiImporter.h"
#include "midifile/MidiReader.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Worker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace ks {

namespace {

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::vector<MyMusicImport::Request> MyMusicImport::pending;

void MyMusicImport::start() {
    // The exchange empties the static list, so the next opening of the library does not import the
    // same files again.
    importAll(std::exchange(pending, {}));
}

void MyMusicImport::update() {
    for (const std::string& path : engine().input().droppedFiles()) {
        required(card, "card").open(path);
    }
}

std::string MyMusicImport::failureText(const std::string& path, const std::string& reason) {
    return fileName(path) + " could not be added to My musics. " + reason;
}

void MyMusicImport::importAll(const std::vector<Request>& requests) {
    queue_.insert(queue_.end(), requests.begin(), requests.end());
    // One routine at a time: while importing_ is set, its loop picks up whatever is added to the
    // queue.
    if (!queue_.empty() && !importing_) {
        startRoutine(importQueued());
    }
}

// A file of 100,000 notes takes longer to read than a frame lasts.
Routine MyMusicImport::importQueued() {
    importing_ = true;
    bool any = false;
    while (!queue_.empty()) {
        // A copy, since the erase below destroys the queue's entry while path and the worker still
        // need the request.
        const Request request = queue_.front();
        const std::string& path = request.path;
        queue_.erase(queue_.begin());
        if (!midi::hasMidiExtension(path)) {
            explain(notMidiText + fileName(path));
            continue;
        }
        say(importingText + fileName(path) + "\u2026");
        Worker<std::string> job(
            [store = library().store(), request] {
                return MidiFileImport::store(
                    store, request.path,
                    MidiImporter({request.track, request.transpose}).importFile(request.path));
            },
            engine().settlesWork());
        co_await workDone(job);
        // The result is taken inside stored(), so that a runtime_error from take() becomes the
        // failure text and the loop goes on with the next file.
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
        // store() runs before the log call it is an argument of, so a throw leaves no "Imported"
        // line.
        Log::info("Imported ", path, " as ", store());
        return true;
    } catch (const std::runtime_error& error) {
        // MidiImportError says what is wrong with the file; the others are writes that failed.
        explain(failureText(path, error.what()));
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
