/*
 * Takes queued MIDI files one by one through reading, the choice of a line and its transposition,
 * and storing in the library. stage_ says where the current file stands, and showStage and
 * showChoice set the controls to match. Reading, making a piece and storing run in workers, and
 * routines wait for them and then update the card. A changed opening_ makes a late reading drop
 * its result; stale_ and choosing_ gather quick changes into one running routine. piece_ is empty
 * until the current choice has been worked out, and both preview and confirm depend on it.
 */
#include "app/screens/MidiImportCard.h"

#include "app/screens/DesignKit.h"
#include "app/screens/MyMusicImport.h"
#include "app/screens/ReusedRows.h"
#include "data/KeyList.h"
#include "library/MidiFileImport.h"
#include "library/ServerMusicManager.h"
#include "midifile/Instruments.h"
#include "midifile/MelodyLine.h"
#include "midifile/MidiImporter.h"
#include "midifile/MidiReader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Worker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace ks {

namespace {

// These bounds must agree with the "C1–B6" written out in transpositionText.
constexpr int firstKey = KeyList::firstMidiNote;
constexpr int lastKey = KeyList::lastMidiNote;
// More slices than this would draw thinner than a line on any screen.
constexpr std::size_t mostSlicesDrawn = 200;

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

MidiImportCard::Voice voiceOf(const midi::MidiTrack& track) {
    MidiImportCard::Voice voice;
    voice.track = track.number;
    voice.channel = track.channel;
    const std::string named = track.name.empty() ? "" : ": " + track.name;
    // Channels count from 0 inside and from 1 on screen: channel 0 of a track named "Lead" reads
    // "Channel 1: Lead". A negative channel means the track goes by its own number.
    voice.name = track.channel >= 0 ? "Channel " + std::to_string(track.channel + 1) + named
                                    : "Track " + std::to_string(track.number) + named;
    // A track's first program names it; a track without one sounds as a piano.
    voice.instrument =
        midi::instrumentName(track.programs.empty() ? 0 : track.programs.begin()->second);
    voice.notes = static_cast<int>(track.notes.size());
    std::tie(voice.low, voice.high) = MidiImporter::pitchRange(track.notes);
    return voice;
}

std::string withSign(int semitones) {
    // to_string writes the minus itself, so only the plus is added: 12 gives "+12", -12 gives
    // "-12" and 0 stays "0".
    return (semitones > 0 ? "+" : "") + std::to_string(semitones);
}

std::string semitonesText(int semitones) {
    const int size = std::abs(semitones);
    return withSign(semitones) + (size == 1 ? " semitone" : " semitones");
}

} // namespace

void MidiImportCard::open(const std::string& path) {
    queue_.push_back(path);
    // With a file already on the card, even a failed one, the new one waits in the queue until
    // showNext reaches it.
    if (stage_ == Stage::Closed) {
        showNext();
    }
}

void MidiImportCard::showNext() {
    if (queue_.empty()) {
        showStage(Stage::Closed);
        return;
    }
    path_ = queue_.front();
    queue_.erase(queue_.begin());
    // A readFile still waiting for the file before sees another number and drops its result.
    ++opening_;
    // A choice of the file before is not made any more.
    stale_ = false;
    // choosing_ is not reset here: a makeChoice still running clears it itself, and resetting it
    // would let a second one start beside it.
    song_.reset();
    voices_.clear();
    piece_.reset();
    transpose_.reset();
    title->setText("Add " + fileName(path_));
    if (!midi::hasMidiExtension(path_)) {
        fail(MyMusicImport::notMidiText + fileName(path_));
        return;
    }
    showStage(Stage::Reading, readingText + fileName(path_) + "\u2026");
    startRoutine(readFile(path_));
}

// Runs in a worker, so it is static and returns its findings instead of touching the card.
MidiImportCard::Survey MidiImportCard::survey(const std::string& path) {
    Survey found;
    auto song = std::make_shared<midi::MidiSong>(midi::readSong(path));
    const std::vector<midi::MidiTrack> candidates = midi::melodyCandidates(*song);
    const std::size_t suggested = midi::melodyChoice(candidates);
    // Tracks without notes (a tempo track) are nothing to choose.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].notes.empty()) {
            continue;
        }
        // The suggestion is an index among the candidates and has to become one among the voices
        // kept. With an empty tempo track, a flute and a bass, suggestion 2 becomes voice 1, the
        // number of voices kept before it.
        if (i == suggested) {
            found.suggested = found.voices.size();
        }
        found.voices.push_back(voiceOf(candidates[i]));
    }
    found.song = std::move(song);
    return found;
}

