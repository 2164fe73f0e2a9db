#pragma once

#include "data/MusicData.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace ks {

class Piano;
class PianoPlayer;

// The library's preview: which one is current (a catalogue entry's url or a
// stored piece's music file), the row of the list shown it was started from,
// and the piece the player reads while it plays.
class PiecePreview {
public:
    // The player, and the piano it presses: none while its samples decode,
    // and the preview is silent then.
    struct Sound {
        PianoPlayer& player;
        Piano* piano;
    };
    using SoundOf = std::function<Sound()>;

    // `current` is kept up to date with the preview's source.
    PiecePreview(std::optional<std::string>& current, SoundOf sound)
        : current_(current), sound_(std::move(sound)) {}

    // The player's presses sound on the piano (the one there is at the time).
    void routeToPiano() const;
    bool isOn(std::size_t row) const { return current_ && row_ == row; }
    void stop() const;
    // Stops the sound; gives true, and no preview is current, when the
    // current one was of `source` (a second press ends it).
    bool stopAndEndIfOf(const std::string& source);
    // Plays the music file as the preview of `source`, started from `row`.
    void start(std::string source, const std::string& musicFile, std::optional<std::size_t> row);
    // No preview is current.
    void forget();
    // The rows are bound anew: the preview's row is not known any more.
    void rowsReplaced() { row_.reset(); }

private:
    std::optional<std::string>& current_;
    SoundOf sound_;
    std::optional<std::size_t> row_;
    MusicData music_;
};

} // namespace ks
