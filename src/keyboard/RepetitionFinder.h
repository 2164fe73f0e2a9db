#pragma once

#include "data/NoteData.h"
#include "keyboard/SuffixIndex.h"

#include <set>
#include <vector>

namespace ks {

// Finds, for each note of a piece, the longest run of names it shares with an
// earlier start of its own three-note sequence. A comparison with every
// earlier start costs cubic time on a piece of one repeated note; instead the
// earlier starts of each sequence are held in the sorted order of their
// suffixes, where the longest shared run is with one of the two neighbours.
class RepetitionFinder {
public:
    // The sequence number of three note indexes: each reduced to its low 8
    // bits and shifted up by 8, 16 and 24 bits, read as a signed 32-bit int.
    static int sequenceNumber(int first, int second, int third);

    explicit RepetitionFinder(const std::vector<NoteData>& notes);

    // The skip of every note but the last three, logging each step: 0 for a
    // first occurrence of its sequence, else one less than the longest run.
    std::vector<int> findSkips() const;

private:
    // Equal names (exact text) share a token; each token keeps its note index.
    struct Tokens {
        std::vector<int> ids; // one per note
        std::vector<int> noteIndexes;
    };
    static Tokens tokenize(const std::vector<NoteData>& notes);
    int sequenceAt(int position) const;
    // The longest run shared with a start already in `starts` (ranks).
    int longestSharedRun(const std::set<int>& starts, int rank) const;

    Tokens tokens_;
    SuffixIndex suffixes_;
};

} // namespace ks
