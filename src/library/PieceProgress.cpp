#include "library/PieceProgress.h"

#include <algorithm>
#include <cmath>

namespace ks {

// The progress is one past the last note of the part reached: 1 for a new
// piece, the note count plus 1 once learned.
PieceProgress PieceProgress::of(const MusicMeta& meta, std::optional<int> notes) {
    PieceProgress progress;
    progress.learned = meta.isDone != 0;
    if (progress.learned) {
        progress.share = 1.0f;
    } else if (notes && *notes > 0) {
        const float reached = static_cast<float>(meta.progress - 1) / static_cast<float>(*notes);
        progress.share = std::clamp(reached, 0.0f, 1.0f);
    }
    return progress;
}

std::string PieceProgress::label() const {
    if (learned) {
        return "Learned";
    }
    if (!share) {
        return {};
    }
    // Rounded down: never more than the share reached.
    return std::to_string(static_cast<int>(std::floor(*share * 100.0f))) + " %";
}

} // namespace ks
