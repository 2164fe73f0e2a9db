#pragma once

#include "data/MusicMeta.h"

#include <optional>
#include <string>

namespace ks {

// How far along a stored piece is, as its row shows it: the share of its
// notes that the progress has reached, and whether it is learned.
struct PieceProgress {
    // None when the piece's note count is not known.
    std::optional<float> share;
    bool learned = false;

    // From the progress record and the piece's note count.
    static PieceProgress of(const MusicMeta& meta, std::optional<int> notes);
    // "Learned", "42 %", or empty when there is nothing to show.
    std::string label() const;
    bool shown() const { return learned || share.has_value(); }
};

} // namespace ks
