#pragma once

#include "midifile/MidiSong.h"

#include <string>

namespace ks::midi {

// Reads the notes of a standard MIDI file through libsmf (libsmf rather than
// portsmf: a small C API, maintained in Debian), and turns their pulses into
// seconds along the file's tempo map. Throws MidiImportError when the file
// cannot be read or is not a whole MIDI file.
MidiSong readSong(const std::string& path);

} // namespace ks::midi
