#pragma once

#include "data/MusicData.h"
#include "keyboard/KeyboardWindow.h"
#include "keyboard/MusicAnalyser.h"
#include "lesson/LearningManager.h"
#include "platform/Component.h"
#include "platform/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {

class Image;
class MultiImageButton;
class Object;
class Piano;
class PianoPlayer;
class Text;
class UICountdown;
class UIHand;
class UIPiano;

// The controller of the lesson screen: loads the handed-over piece, fits the
// keyboard to it and runs demonstration, learner's turn and judging.
class GameManager : public Component {
public:
    // Hand-over from the library; survives a change of screens.
    static void init(std::string musicFile, std::optional<std::string> metaFile,
                     std::string musicName);
    static std::string musicFile;
    static std::optional<std::string> musicMetaFile;
    static std::string musicName;
    // A music file up to this size is read in the frame that loads it; a
    // larger one (thousands of notes) on a worker thread, with the loading
    // notice shown meanwhile.
    static constexpr std::uintmax_t readAtOnceBytes = 1024 * 1024;

    // Design data. All but the labels noteCountText and musicNameText, the
    // dialogs, progressNotice and loadingNotice must be set; a missing one
    // fails awake with an error line, and a controller that was not set up
    // plays nothing.
    UIPiano* uiPiano = nullptr;
    Piano* piano = nullptr;
    PianoPlayer* pianoPlayer = nullptr;
    std::vector<Text*> nextNotes;
    Object* readyDialog = nullptr;
    UICountdown* uiCountdown = nullptr;
    UIHand* uiHand = nullptr;
    Object* doneDialog = nullptr;
    MultiImageButton* gameModeButton = nullptr;
    // Beside the mode button: "Easy" or "Hard", the mode it is in; may be missing.
    Text* modeCaption = nullptr;
    bool freePlay = false;
    Text* noteCountText = nullptr;
    // Beside noteCountText: a bar whose width is the share of the piece in
    // hand (its anchors' right end); may be missing.
    Object* pieceProgressFill = nullptr;
    Image* showPlaying = nullptr;
    std::string showPlayingON;
    std::string showPlayingOFF;
    Text* musicNameText = nullptr;
    // Shown while the progress cannot be saved (the lesson goes on in memory).
    Object* progressNotice = nullptr;
    // Shown while a large music file is read.
    Object* loadingNotice = nullptr;
    // Shown, with pieceProblemText saying why, instead of a lesson when the
    // piece has a note the keyboard has no key for; either may be missing.
    Object* pieceProblem = nullptr;
    Text* pieceProblemText = nullptr;
    // What the lesson tells whoever keeps a record of it (the app's practice
    // journal); each may be unset. The progress is LearningManager's.
    std::function<void(int progress)> onLessonLoaded;
    std::function<void(bool right)> onJudgedPress;
    std::function<void(int progress)> onPartPlayed;

    // Run-time state.
    MusicData currentMusicData;
    std::unique_ptr<LearningManager> learningManager;
    MusicAnalyser musicAnalyser;
    int isEasyMode = 1;
    bool isPlayingLesson = false;
    int currentNote = 0;
    bool playMusicOnUnpress = false;
    int failedPlayCount = 0;

    void awake() override;
    void start() override;
    void update() override;

    // Buttons.
    void toMenu();
    void actionReplay();
    void actionStartLessonFromBegin();
    void actionMoreMaxNote();
    void actionReadyToPlay();
    void onModeChange(int n);

    // Keyboard and player callbacks.
    // The velocity is the piano's: 1 for a tap on a key.
    void onPianoUIKeyPress(const std::string& note, float velocity = 1.0f);
    void onPianoUIKeyUnPress(const std::string& note);
    void onPianoPlayerKeyPress(const std::string& note, float velocity);
    void onPianoPlayerKeyUnPress(const std::string& note);

    void loadMusic(MusicData music);
    Routine playLessonMusic(LearningPart part);
    void userStart();
    Routine blinkNote(std::string note);
    void updateNextNotes();
    void updateNoteCountText(const std::optional<LearningPart>& part);
    // The notes before the part's last one of all the piece's, or all of them once learned.
    void updatePieceProgress(double share);
    void nextPlayingIteration(const LearningPart& part);
    void updateNotification(bool isDone);
    void updateProgressNotice();
    void updateModeCaption();

private:
    using NoteName = std::optional<std::string>;

    // What the keyboard was last fitted for: its area and the screen.
    struct Fit {
        Vec2 area;
        int screenWidth = 0;
        float dpi = 0.0f;
        friend bool operator==(const Fit&, const Fit&) = default;
    };
    // The editor-set fields that must be set; each throws, naming the field,
    // when it is not.
    UIPiano& keyboard() const { return required(uiPiano, "uiPiano"); }
    Piano& sound() const { return required(piano, "piano"); }
    PianoPlayer& player() const { return required(pianoPlayer, "pianoPlayer"); }
    UICountdown& countdown() const { return required(uiCountdown, "uiCountdown"); }
    UIHand& hand() const { return required(uiHand, "uiHand"); }
    MultiImageButton& modeButton() const { return required(gameModeButton, "gameModeButton"); }
    Image& playingImage() const { return required(showPlaying, "showPlaying"); }
    Text& nextNoteLabel(std::size_t i) const;
    void requireDesignData() const;

    Fit currentFit() const;
    // Fits the keyboard to the piece's range; where that would make the keys
    // too narrow to hit, it shows the part's range at the touch minimum instead.
    void fitKeyboard(const std::array<int, 2>& range, const std::optional<LearningPart>& part);
    std::optional<LearningPart> currentPart() const;
    // With a window: over the part's notes, gliding there.
    void showPart(const LearningPart& part);
    // With a window: brings the note's key in view, gliding there.
    void keepInView(const std::string& note);
    void glideToWindow();

    Routine startSequence();
    Routine readyThenCountdown();
    // Throws, after showing which note it is, for a name outside the note
    // table; a silent note (no name) is no such note.
    void refuseNotesOutsideTheTable();
    // The notes that sound, for the fitting: a silent note needs no key.
    std::vector<NoteData> soundingNotes() const;
    bool isSilent(int noteNumber) const;
    // Moves the expected note past the silent ones, which need no press; at
    // most to the part's end.
    void passSilentNotes();
    // The part has been played: it grows, or the piece is learned.
    void finishRepetition();
    // The expected note, when there is one.
    const NoteData* neededNote() const;
    void showFingerOf(const NoteData* note);
    // Stops the player (and the controller's routines when asked), silences
    // the piano and clears the key colours; a countdown cut short gives the
    // keyboard back.
    void stopPlayback(bool includingOwnRoutines);
    void restoreKeyboardAfterCountdown();

    std::array<int, 2> fittedRange_{};
    // The keys shown when the whole piece does not fit at the touch minimum,
    // and the white key the keyboard's first octave begins with.
    std::optional<KeyboardWindow> window_;
    int windowOrigin_ = 0;
    // What the keyboard was last fitted for; none before the first fit.
    std::optional<Fit> fittedFor_;
};

} // namespace ks
