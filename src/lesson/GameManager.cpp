/*
 * Runs the lesson for one piece, or free play without one. After loading and fitting the piece it
 * goes round a cycle: a part is played to the learner, the learner repeats it key by key, and the
 * finished repetition moves the progress on and starts the next part. Playback and judging share
 * currentNote, the place in the piece, and isPlayingLesson, which shuts out the learner's presses
 * until userStart. When the piece is wider than the keyboard, a window of white keys follows the
 * notes. The static piece data has to be set through init before the controller starts.
 */
#include "lesson/GameManager.h"

#include "data/FileParser.h"
#include "data/KeyList.h"
#include "data/Pitch.h"
#include "data/ScreenNames.h"
#include "keyboard/UIPiano.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Worker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "widgets/MultiImageButton.h"
#include "widgets/NotificationManager.h"
#include "widgets/UICountdown.h"
#include "widgets/UIHand.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ks {

namespace {
// The range free play fits the keyboard to, widened to the screen as a piece's is.
constexpr std::array<const char*, 2> freePlayRange = {"C4", "B4"};

// Green marks notes of the playback, right presses and free play, red a wrong press, and yellow
// the expected note when it blinks as a hint.
const Color green{0.0f, 1.0f, 0.0f, 1.0f};
const Color red{1.0f, 0.0f, 0.0f, 1.0f};
const Color yellow{1.0f, 0.85f, 0.0f, 1.0f};

// Dialogs and notices are not among the parts requireDesignData checks, so a missing one is passed
// over here.
void setActive(Object* object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

// A file that cannot be sized is read in the frame, whose reading says why.
bool readsOffTheFrame(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size > GameManager::readAtOnceBytes;
}
} // namespace

std::string GameManager::musicFile;
std::optional<std::string> GameManager::musicMetaFile;
std::string GameManager::musicName;

// The parameters hide the static members of the same names, hence the qualified assignments.
// Without a metaFile, startSequence fills in a default path, which then stays until the next init.
void GameManager::init(std::string musicFile, std::optional<std::string> metaFile,
                       std::string musicName) {
    GameManager::musicFile = std::move(musicFile);
    GameManager::musicMetaFile = std::move(metaFile);
    GameManager::musicName = std::move(musicName);
}

void GameManager::awake() {
    // Checked before anything is wired, so that a controller missing a part
    // leaves no callback behind on the parts it has.
    requireDesignData();
    if (musicNameText) {
        musicNameText->text = musicName;
    }
    // A key past the end of the note-name table has no note to sound or judge.
    keyboard().onKeyPress =
        whileAlive(*this, [](GameManager& self, const NoteName& note, float velocity) {
            if (note) {
                self.onPianoUIKeyPress(*note, velocity);
            }
        });
    keyboard().onKeyUnPress = whileAlive(*this, [](GameManager& self, const NoteName& note) {
        if (note) {
            self.onPianoUIKeyUnPress(*note);
        }
    });
    // Any value but 0 means easy mode, which is also the default when nothing has been stored.
    isEasyMode = engine().settings().getInt("isEasyMode", 1);
    modeButton().setCallback(
        whileAlive(*this, [](GameManager& self, int n) { self.onModeChange(n); }));
    modeButton().activeImage = isEasyMode;
    modeButton().showImage();
    updateModeCaption();
}

void GameManager::requireDesignData() const {
    // These accessors are called for their checks alone; what they return is dropped.
    keyboard();
    sound();
    player();
    countdown();
    hand();
    modeButton();
    playingImage();
    for (std::size_t i = 0; i < nextNotes.size(); ++i) {
        nextNoteLabel(i);
    }
}

Text& GameManager::nextNoteLabel(std::size_t i) const {
    return required(nextNotes[i], "nextNotes[" + std::to_string(i) + "]");
}

void GameManager::start() {
    startRoutine(startSequence());
}

Routine GameManager::startSequence() {
    if (!musicMetaFile) {
        musicMetaFile = Files::join(engine().dataDirectory(), "tmp.meta");
        Log::info("musicMetaFile=", *musicMetaFile);
    }
    // Free play ends the sequence here and never gets a learningManager. Much of the code below
    // tests for that manager and does without a lesson when there is none.
    if (freePlay) {
        // With no piece, the keys of the middle octaves fill the screen's
        // width at the size a piece would have them.
        fitKeyboard(
            {KeyList::findNoteIndex(freePlayRange[0]), KeyList::findNoteIndex(freePlayRange[1])},
            std::nullopt);
        co_return;
    }
    Log::info("starting lesson ", musicFile);
    for (int i = 0; i < 3; ++i) {
        co_await nextFrame();
    }
    if (!readsOffTheFrame(musicFile)) {
        loadMusic(FileParser::load(musicFile));
    } else {
        // The notice goes before the result is taken: a file that cannot be
        // read ends the sequence with its error line, as in the frame.
        setActive(loadingNotice, true);
        // The task captures its own copy of the path, so it does not read the static musicFile
        // while it works.
        Worker<MusicData> reading([path = musicFile] { return FileParser::load(path); },
                                  engine().settlesWork());
        co_await workDone(reading);
        setActive(loadingNotice, false);
        loadMusic(reading.take());
    }
    updateNotification(false);
}

void GameManager::update() {
    // A window that changes size resizes the keyboard's area (its sizer);
    // the keyboard then fits the piece to the new width. The refit may rename
    // the keys, so the next-note labels are named again.
    if (fittedFor_ && *fittedFor_ != currentFit()) {
        fitKeyboard(fittedRange_, currentPart());
        updateNextNotes();
    }
}

GameManager::Fit GameManager::currentFit() const {
    const ScreenMetrics& screen = engine().screen();
    return {keyboard().object().parent()->rect.sizeDelta, screen.widthPixels, screen.dpi};
}

void GameManager::fitKeyboard(const std::array<int, 2>& range,
                              const std::optional<LearningPart>& part) {
    const MusicAnalyser::WhiteKeys fit = musicAnalyser.fitRange(keyboard(), range);
    const int keys = MusicAnalyser::touchKeyCount(keyboard());
    window_.reset();
    // When the whole range fits, no window is kept, and showPart and keepInView then do nothing.
    if (fit.count() <= keys) {
        MusicAnalyser::showRange(keyboard(), fit);
    } else {
        // The keys keep the piece's names, so that a key's label stays the
        // same from part to part.
        window_.emplace(fit.minNote, fit.maxNote, keys);
        // Dividing and multiplying by 7 rounds down to the first white key of the octave: a
        // minNote of 16 gives 14. A window starting at 18 then lies 18 - 14 = 4 white keys to the
        // right of the keyboard's left end.
        windowOrigin_ = fit.minNote / 7 * 7;
        // The window is moved to the part before the keyboard is placed. The glide that showPart
        // may start is ended by setWidth below, which puts the keyboard at the window at once.
        if (part) {
            showPart(*part);
        }
        keyboard().setFirstOctaveNum(fit.minNote / 7);
        keyboard().setWidth(keys, window_->start() - windowOrigin_);
    }
    fittedRange_ = range;
    fittedFor_ = currentFit();
}

std::optional<LearningPart> GameManager::currentPart() const {
    return learningManager ? std::optional(learningManager->getLastLearningPart()) : std::nullopt;
}

void GameManager::showPart(const LearningPart& part) {
    if (!window_) {
        return;
    }
    // For the notes E4, C4, G4 this finds C4 as lowest, G4 as highest and E4 as first. Names that
    // give no pitch are skipped, and a part without a pitch leaves the window where it is.
    std::optional<Pitch> lowest;
    std::optional<Pitch> highest;
    std::optional<Pitch> first;
    const int end = std::min(part.endPos, static_cast<int>(currentMusicData.notes.size()));
    for (int i = std::max(part.startPos, 0); i < end; ++i) {
        if (const auto note =
                Pitch::fromName(currentMusicData.notes[static_cast<std::size_t>(i)].name)) {
            lowest = std::min(lowest.value_or(*note), *note);
            highest = std::max(highest.value_or(*note), *note);
            first = first.value_or(*note);
        }
    }
    if (first) {
        window_->cover(*lowest, *highest, *first);
        glideToWindow();
    }
}

void GameManager::keepInView(const std::string& note) {
    const auto pitch = Pitch::fromName(note);
    // The keyboard glides only when follow reports true, so a note that needs no move does not
    // restart a glide.
    if (window_ && pitch && window_->follow(*pitch)) {
        glideToWindow();
    }
}

void GameManager::glideToWindow() {
    keyboard().glideTo(window_->start() - windowOrigin_);
}

void GameManager::loadMusic(MusicData music) {
    currentMusicData = std::move(music);
    // The names are checked before anything is built on the notes; a refused piece leaves this
    // method by an exception.
    refuseNotesOutsideTheTable();
    // The manager is kept only once the piece has been fitted, so that a piece
    // that cannot be played leaves no lesson behind that a button could grow
    // and save.
    auto manager = std::make_unique<LearningManager>(currentMusicData, musicMetaFile);
    // The part is taken from the local manager and handed on, because currentPart would still find
    // no learningManager during the fit.
    const LearningPart part = manager->getLastLearningPart();
    fitKeyboard(musicAnalyser.validateMusicAndGetMinMaxNotes(soundingNotes()), part);
    learningManager = std::move(manager);
    if (onLessonLoaded) {
        onLessonLoaded(learningManager->progress());
    }

    player().setMusic(currentMusicData.notes);
    player().onButtonPress =
        whileAlive(*this, [](GameManager& self, const std::string& note, float velocity) {
            self.onPianoPlayerKeyPress(note, velocity);
        });
    player().onButtonUnPress = whileAlive(*this, [](GameManager& self, const std::string& note) {
        self.onPianoPlayerKeyUnPress(note);
    });
    // This has to follow both the fit, which gives the keys their labels, and the keeping of the
    // manager, whose part bounds the notes shown.
    updateNextNotes();
    updateNoteCountText(part);
    startRoutine(playLessonMusic(part));
}

void GameManager::refuseNotesOutsideTheTable() {
    const std::vector<NoteData>& notes = currentMusicData.notes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // An empty name is a silent note and is allowed; any other name has to be in the note-name
        // table.
        if (notes[i].name.empty() || KeyList::findNoteIndex(notes[i].name) >= 0) {
            continue;
        }
        // Counted from 1, as the editor shows the notes to the piece's author.
        const std::string message = "Note " + std::to_string(i + 1) + " is \"" + notes[i].name +
                                    "\": no key has that name.";
        if (pieceProblemText) {
            pieceProblemText->text = message;
        }
        setActive(pieceProblem, true);
        throw std::runtime_error(musicFile + ": " + message);
    }
}

