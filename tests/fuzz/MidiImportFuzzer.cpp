// MIDI files come from outside: each input either imports into a piece a
// lesson can take (names of the table, one note at a time, sounding notes,
// loudness within 0-1, a music file that reads back the same) or is refused
// with an import error.
#include "FuzzInput.h"
#include "data/FileParser.h"
#include "data/KeyList.h"
#include "midifile/MidiImporter.h"

#include <cmath>

namespace {

bool playable(const ks::MusicData& music) {
    for (std::size_t i = 0; i < music.notes.size(); ++i) {
        const ks::NoteData& note = music.notes[i];
        if (ks::KeyList::findNoteIndex(note.name) < 0 || !(note.duration > 0) ||
            !std::isfinite(note.duration) || !(note.velocity > 0 && note.velocity <= 1) ||
            (i > 0 && !(note.time - music.notes[i - 1].time >= 0.0001f))) {
            return false;
        }
    }
    return !music.notes.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ks::fuzz::InputFile input;
    ks::MusicData music;
    try {
        music = ks::MidiImporter().importFile(input.write(data, size));
    } catch (const ks::MidiImportError&) {
        return 0;
    }
    if (!playable(music)) {
        std::abort();
    }
    const std::string text = ks::FileParser::musicToJson(music);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (ks::FileParser::load(input.write(bytes, text.size())) != music) {
        std::abort();
    }
    return 0;
}
