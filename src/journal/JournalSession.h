#pragma once

#include <cstdint>
#include <string>

namespace ks {

// One row of the practice journal: a sitting at one piece.
struct JournalSession {
    // The row's id; 0 before it is first written.
    std::int64_t id = 0;
    std::string pieceId;
    // The title the lesson showed, for the progress screen.
    std::string title;
    // Seconds since 1970 (UTC).
    double start = 0.0;
    double end = 0.0;
    int partsPlayed = 0;
    int presses = 0;
    int wrongPresses = 0;
    // The lesson's progress (one past the part's last note; notes + 1 once learned).
    int progressBefore = 0;
    int progressAfter = 0;
    // The piece's notes, so that "learned" reads from the row alone.
    int pieceNotes = 0;

    bool learned() const { return progressAfter > pieceNotes; }
    // The share of presses on the right key, 0 to 1; 0 with none.
    double accuracy() const {
        return presses == 0 ? 0.0 : static_cast<double>(presses - wrongPresses) / presses;
    }
};

} // namespace ks