// Silent notes have no place on the keyboard, so the range is worked out from the others, in their
// order.
std::vector<NoteData> GameManager::soundingNotes() const {
    std::vector<NoteData> sounding;
    for (const NoteData& note : currentMusicData.notes) {
        if (!note.name.empty()) {
            sounding.push_back(note);
        }
    }
    return sounding;
}

bool GameManager::isSilent(int noteNumber) const {
    // There is no range check here: noteNumber has to be a valid index into the piece's notes.
    return currentMusicData.notes[static_cast<std::size_t>(noteNumber)].name.empty();
}

void GameManager::passSilentNotes() {
    // Stopping at endPos keeps the test for a finished part simple: currentNote equals endPos,
    // even when the part closes with silent notes.
    const int end = learningManager->getLastLearningPart().endPos;
    while (currentNote < end && isSilent(currentNote)) {
        ++currentNote;
    }
}

// The part is taken by value because the routine goes on after its caller has returned, and
// callers pass local variables or temporaries.
Routine GameManager::playLessonMusic(LearningPart part) {
    Log::info("playLessonMusic ", part.startPos, "  ", part.endPos);
    setActive(readyDialog, false);
    // Set before updateNextNotes below, which would otherwise move the window to the needed note
    // as if it were the learner's turn.
    isPlayingLesson = true;
    playingImage().picture = showPlayingON;
    showPart(part);
    currentNote = part.startPos;
    updateNextNotes();
    co_await seconds(1.0);
    // The player hosts the playback, so its end may come after this controller.
    player().startRoutine(
        player().playMusic(part.endPos, part.startPos, whileAlive(*this, [](GameManager& self) {
                               // Easy mode hands over to the learner at once. Hard mode shows the
                               // ready dialog first, and isPlayingLesson stays set through the
                               // dialog and the countdown, so presses are ignored until userStart.
                               if (self.isEasyMode != 0) {
                                   self.userStart();
                               } else {
                                   setActive(self.readyDialog, true);
                               }
                           })));
}

