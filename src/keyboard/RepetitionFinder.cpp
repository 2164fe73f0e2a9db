/*
 * Computes skip counts from tokens and sorted suffixes instead of comparing names again and again.
 * Construction maps names to small ids and indexes the suffixes of that id list. The search then
 * goes through the piece from left to right, keeping for each three-note sequence the ranks of the
 * starts already passed, and asks the index for the run shared with the nearest ranks.
 */
#include "keyboard/RepetitionFinder.h"

#include "data/KeyList.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>

namespace ks {

namespace {

std::uint32_t lowByte(int noteIndex) {
    // The cast turns -1 into 255, and the unsigned result lets the third byte be shifted by 24
    // without signed overflow.
    return static_cast<std::uint8_t>(noteIndex);
}

} // namespace

int RepetitionFinder::sequenceNumber(int first, int second, int third) {
    return static_cast<std::int32_t>(lowByte(first) << 8 | lowByte(second) << 16 |
                                     lowByte(third) << 24);
}

// The suffix index reads the tokens, so tokens_ must stay declared before suffixes_: members are
// initialised in declaration order.
RepetitionFinder::RepetitionFinder(const std::vector<NoteData>& notes)
    : tokens_(tokenize(notes)),
      suffixes_(tokens_.ids, static_cast<int>(tokens_.noteIndexes.size())) {}

RepetitionFinder::Tokens RepetitionFinder::tokenize(const std::vector<NoteData>& notes) {
    Tokens tokens;
    tokens.ids.reserve(notes.size());
    std::unordered_map<std::string, int> ids;
    for (const NoteData& note : notes) {
        // Ids count up from 0 in order of first appearance, so each one is also its name's
        // position in noteIndexes. Names A, B, A give ids 0, 1, 0.
        const auto [found, added] = ids.try_emplace(note.name, static_cast<int>(ids.size()));
        if (added) {
            tokens.noteIndexes.push_back(KeyList::findNoteIndex(note.name));
        }
        tokens.ids.push_back(found->second);
    }
    return tokens;
}

int RepetitionFinder::sequenceAt(int position) const {
    const auto noteIndex = [&](int k) { return tokens_.noteIndexes[tokens_.ids[position + k]]; };
    return sequenceNumber(noteIndex(0), noteIndex(1), noteIndex(2));
}

// Among suffixes in sorted order, the one sharing most with a given suffix is
// one of its two neighbours; a run never passes the end of the piece, as the
// later start's suffix ends there.
int RepetitionFinder::longestSharedRun(const std::set<int>& starts, int rank) const {
    int best = 0;
    // The rank itself is not in the set yet, so this finds the next higher one, and the element
    // before it is the next lower.
    const auto after = starts.lower_bound(rank);
    if (after != starts.end()) {
        best = suffixes_.commonPrefix(rank, *after);
    }
    if (after != starts.begin()) {
        best = std::max(best, suffixes_.commonPrefix(*std::prev(after), rank));
    }
    return best;
}

std::vector<int> RepetitionFinder::findSkips() const {
    const int count = std::max(static_cast<int>(tokens_.ids.size()) - 3, 0);
    std::vector<int> skips(count);
    std::unordered_map<int, std::set<int>> startsBySequence;
    for (int p = 0; p < count; ++p) {
        const int s = sequenceAt(p);
        Log::info("SequenceNum=", s, "  i=", p);
        const int rank = suffixes_.rank(p);
        auto [found, first] = startsBySequence.try_emplace(s);
        std::set<int>& starts = found->second;
        if (!first) {
            Log::info("repeat found=", s);
            const int best = longestSharedRun(starts, rank);
            Log::info("maxRepeating=", best, "  i=", p);
            // For names A B C A B C D, position 3 shares a run of 3 with position 0 and gets skip
            // 2.
            skips[p] = best - 1;
        }
        // Added after the search, so a start is compared with earlier ones and not with itself;
        // commonPrefix needs two different ranks.
        starts.insert(rank);
    }
    return skips;
}

} // namespace ks
