#pragma once

#include "app/screens/GameScreen.h"
#include "app/screens/ScreenContext.h"
#include "data/FileParser.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "lesson/GameManager.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "support/HeadlessEngine.h"
#include "support/TempDir.h"
#include "widgets/MultiImageButton.h"
#include "widgets/NotificationManager.h"
#include "widgets/UICountdown.h"
#include "widgets/UIHand.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks::test {

// The app's lesson screen on the headless engine: silent voices on the
// engine's clock, a phone-sized screen for the keyboard fitting, pieces and
// progress files written to a temporary folder, and work on other threads
// settled as in a headless run.
class LessonScene {
public:
    // Every wait of the controller and every note time of piece() is a whole
    // number of steps, so checks can name exact frames.
    static constexpr double step = 0.05;
    static constexpr float noteSpacing = 0.5f;
    static constexpr float noteLength = 0.25f;
    // The names piece() cycles through and a key that it never uses.
    static constexpr std::array<const char*, 5> pieceNames = {"C4", "D4", "E4", "F4", "G4"};
    static constexpr const char* foreignNote = "C5";
    static constexpr const char* musicName = "Composer  Piece";

    LessonScene() {
        engine().screen().widthPixels = 1080;
        engine().screen().heightPixels = 1920;
        engine().screen().dpi = 420.0f;
        engine().setSettlesWork(true);
        engine().setAudio(std::make_unique<SilentAudioDevice>(engine().time()));
        PianoSamples::Clips samples;
        for (const char* name : {"C3", "C4", "C5"}) {
            samples.push_back(std::make_shared<const AudioClip>(
                AudioClip{name, 1000, std::vector<float>(3000, 0.25f)}));
        }
        context.pianoSamples.set(std::move(samples));
    }
    // The screen's reminder is app-wide; it must not reach the next test.
    ~LessonScene() { NotificationManager::instance.reset(); }

    // The name piece() gives a note number.
    static std::string nameOf(int noteNumber) {
        return pieceNames[static_cast<std::size_t>(noteNumber) % pieceNames.size()];
    }
    // count notes, noteSpacing apart, with the marked notes beginning slices;
    // the first two carry finger hints 1 and 3.
    static MusicData piece(int count, const std::vector<int>& marked) {
        MusicData music;
        for (int i = 0; i < count; ++i) {
            music.notes.push_back(
                {nameOf(i), noteLength, noteSpacing * static_cast<float>(i), 0, 1.0f, 0, 0});
        }
        for (int i : marked) {
            music.notes[static_cast<std::size_t>(i)].isBreak = 1;
        }
        if (count > 1) {
            music.notes[0].finger = 1;
            music.notes[1].finger = 3;
        }
        return music;
    }

    std::string writePiece(const MusicData& music) const {
        FileParser::save(music, musicPath);
        return musicPath;
    }
    std::string storeProgress(int progress) const {
        MusicMeta meta;
        meta.progress = progress;
        FileParser::saveMeta(meta, metaPath);
        return metaPath;
    }

    // Hands the files over as the library does, then builds the "Game" screen
    // with the app's design data; alter, when given, changes that design data
    // before the screen is awoken.
    void open(const std::string& musicFile, const std::optional<std::string>& metaFile,
              bool freePlay = false, const std::function<void(GameManager&)>& alter = {}) {
        GameManager::init(musicFile, metaFile, musicName);
        headless.build([&](Object& root) {
            GameScreen::build(root, context, freePlay);
            gm = root.getComponentInChildren<GameManager>();
            if (alter) {
                alter(*gm);
            }
        });
    }
    // Clicks the screen's button of that name, as a tap on it would.
    void click(const std::string& button) {
        Object* object = engine().root().find(button);
        ASSERT_NE(object, nullptr) << button;
        object->getComponent<Button>()->click();
    }

    Engine& engine() { return headless.engine(); }
    double now() { return headless.now(); }

    // Runs frames until done() holds, for at most limit seconds.
    bool runUntil(const std::function<bool()>& done, double limit = 30.0) {
        const double end = now() + limit;
        while (!done() && now() < end) {
            headless.frames(1);
        }
        return done();
    }
    // Until the piece is loaded; from then on the player's presses are recorded.
    bool waitForLoad() {
        if (!runUntil([&] { return gm->learningManager != nullptr; })) {
            return false;
        }
        PianoPlayer::PressCallback original = gm->pianoPlayer->onButtonPress;
        gm->pianoPlayer->onButtonPress = [this, original](const std::string& note, float velocity) {
            demonstrated.push_back(note);
            original(note, velocity);
        };
        return true;
    }
    bool waitForTurn() {
        return runUntil([&] { return gm->learningManager && !gm->isPlayingLesson; });
    }

    std::string keyNumber(const std::string& note) const {
        return gm->uiPiano->keys.at(note)->object().name();
    }
    void press(const std::string& note) { gm->uiPiano->pressKey(keyNumber(note)); }
    void release(const std::string& note) { gm->uiPiano->unPressKey(keyNumber(note)); }
    void tap(const std::string& note) {
        press(note);
        release(note);
    }
    Color colour(const std::string& note) const {
        return gm->uiPiano->keys.at(note)->keyImage->color;
    }
    Color designed(const std::string& note) const {
        return gm->uiPiano->keys.at(note)->defaultColor;
    }

    const std::string& noteName(int noteNumber) const {
        return gm->currentMusicData.notes.at(static_cast<std::size_t>(noteNumber)).name;
    }
    // Plays the rest of the current part right, lifting each key; the last
    // release starts the next demonstration.
    void repeatPart() {
        const int left = gm->learningManager->getLastLearningPart().endPos - gm->currentNote;
        for (int i = 0; i < left; ++i) {
            tap(noteName(gm->currentNote));
        }
    }

    std::vector<std::string> lessonLines() const {
        std::vector<std::string> result;
        for (const std::string& line : log.infos()) {
            if (line.starts_with("playLessonMusic ")) {
                result.push_back(line);
            }
        }
        return result;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> result;
        for (const Text* label : gm->nextNotes) {
            result.push_back(label->text);
        }
        return result;
    }
    int storedProgress() const { return FileParser::loadMeta(metaPath).progress; }

    LogCapture log;
    TempDir files;
    const std::string musicPath = files.file("piece.msc");
    const std::string metaPath = files.file("piece.msm");
    HeadlessEngine headless{step};
    GameManager* gm = nullptr;
    // Note names of the player's presses since the piece was loaded.
    std::vector<std::string> demonstrated;

    ScreenContext context;
};

} // namespace ks::test