// A piece wider than the keyboard still plays to its end: its notes whose
// keys are not on screen show at the keyboard's edge.
void GameManager::onPianoPlayerKeyPress(const std::string& note, float velocity) {
    sound().onButtonPress(note, velocity);
    // This only starts a glide. The key may still be off screen when it is lit, in which case the
    // edge marker lights too; the release puts out both.
    keepInView(note);
    // setKeyHighlight throws for a note it cannot show, which would break into the playback; such
    // a note is only heard.
    if (keyboard().canShow(note)) {
        keyboard().setKeyHighlight(note, green);
    }
}

void GameManager::onPianoPlayerKeyUnPress(const std::string& note) {
    sound().onButtonUnPress(note);
    if (keyboard().canShow(note)) {
        keyboard().resetKeyHighlight(note);
    }
}

void GameManager::actionReadyToPlay() {
    setActive(readyDialog, false);
    startRoutine(readyThenCountdown());
}

Routine GameManager::readyThenCountdown() {
    co_await seconds(0.5);
    // Made first: a countdown that cannot count must not hide the keyboard.
    // Hosted here, so its callback ends with this controller.
    Routine count = countdown().start(3, [this] {
        startRoutine(keyboard().fadeIn());
        userStart();
    });
    startRoutine(keyboard().fadeOut());
    startRoutine(std::move(count));
}

