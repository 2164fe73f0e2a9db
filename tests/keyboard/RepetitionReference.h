#pragma once

#include "data/MusicData.h"
#include "keyboard/MusicAnalyser.h"
#include "platform/Log.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ks::test {

// The analysis the plain way: every start is compared with every earlier start
// of its three-note sequence. Cubic on a piece of one repeated note; kept as
// the measure the fast analysis must agree with, skips and log lines alike.
inline void findRepetitionsByComparingAll(MusicData& musicData) {
    std::vector<NoteData>& notes = musicData.notes;
    std::map<int, std::vector<int>> occurrences;
    for (int p = 0; p < static_cast<int>(notes.size()) - 3; ++p) {
        const int s = MusicAnalyser::calculateSequenceNum(notes, p, 0);
        Log::info("SequenceNum=", s, "  i=", p);
        auto found = occurrences.find(s);
        if (found == occurrences.end()) {
            notes[p].skip = 0;
            occurrences.emplace(s, std::vector<int>{p});
            continue;
        }
        Log::info("repeat found=", s);
        int best = 0;
        for (const int q : found->second) {
            best = std::max(best, MusicAnalyser::findRepeatingNotesCount(notes, p, q));
        }
        Log::info("maxRepeating=", best, "  i=", p);
        notes[p].skip = best - 1;
        found->second.push_back(p);
    }
}

} // namespace ks::test