// A file of 100,000 notes takes longer to read than a frame lasts.
Routine MidiImportCard::readFile(std::string path) {
    // Remembered before the wait, to tell afterwards whether the card has moved on. The path is a
    // parameter by value for the same reason: path_ may name another file by then.
    const int opening = opening_;
    Worker<Survey> job([path] { return survey(path); }, engine().settlesWork());
    co_await workDone(job);
    if (opening != opening_) {
        co_return;
    }
    // A failure in the worker comes out of take(), so take() has to be inside the try.
    try {
        Survey found = job.take();
        song_ = std::move(found.song);
        voices_ = std::move(found.voices);
        suggested_ = chosen_ = found.suggested;
    } catch (const std::runtime_error& error) {
        fail(MyMusicImport::failureText(path, error.what()));
        co_return;
    }
    // The stage comes first, because showChoice does nothing outside Choosing and showStage hides
    // the buttons that a finished choice brings back.
    showStage(Stage::Choosing);
    showVoices();
    choiceChanged();
}

// Also runs in a worker, on copies. An import error becomes the choice's problem text instead of
// an exception, so the card can stay open for another line or transposition.
MidiImportCard::Choice MidiImportCard::pieceOf(const midi::MidiSong& song, const Voice& voice,
                                               std::optional<int> transpose) {
    Choice choice;
    const midi::MidiTrack melody = midi::melodyTrack(song, voice.track, voice.channel);
    const std::vector<midi::MidiNote> line = midi::melodyLine(melody.notes);
    const auto [low, high] = MidiImporter::pitchRange(line);
    try {
        choice.shift = MidiImporter::shiftFor(line, transpose);
    } catch (const MidiImportError& error) {
        choice.problem = error.what();
    }
    // A transposition set by hand counts even when shiftFor refused it, so that the range shown is
    // the one it really gives and transposeBy can go on from there. A line from 48 to 67 shifted
    // by 12 reads as 60 to 79.
    if (transpose) {
        choice.shift = *transpose;
    }
    choice.low = low + choice.shift;
    choice.high = high + choice.shift;
    if (choice.problem.empty()) {
        try {
            choice.piece = MidiImporter({voice.track, transpose, voice.channel}).importSong(song);
        } catch (const MidiImportError& error) {
            choice.problem = error.what();
        }
    }
    return choice;
}

// Each change makes the chosen line's piece anew; changes made meanwhile,
// also those of a file opened since, are taken together once it is done.
Routine MidiImportCard::makeChoice() {
    choosing_ = true;
    while (stale_) {
        // Cleared before the job starts: a change made during the wait sets it again and the loop
        // makes another round. Clearing it after the wait would lose that change.
        stale_ = false;
        // The job gets its own voice and transposition and a share in the song, so choosing
        // another line or closing the card does not disturb it.
        Worker<Choice> job([song = song_, voice = voices_[chosen_],
                            transpose = transpose_] { return pieceOf(*song, voice, transpose); },
                           engine().settlesWork());
        co_await workDone(job);
        choice_ = job.take();
    }
    choosing_ = false;
    // The card may have been closed or moved to another file during the wait. The result is then
    // not shown.
    if (stage_ == Stage::Choosing) {
        piece_ = choice_.piece;
        showChoice();
    }
}

void MidiImportCard::choiceChanged() {
    stopPreview();
    piece_.reset();
    stale_ = true;
    showChoice();
    // A running makeChoice finds stale_ set and takes the change up itself, so there is at most
    // one at a time.
    if (!choosing_) {
        startRoutine(makeChoice());
    }
}

void MidiImportCard::choose(std::size_t voice) {
    if (stage_ != Stage::Choosing || voice >= voices_.size()) {
        return;
    }
    chosen_ = voice;
    // Another line has another range: its octaves are found anew.
    transpose_.reset();
    showVoices();
    choiceChanged();
}

void MidiImportCard::transposeBy(int semitones) {
    if (stage_ != Stage::Choosing || choosing_) {
        // The step is added to the shift last worked out, which is out of date while a new choice
        // is being made.
        return;
    }
    // From an automatic shift of +12, one step up sets 13, and the transposition is by hand from
    // then on.
    transpose_ = choice_.shift + semitones;
    choiceChanged();
}

void MidiImportCard::transposeAutomatically() {
    // Nothing to do when it is automatic already. Unlike transposeBy this may run during a
    // computation, as it does not build on the last shift.
    if (stage_ != Stage::Choosing || !transpose_) {
        return;
    }
    transpose_.reset();
    choiceChanged();
}

