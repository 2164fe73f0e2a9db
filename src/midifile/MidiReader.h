#pragma once

#include "midifile/MidiSong.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ks::midi {

// Reads the notes of a standard MIDI file through libsmf (libsmf rather than
// portsmf: a small C API, maintained in Debian), and turns their pulses into
// seconds along the file's tempo map. Throws MidiImportError when the file
// cannot be read or is not a whole MIDI file.
MidiSong readSong(const std::string& path);

// Whether a file goes by a name MIDI files have: .mid, .midi, .kar (karaoke)
// or .rmi (a MIDI file in a RIFF wrapper), in any case.
bool hasMidiExtension(const std::string& path);

// Whether a file's first bytes are those of a MIDI file: "MThd", or a RIFF "RMID" file.
bool hasMidiSignature(const std::vector<std::uint8_t>& firstBytes);

// How many first bytes hasMidiSignature needs.
inline constexpr std::size_t signatureBytes = 12;

} // namespace ks::midi