void GameManager::userStart() {
    isPlayingLesson = false;
    playingImage().picture = showPlayingOFF;
    hand().hide();
    if (learningManager) {
        // A part may open with silent notes, which no key press could ever get past.
        passSilentNotes();
        updateNextNotes();
        // A part of silent notes alone asks for nothing.
        if (currentNote == learningManager->getLastLearningPart().endPos) {
            finishRepetition();
            return;
        }
    }
    showFingerOf(neededNote());
}

// Null in free play, before the piece is loaded and past its last note. The pointer leads into
// currentMusicData.notes, so it must not be kept across a change of the piece.
const NoteData* GameManager::neededNote() const {
    if (!learningManager || currentNote < 0 ||
        currentNote >= static_cast<int>(currentMusicData.notes.size())) {
        return nullptr;
    }
    return &currentMusicData.notes[static_cast<std::size_t>(currentNote)];
}

void GameManager::showFingerOf(const NoteData* note) {
    // A finger of 0 stands for no fingering, and the hand is then left as it is.
    if (note && note->finger != 0) {
        hand().showFinger(note->finger);
    }
}

void GameManager::onPianoUIKeyPress(const std::string& note, float velocity) {
    if (isPlayingLesson) {
        return;
    }
    sound().onButtonPress(note, velocity);
    if (freePlay) {
        keyboard().setKeyHighlight(note, green);
        return;
    }
    const NoteData* expected = neededNote();
    if (!expected) {
        return;
    }
    // Reported before the counters move, so a listener hears of the press while currentNote still
    // stands at the judged note.
    if (onJudgedPress) {
        onJudgedPress(note == expected->name);
    }
    if (note == expected->name) {
        failedPlayCount = 0;
        keyboard().setKeyHighlight(note, green);
        ++currentNote;
        passSilentNotes();
        hand().hide();
        if (currentNote == learningManager->getLastLearningPart().endPos) {
            // The repetition is not finished here but in onPianoUIKeyUnPress, after the release
            // has ended the note's sound and colour. Otherwise the next part would begin with the
            // key still down.
            playMusicOnUnpress = true;
        } else {
            showFingerOf(neededNote());
        }
        updateNextNotes();
        return;
    }
    ++failedPlayCount;
    keyboard().setKeyHighlight(note, red);
    // The hint comes with the third wrong press in a row and with each further one; a right press
    // sets the count back to 0.
    if (failedPlayCount > 2) {
        startRoutine(blinkNote(expected->name));
    }
}

void GameManager::onPianoUIKeyUnPress(const std::string& note) {
    // Only a note that the sound holds as pressed is released; any other release changes neither
    // colours nor progress.
    if (!sound().isPressed(note)) {
        return;
    }
    sound().onButtonUnPress(note);
    keyboard().resetKeyHighlight(note);
    if (!playMusicOnUnpress) {
        return;
    }
    // Cleared first, so that one finished part is counted once even when several keys are let go
    // after it.
    playMusicOnUnpress = false;
    finishRepetition();
}

// Needs a learningManager. userStart tests for it, and the release handler gets here only after a
// judged press, which needs one too.
void GameManager::finishRepetition() {
    const auto part = learningManager->increaseProgress();
    updateProgressNotice();
    if (onPartPlayed) {
        onPartPlayed(learningManager->progress());
    }
    // No part means that the progress cannot grow further: the piece is done.
    if (part) {
        nextPlayingIteration(*part);
    } else {
        // updateNoteCountText never fills the bar: for a last part ending at 20 of 20 notes it
        // gives 19 / 20 = 0.95.
        updatePieceProgress(1.0);
        setActive(doneDialog, true);
        updateNotification(true);
    }
}

void GameManager::nextPlayingIteration(const LearningPart& part) {
    updateNoteCountText(part);
    startRoutine(playLessonMusic(part));
}