void MidiImportCard::togglePreview() {
    if (!piece_) {
        return;
    }
    // Read before stopPreview, which clears it; otherwise a second press would start the preview
    // again instead of ending it.
    const bool wasPlaying = previewing_;
    stopPreview();
    if (wasPlaying) {
        return;
    }
    // The first note at or after the limit ends the preview, and its index is the number of notes
    // to play. With no such note the whole piece is played.
    const auto end = std::find_if(piece_->notes.begin(), piece_->notes.end(),
                                  [](const NoteData& note) { return note.time >= previewSeconds; });
    ServerMusicManager* manager = serverMusicManager;
    player->setOnButtonPress([manager](const std::string& note, float velocity) {
        // Looked up at each note rather than once at the start, so a piano that is absent is
        // skipped.
        if (manager->piano) {
            manager->piano->onButtonPress(note, velocity);
        }
    });
    player->setOnButtonUnPress([manager](const std::string& note) {
        if (manager->piano) {
            manager->piano->onButtonUnPress(note);
        }
    });
    player->setMusic(piece_->notes);
    // Set before play, so that the callback at the end has the last word even if it should come at
    // once.
    previewing_ = true;
    DesignKit::textOf(*preview->object().find("caption")).setText("Stop");
    player->play(static_cast<int>(end - piece_->notes.begin()), 0, [this] {
        previewing_ = false;
        DesignKit::textOf(*preview->object().find("caption")).setText("Play");
    });
}

void MidiImportCard::stopPreview() {
    previewing_ = false;
    player->stop();
    if (serverMusicManager && serverMusicManager->piano) {
        // Stopping the player ends the sending of notes; the piano is stopped as well, for what it
        // is still sounding.
        serverMusicManager->piano->stop();
    }
    DesignKit::textOf(*preview->object().find("caption")).setText("Play");
}

void MidiImportCard::confirm() {
    // An empty piece_ also covers a choice still being worked out, so an outdated piece cannot be
    // stored.
    if (stage_ != Stage::Choosing || !piece_) {
        return;
    }
    stopPreview();
    // The stage changes before the routine starts, so a second confirm or a close from here on is
    // refused.
    showStage(Stage::Storing, MyMusicImport::importingText + fileName(path_) + "\u2026");
    startRoutine(storePiece());
}

// The card stays on its file meanwhile: it cannot be closed while it stores.
Routine MidiImportCard::storePiece() {
    // The job works on copies of the path and the piece. path_ can still be used after the wait,
    // since open only queues while storing and close does nothing.
    Worker<std::string> job([store = library().store(), path = path_,
                             piece = *piece_] { return MidiFileImport::store(store, path, piece); },
                            engine().settlesWork());
    co_await workDone(job);
    try {
        Log::info("Imported ", path_, " as ", job.take());
    } catch (const std::runtime_error& error) {
        fail(MyMusicImport::failureText(path_, error.what()));
        co_return;
    }
    // The list is built again before the card moves on. After a failure this is not reached, and
    // the card stays on the file until it is closed.
    library().initializeMusicList();
    showNext();
}

void MidiImportCard::close() {
    if (stage_ == Stage::Storing) {
        return;
    }
    stopPreview();
    // showNext counts too, but not with an empty queue. Without this step a reading cancelled on
    // the last file would bring the closed card back.
    ++opening_;
    showNext();
}

void MidiImportCard::fail(const std::string& message) {
    Log::error(message);
    showStage(Stage::Failed, message);
}

void MidiImportCard::showStage(Stage stage, const std::string& message) {
    stage_ = stage;
    dialog->setActive(stage != Stage::Closed);
    choices->setActive(stage == Stage::Choosing);
    status->object().setActive(stage != Stage::Choosing);
    status->setText(message);
    // No cancel button while storing, as close would ignore it.
    cancel->object().setActive(stage != Stage::Storing);
    DesignKit::textOf(*cancel->object().find("caption"))
        .setText(stage == Stage::Failed ? "Close" : "Cancel");
    // Hidden at each change of stage; showChoice brings them back once there is a piece.
    add->object().setActive(false);
    preview->object().setActive(false);
}

