/*
 * Plays one piece at a time as the library's preview: the player reads the notes held here, and
 * its presses are passed on to the piano. The current source is a reference to storage owned
 * elsewhere, so starting or forgetting a preview changes it there too.
 */
#include "library/PiecePreview.h"

#include "data/FileParser.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"

#include <utility>

namespace ks {

void PiecePreview::routeToPiano() const {
    PianoPlayer& player = sound_().player;
    // The callbacks hold this object's address, so it must stay in place while the player may call
    // them. The piano is looked up at each press.
    player.setOnButtonPress([this](const std::string& note, float velocity) {
        if (Piano* piano = sound_().piano) {
            piano->onButtonPress(note, velocity);
        }
    });
    player.setOnButtonUnPress([this](const std::string& note) {
        if (Piano* piano = sound_().piano) {
            piano->onButtonUnPress(note);
        }
    });
}

void PiecePreview::stop() const {
    const Sound sound = sound_();
    sound.player.stop();
    if (sound.piano) {
        sound.piano->stop();
    }
}

bool PiecePreview::stopAndEndIfOf(const std::string& source) {
    stop();
    if (current_ != source) {
        return false;
    }
    forget();
    return true;
}

void PiecePreview::start(std::string source, const std::string& musicFile,
                         std::optional<std::size_t> row) {
    current_ = std::move(source);
    row_ = row;
    // Parsed into a local first: a load that throws leaves the notes being played untouched.
    MusicData music = FileParser::load(musicFile);
    // The player reads the notes while it plays: stop it before they change.
    stop();
    music_ = std::move(music);
    PianoPlayer& player = sound_().player;
    player.setMusic(music_.notes);
    player.play(-1, 0, {});
}

void PiecePreview::forget() {
    current_.reset();
    row_.reset();
}

} // namespace ks