// The name is copied into the routine, since the caller passes a reference into the note list and
// the blinking goes on over several frames. Each of the two flashes ends with a reset, so no
// yellow stays behind.
Routine GameManager::blinkNote(std::string note) {
    keyboard().setKeyHighlight(note, yellow);
    co_await seconds(0.1);
    keyboard().resetKeyHighlight(note);
    co_await seconds(0.1);
    keyboard().setKeyHighlight(note, yellow);
    co_await seconds(0.1);
    keyboard().resetKeyHighlight(note);
}

// The labels show the notes to press: silent ones are passed over.
void GameManager::updateNextNotes() {
    // Without a lesson the end is 0, which empties the labels.
    const int end = learningManager ? std::min(learningManager->getLastLearningPart().endPos,
                                               static_cast<int>(currentMusicData.notes.size()))
                                    : 0;
    int index = std::max(currentNote, 0);
    for (std::size_t i = 0; i < nextNotes.size(); ++i) {
        // If currentNote is 4 and note 5 is silent, the labels show notes 4, 6 and 7 and so on.
        // Labels left over at the part's end become empty.
        while (index < end && isSilent(index)) {
            ++index;
        }
        nextNoteLabel(i).text =
            index < end ? keyboard().getKeyNumberName(
                              currentMusicData.notes[static_cast<std::size_t>(index++)].name)
                        : "";
    }
    // During playback the played notes move the window instead, so the needed note does so only on
    // the learner's turn.
    if (const NoteData* note = neededNote(); note && !isPlayingLesson) {
        keepInView(note->name);
    }
}

void GameManager::updateNoteCountText(const std::optional<LearningPart>& part) {
    if (noteCountText && part) {
        // A part from 4 to 12 with a sliceLenght of 16 reads "8 / 16".
        noteCountText->text = std::to_string(part->endPos - part->startPos) + " / " +
                              std::to_string(part->sliceLenght);
    }
    if (part && !currentMusicData.notes.empty()) {
        updatePieceProgress(static_cast<double>(part->endPos - 1) /
                            static_cast<double>(currentMusicData.notes.size()));
    }
}

void GameManager::updatePieceProgress(double share) {
    if (pieceProgressFill) {
        // The clamp also takes care of an endPos of 0, whose share would be negative.
        pieceProgressFill->rect.anchorMax.x = static_cast<float>(std::clamp(share, 0.0, 1.0));
        markChanged();
    }
}

void GameManager::updateNotification(bool isDone) {
    if (const auto reminder = NotificationManager::instance) {
        reminder->replaceNotifications(musicName, isDone);
    }
}

void GameManager::updateProgressNotice() {
    // Called after each step of progress, so the notice goes away again once a later save
    // succeeds.
    setActive(progressNotice, learningManager && !learningManager->progressSaved());
}

void GameManager::updateModeCaption() {
    if (modeCaption) {
        modeCaption->text = isEasyMode != 0 ? "Easy" : "Hard";
    }
}

void GameManager::toMenu() {
    engine().loadScreen(screens::library);
}

void GameManager::stopPlayback(bool includingOwnRoutines) {
    if (includingOwnRoutines) {
        stopAllRoutines();
    }
    player().stop();
    // Stopping sends no release for each sounding note, so the colours are cleared for the whole
    // keyboard right after.
    sound().stop();
    keyboard().resetKeyHighlightAll();
    restoreKeyboardAfterCountdown();
}

void GameManager::restoreKeyboardAfterCountdown() {
    // A countdown cut short never calls back; without this the learner would
    // be left without a keyboard.
    countdown().object().setActive(false);
    keyboard().object().setActive(true);
}

void GameManager::actionReplay() {
    stopPlayback(true);
    if (learningManager) {
        // The progress is left alone: the same part is played again from its start.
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
    // This controller's own routines are spared at first, because before the lesson exists they
    // include startSequence, which still has to load it.
    stopPlayback(false);
    if (!learningManager) {
        return;
    }
    std::optional<LearningPart> part = learningManager->increaseProgress();
    updateProgressNotice();
    // At the end of the piece there is no larger part, and decreaseProgress supplies the one to
    // play instead.
    if (!part) {
        part = learningManager->decreaseProgress();
    }
    updateNoteCountText(part);
    // Now that a lesson is certain, an earlier playLessonMusic or countdown has to end, or it
    // would run on beside the new playback.
    stopAllRoutines();
    startRoutine(playLessonMusic(*part));
}

void GameManager::onModeChange(int n) {
    isEasyMode = n;
    engine().settings().setInt("isEasyMode", n);
    updateModeCaption();
    setActive(readyDialog, false);
    // The mode is looked at when a playback ends, so playing the part again lets the new mode
    // decide how the learner's turn begins.
    actionReplay();
}

} // namespace ks