void MidiImportCard::showVoices() {
    const std::vector<Object*> rows =
        ReusedRows::show(*trackRows, voices_.size(), [this](std::size_t i) -> Object& {
            Object& row = trackRowTemplate(*trackRows);
            // The action holds the voice's index, which choose checks against the current voices.
            row.getComponent<Button>()->addDesignAction([this, i] { choose(i); });
            return row;
        });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Object& row = *rows[i];
        const Voice& voice = voices_[i];
        row.getComponent<Image>()->color = i == chosen_ ? theme::accentSoft : theme::card;
        DesignKit::textOf(*row.find("trackName")).setText(voice.name);
        // What a narrow row cuts short is the instrument, last.
        DesignKit::textOf(*row.find("trackFacts"))
            .setText((i == suggested_ ? std::string(suggestedText) + " \u00b7 " : "") +
                     std::to_string(voice.notes) + (voice.notes == 1 ? " note, " : " notes, ") +
                     MidiImporter::rangeText(voice.low, voice.high) + " \u00b7 " +
                     voice.instrument);
    }
}

void MidiImportCard::showChoice() {
    if (stage_ != Stage::Choosing) {
        return;
    }
    // While makeChoice runs, choice_ belongs to an earlier choice, so its range, problem and
    // slices are held back and only the transposition asked for is shown.
    const bool ready = !choosing_;
    transposition->setText(ready        ? transpositionText()
                           : transpose_ ? semitonesText(*transpose_)
                                        : "Auto");
    add->object().setActive(ready && piece_.has_value());
    preview->object().setActive(ready && piece_.has_value());
    problem->object().setActive(ready && !choice_.problem.empty());
    problem->setText(ready ? choice_.problem : "");
    strip->setActive(ready && piece_.has_value());
    slices->object().setActive(ready && piece_.has_value());
    if (ready && piece_) {
        showStrip(*piece_);
    }
}

// The transposition in use and the range it gives: "Auto (+12): C4 to G5,
// fits C1–B6"; the octaves the automatic one found, when it found them.
std::string MidiImportCard::transpositionText() const {
    std::string how = "Auto";
    if (transpose_) {
        how = semitonesText(*transpose_);
    } else if (choice_.problem.empty()) {
        how += " (" + (choice_.shift ? withSign(choice_.shift) : std::string("as written")) + ")";
    }
    // The range is the one after the shift, and both end keys still fit. An automatic shift of 0
    // reads "Auto (as written)", and one that was not found leaves plain "Auto" before the range.
    const bool fits = choice_.low >= firstKey && choice_.high <= lastKey;
    return how + ": " + MidiImporter::rangeText(choice_.low, choice_.high) +
           (fits ? ", fits C1\u2013B6" : ", beyond C1\u2013B6");
}

// The slices side by side, each as wide as it lasts, in alternating shades.
void MidiImportCard::showStrip(const MusicData& piece) {
    // The first slice starts at note 0 whether or not that note is marked as a break. Ten notes
    // with breaks at 4 and 7 give starts 0, 4 and 7: "3 slices of 10 notes".
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < piece.notes.size(); ++i) {
        if (piece.notes[i].isBreak) {
            starts.push_back(i);
        }
    }
    const std::size_t count = starts.size();
    slices->setText(std::to_string(count) + (count == 1 ? " slice of " : " slices of ") +
                    std::to_string(piece.notes.size()) + " notes");
    // Slices are kept from one piece to the next, so those a shorter piece does not need must be
    // hidden.
    for (const auto& child : strip->children()) {
        child->setActive(false);
    }
    // The text above still gives the count; only the drawing is left out.
    if (count > mostSlicesDrawn) {
        return;
    }
    const NoteData& last = piece.notes.back();
    // The strip lasts until the last note ends, and the piece must have at least one note. The
    // lower bound prevents a division by zero.
    const float length = std::max(last.time + last.duration, 1e-3f);
    for (std::size_t i = 0; i < count; ++i) {
        Object& slice =
            i < strip->children().size() ? *strip->children()[i] : strip->createChild("slice");
        if (!slice.getComponent<Image>()) {
            DesignKit::panel(slice, theme::calm).raycastTarget = false;
        }
        slice.setActive(true);
        slice.getComponent<Image>()->color = i % 2 ? theme::accent : theme::calm;
        const float from = piece.notes[starts[i]].time / length;
        // A slice reaches to the start of the next, so no gaps show between them. In a piece of 10
        // seconds, a slice from 4 to 7 spans 0.4 to 0.7 of the strip, and the last one runs to the
        // edge.
        const float to = i + 1 < count ? piece.notes[starts[i + 1]].time / length : 1.0f;
        slice.rect = RectTransform::fill();
        slice.rect.anchorMin = {from, 0.0f};
        slice.rect.anchorMax = {to, 1.0f};
    }
}

} // namespace ks
