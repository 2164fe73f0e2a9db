#pragma once

#include "data/MusicData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ks {

// Checks a catalogue folder before it is published: every entry has a usable
// id (PieceId) that no other entry has, a url that names a music file inside
// the folder, and that file loads (FileParser) with at least one note and
// every note a key of the keyboard (C1 to B6), so the lesson can fit its
// keyboard to the piece.
class CatalogueCheck {
public:
    // One line per problem, in catalogue order; none for a sound catalogue.
    static std::vector<std::string> problems(const std::filesystem::path& root);
    // What makes a loaded piece unfit for a lesson, or nothing: the one rule
    // for the folder's entries and for uploads alike.
    static std::optional<std::string> musicProblem(const MusicData& music);
};

} // namespace ks
