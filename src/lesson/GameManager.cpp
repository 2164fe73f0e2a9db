#include "lesson/GameManager.h"

#include "data/FileParser.h"
#include "keyboard/UIPiano.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "widgets/MultiImageButton.h"
#include "widgets/NotificationManager.h"
#include "widgets/UICountdown.h"
#include "widgets/UIHand.h"

namespace ks {

namespace {
const Color green{0.0f, 1.0f, 0.0f, 1.0f};
const Color red{1.0f, 0.0f, 0.0f, 1.0f};
const Color yellow{1.0f, 0.85f, 0.0f, 1.0f};

void setActive(Object* object, bool active) {
    if (object) {
        object->setActive(active);
    }
}
} // namespace

std::string GameManager::musicFile;
std::optional<std::string> GameManager::musicMetaFile;
std::string GameManager::musicName;

void GameManager::init(std::string musicFile, std::optional<std::string> metaFile,
                       std::string musicName) {
    GameManager::musicFile = std::move(musicFile);
    GameManager::musicMetaFile = std::move(metaFile);
    GameManager::musicName = std::move(musicName);
}

void GameManager::awake() {
    if (musicNameText) {
        musicNameText->text = musicName;
    }
    // A key past the end of the note-name table has no note to sound or judge.
    uiPiano->onKeyPress = [this](const std::optional<std::string>& note) {
        if (note) {
            onPianoUIKeyPress(*note);
        }
    };
    uiPiano->onKeyUnPress = [this](const std::optional<std::string>& note) {
        if (note) {
            onPianoUIKeyUnPress(*note);
        }
    };
    isEasyMode = engine().settings().getInt("isEasyMode", 1);
    gameModeButton->setCallback([this](int n) { onModeChange(n); });
    gameModeButton->activeImage = isEasyMode;
    gameModeButton->showImage();
}

void GameManager::start() {
    startRoutine(startSequence());
}

Routine GameManager::startSequence() {
    if (!musicMetaFile) {
        musicMetaFile = Files::join(engine().dataDirectory(), "tmp.meta");
        Log::info("musicMetaFile=", *musicMetaFile);
    }
    if (freePlay) {
        co_return;
    }
    Log::info("starting lesson ", musicFile);
    for (int i = 0; i < 3; ++i) {
        co_await nextFrame();
    }
    loadMusic();
    updateNotification(false);
}

void GameManager::update() {
    // A window that changes size resizes the keyboard's area (its sizer);
    // the keyboard then fits the piece to the new width.
    if (learningManager && fittedFor_ != currentFit()) {
        fitKeyboard(fittedRange_);
    }
}

GameManager::Fit GameManager::currentFit() const {
    const ScreenMetrics& screen = engine().screen();
    return {uiPiano->object().parent()->rect.sizeDelta, screen.widthPixels, screen.dpi};
}

void GameManager::fitKeyboard(const std::array<int, 2>& range) {
    musicAnalyser.setPianoPos(*uiPiano, range);
    fittedRange_ = range;
    fittedFor_ = currentFit();
}

void GameManager::loadMusic() {
    currentMusicData = FileParser::load(musicFile);
    // The manager is kept only once the piece has been fitted, so that a piece
    // that cannot be played leaves no lesson behind that a button could grow
    // and save.
    auto manager = std::make_unique<LearningManager>(currentMusicData, musicMetaFile);
    const LearningPart part = manager->getLastLearningPart();
    fitKeyboard(musicAnalyser.validateMusicAndGetMinMaxNotes(currentMusicData.notes));
    learningManager = std::move(manager);

    pianoPlayer->setMusic(currentMusicData.notes);
    pianoPlayer->onButtonPress = [this](const std::string& note, float velocity) {
        onPianoPlayerKeyPress(note, velocity);
    };
    pianoPlayer->onButtonUnPress = [this](const std::string& note) {
        onPianoPlayerKeyUnPress(note);
    };
    updateNextNotes();
    updateNoteCountText(part);
    startRoutine(playLessonMusic(part));
}

Routine GameManager::playLessonMusic(LearningPart part) {
    Log::info("playLessonMusic ", part.startPos, "  ", part.endPos);
    setActive(readyDialog, false);
    isPlayingLesson = true;
    showPlaying->picture = showPlayingON;
    currentNote = part.startPos;
    updateNextNotes();
    co_await seconds(1.0);
    pianoPlayer->startRoutine(pianoPlayer->playMusic(part.endPos, part.startPos, [this] {
        if (isEasyMode != 0) {
            userStart();
        } else {
            setActive(readyDialog, true);
        }
    }));
}

// A piece wider than the keyboard still plays to its end: its notes without
// a key are heard but not lit.
void GameManager::onPianoPlayerKeyPress(const std::string& note, float velocity) {
    piano->onButtonPress(note, velocity);
    if (uiPiano->keys.contains(note)) {
        uiPiano->setKeyHighlight(note, green);
    }
}

void GameManager::onPianoPlayerKeyUnPress(const std::string& note) {
    piano->onButtonUnPress(note);
    if (uiPiano->keys.contains(note)) {
        uiPiano->resetKeyHighlight(note);
    }
}

void GameManager::actionReadyToPlay() {
    setActive(readyDialog, false);
    startRoutine(readyThenCountdown());
}

Routine GameManager::readyThenCountdown() {
    co_await seconds(0.5);
    startRoutine(uiPiano->fadeOut());
    startRoutine(uiCountdown->start(3, [this] {
        startRoutine(uiPiano->fadeIn());
        userStart();
    }));
}

void GameManager::userStart() {
    isPlayingLesson = false;
    showPlaying->picture = showPlayingOFF;
    uiHand->hide();
    showFingerOf(neededNote());
}

const NoteData* GameManager::neededNote() const {
    if (!learningManager || currentNote < 0 ||
        currentNote >= static_cast<int>(currentMusicData.notes.size())) {
        return nullptr;
    }
    return &currentMusicData.notes[static_cast<std::size_t>(currentNote)];
}

void GameManager::showFingerOf(const NoteData* note) {
    if (note && note->finger != 0) {
        uiHand->showFinger(note->finger);
    }
}

void GameManager::onPianoUIKeyPress(const std::string& note) {
    if (isPlayingLesson) {
        return;
    }
    piano->onButtonPress(note, 1.0f);
    if (freePlay) {
        uiPiano->setKeyHighlight(note, green);
        return;
    }
    const NoteData* expected = neededNote();
    if (!expected) {
        return;
    }
    if (note == expected->name) {
        failedPlayCount = 0;
        uiPiano->setKeyHighlight(note, green);
        ++currentNote;
        uiHand->hide();
        if (currentNote == learningManager->getLastLearningPart().endPos) {
            playMusicOnUnpress = true;
        } else {
            showFingerOf(neededNote());
        }
        updateNextNotes();
        return;
    }
    ++failedPlayCount;
    uiPiano->setKeyHighlight(note, red);
    if (failedPlayCount > 2) {
        startRoutine(blinkNote(expected->name));
    }
}

void GameManager::onPianoUIKeyUnPress(const std::string& note) {
    if (!piano->isPressed(note)) {
        return;
    }
    piano->onButtonUnPress(note);
    uiPiano->resetKeyHighlight(note);
    if (!playMusicOnUnpress) {
        return;
    }
    playMusicOnUnpress = false;
    if (const auto part = learningManager->increaseProgress()) {
        nextPlayingIteration(*part);
    } else {
        setActive(doneDialog, true);
        updateNotification(true);
    }
}

void GameManager::nextPlayingIteration(const LearningPart& part) {
    updateNoteCountText(part);
    startRoutine(playLessonMusic(part));
}

Routine GameManager::blinkNote(std::string note) {
    uiPiano->setKeyHighlight(note, yellow);
    co_await seconds(0.1);
    uiPiano->resetKeyHighlight(note);
    co_await seconds(0.1);
    uiPiano->setKeyHighlight(note, yellow);
    co_await seconds(0.1);
    uiPiano->resetKeyHighlight(note);
}

void GameManager::updateNextNotes() {
    const int remaining =
        learningManager ? learningManager->getLastLearningPart().endPos - currentNote : 0;
    for (std::size_t i = 0; i < nextNotes.size(); ++i) {
        const int index = currentNote + static_cast<int>(i);
        const bool shown = static_cast<int>(i) < remaining && index >= 0 &&
                           index < static_cast<int>(currentMusicData.notes.size());
        nextNotes[i]->text = shown
                                 ? uiPiano->getKeyNumberName(
                                       currentMusicData.notes[static_cast<std::size_t>(index)].name)
                                 : "";
    }
}

void GameManager::updateNoteCountText(const std::optional<LearningPart>& part) {
    if (noteCountText && part) {
        noteCountText->text = std::to_string(part->endPos - part->startPos) + " / " +
                              std::to_string(part->sliceLenght);
    }
}

void GameManager::updateNotification(bool isDone) {
    if (const auto reminder = NotificationManager::instance) {
        reminder->replaceNotifications(musicName, isDone);
    }
}

void GameManager::toMenu() {
    engine().loadScreen("ServerMusic");
}

void GameManager::stopPlayback(bool includingOwnRoutines) {
    if (includingOwnRoutines) {
        stopAllRoutines();
    }
    pianoPlayer->stop();
    piano->stop();
    uiPiano->resetKeyHighlightAll();
    restoreKeyboardAfterCountdown();
}

void GameManager::restoreKeyboardAfterCountdown() {
    // A countdown cut short never calls back; without this the learner would
    // be left without a keyboard.
    uiCountdown->object().setActive(false);
    uiPiano->object().setActive(true);
}

void GameManager::actionReplay() {
    stopPlayback(true);
    if (learningManager) {
        startRoutine(playLessonMusic(learningManager->getLastLearningPart()));
    }
}

void GameManager::actionStartLessonFromBegin() {
    stopPlayback(true);
    if (learningManager) {
        const LearningPart part = learningManager->startLessonFromBegin();
        updateNoteCountText(part);
        startRoutine(playLessonMusic(part));
    }
}

void GameManager::actionMoreMaxNote() {
    stopPlayback(false);
    if (!learningManager) {
        return;
    }
    std::optional<LearningPart> part = learningManager->increaseProgress();
    if (!part) {
        part = learningManager->decreaseProgress();
    }
    updateNoteCountText(part);
    stopAllRoutines();
    startRoutine(playLessonMusic(*part));
}

void GameManager::onModeChange(int n) {
    isEasyMode = n;
    engine().settings().setInt("isEasyMode", n);
    setActive(readyDialog, false);
    actionReplay();
}

} // namespace ks
