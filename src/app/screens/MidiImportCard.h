#pragma once

#include "data/MusicData.h"
#include "midifile/MidiSong.h"
#include "platform/Component.h"
#include "platform/Routine.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {

class Button;
class PianoPlayer;
class ServerMusicManager;
class Text;

// The card on which a learner takes one of their own MIDI files into "My
// musics": the file's tracks (in a one-track file, its channels) with what
// each holds, the melody finder's choice marked and chosen; a preview of the
// chosen line on the piano; a transposition (by octaves automatically, or in
// semitones); how many lesson slices it makes; Add and Cancel. The file is
// read, each choice's piece made and the piece stored on a worker thread
// while the card says what it is doing. Whatever stops the file from
// becoming a piece shows on the card, and nothing is stored then.
class MidiImportCard : public Component {
public:
    // What the card lists of one candidate voice.
    struct Voice {
        int track = 0;
        int channel = -1;
        std::string name;       // "Track 2: Melody", "Channel 1"
        std::string instrument; // "Flute"
        int notes = 0;
        int low = 0;
        int high = 0;
    };

    enum class Stage { Closed, Reading, Choosing, Storing, Failed };

    static constexpr const char* readingText = "Reading ";
    static constexpr const char* suggestedText = "Suggested";
    // The preview plays the chosen line's first seconds.
    static constexpr float previewSeconds = 8.0f;

    // Design data.
    ServerMusicManager* serverMusicManager = nullptr;
    Object* dialog = nullptr;
    Text* title = nullptr;
    Text* status = nullptr;
    Object* choices = nullptr; // the controls of a file that can be read
    Object* trackRows = nullptr;
    // Makes a row for one voice: a button with "trackName" and "trackFacts" labels.
    std::function<Object&(Object& parent)> trackRowTemplate;
    Text* transposition = nullptr;
    // Why the chosen line cannot become a piece, in the strip's place.
    Text* problem = nullptr;
    Text* slices = nullptr;
    Object* strip = nullptr;
    Button* preview = nullptr;
    Button* add = nullptr;
    Button* cancel = nullptr;
    PianoPlayer* player = nullptr;

    // Shows the card for the file, or after the files already waiting for it.
    void open(const std::string& path);
    void choose(std::size_t voice);
    // Semitones up (positive) or down from the transposition in use.
    void transposeBy(int semitones);
    void transposeAutomatically();
    void togglePreview();
    void confirm();
    void close();

    Stage stage() const { return stage_; }
    const std::vector<Voice>& voices() const { return voices_; }
    std::size_t chosen() const { return chosen_; }
    std::size_t suggested() const { return suggested_; }
    // The piece Add stores, once the chosen line's is made and fits.
    const std::optional<MusicData>& piece() const { return piece_; }

private:
    struct Survey {
        std::shared_ptr<const midi::MidiSong> song;
        std::vector<Voice> voices;
        std::size_t suggested = 0;
    };
    struct Choice {
        std::optional<MusicData> piece;
        std::string problem;
        int shift = 0; // semitones, also when the piece does not fit
        int low = 0;   // the resulting range
        int high = 0;
    };

    ServerMusicManager& library() const {
        return required(serverMusicManager, "serverMusicManager");
    }
    void showNext();
    Routine readFile(std::string path);
    Routine makeChoice();
    Routine storePiece();
    static Survey survey(const std::string& path);
    static Choice pieceOf(const midi::MidiSong& song, const Voice& voice,
                          std::optional<int> transpose);
    // Shows why the file cannot be taken, and logs it.
    void fail(const std::string& message);
    void showStage(Stage stage, const std::string& message = {});
    void showVoices();
    void showChoice();
    std::string transpositionText() const;
    void showStrip(const MusicData& piece);
    void stopPreview();
    void choiceChanged();

    std::vector<std::string> queue_;
    std::string path_;
    Stage stage_ = Stage::Closed;
    std::shared_ptr<const midi::MidiSong> song_;
    std::vector<Voice> voices_;
    std::size_t chosen_ = 0;
    std::size_t suggested_ = 0;
    std::optional<int> transpose_;
    Choice choice_;
    std::optional<MusicData> piece_;
    bool previewing_ = false;
    bool choosing_ = false; // a choice's piece is being made
    bool stale_ = false;    // the choice changed meanwhile
    // Which opening of the card a worker's result belongs to.
    int opening_ = 0;
};

} // namespace ks
