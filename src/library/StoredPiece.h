#pragma once

#include "library/LessonRequest.h"
#include "library/LocalStore.h"
#include "library/PieceProgress.h"
#include "platform/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace ks {

// A stored piece as its library row shows it, from its progress record and
// its note count: no music file is read to build the list.
struct StoredPiece {
    // The progress record's id, and the one its files are named by.
    std::string id;
    std::string storedAs;
    LessonRequest lesson;
    PieceProgress progress;

    static StoredPiece read(const LocalStore& store, const std::string& storedAs);
    // The ones whose note count is not stored, by the id their files are named by.
    static std::vector<std::string> uncounted(const std::vector<StoredPiece>& pieces);
    // Counts the notes of those pieces on a worker (settled: see Worker) and
    // stores the counts, but for a piece removed meanwhile; logs the ones
    // that cannot be read (tried again on the next list). `counted` runs
    // when any was counted.
    static Routine countNotes(LocalStore store, std::vector<std::string> ids, bool settle,
                              std::function<void()> counted);
};

} // namespace ks
