#pragma once

#include "midifile/MidiImporter.h"

#include <string>

namespace ks {

// Adds a piece made from a MIDI file to a catalogue folder.
class CatalogueImport {
public:
    // Writes the piece as music/<id>.msc below rootDir and lists it, as a free
    // piece with a relative url, at the end of the first package of
    // packages.json (made, with a package "imported", when there is none).
    // Both files are written atomically; the other entries keep their order.
    // Throws std::runtime_error, before anything is written, when the id is
    // not usable as a piece's id, when the catalogue lists it already or its
    // music file exists, when packages.json is not a catalogue, and
    // (MidiImportError) when the MIDI file does not become a piece. Returns
    // the music file's path.
    static std::string add(const std::string& rootDir, const std::string& midiPath,
                           const std::string& id, const std::string& author,
                           const std::string& name, const MidiImporter::Options& options = {});
};

} // namespace ks
