/*
 * Checks the search that compares each start in a piece with earlier starts of the same three-note
 * sequence and stores the longest match, less one, as the note's skip. Hand-made cases pin the
 * match length and the packed sequence number, then whole pieces with known skips follow. The last
 * test runs random pieces through the analyser and through a plain comparison with all earlier
 * starts, and wants equal skips and equal log lines. piece() gives its notes a marker skip, which
 * shows the positions the search leaves alone.
 */
#include "data/KeyList.h"
#include "data/MusicData.h"
#include "keyboard/MusicAnalyser.h"
#include "keyboard/RepetitionReference.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ks {
namespace {

// Every note starts with a skip of 7, so that skips left alone show.
constexpr int untouched = 7;

MusicData piece(const std::vector<std::string>& names) {
    MusicData music;
    for (const auto& name : names) {
        NoteData note;
        note.name = name;
        note.time = static_cast<float>(music.notes.size());
        note.skip = untouched;
        music.notes.push_back(note);
    }
    return music;
}

std::vector<int> skips(const MusicData& music) {
    std::vector<int> result;
    for (const auto& note : music.notes) {
        result.push_back(note.skip);
    }
    return result;
}

std::vector<int> analysedSkips(const std::vector<std::string>& names) {
    MusicData music = piece(names);
    MusicAnalyser().findRepetitions(music);
    return skips(music);
}

TEST(RepetitionAnalysis, RunOfEqualNamesStopsAtADifferenceOrTheEnd) {
    const std::vector<NoteData> notes =
        piece({"1", "2", "3", "4", "1", "2", "1", "2", "3", "4"}).notes;
    struct Case {
        int pos2, pos1, count;
    };
    // The later start comes first. From 4 against 0, two names match before "1" meets "3"; from 6
    // against 0, four match and the end of the piece stops the run.
    for (const Case c : {Case{4, 0, 2}, Case{6, 0, 4}, Case{6, 4, 2}, Case{1, 0, 0}, Case{9, 3, 1},
                         Case{9, 0, 0}}) {
        EXPECT_EQ(MusicAnalyser::findRepeatingNotesCount(notes, c.pos2, c.pos1), c.count)
            << c.pos2 << " against " << c.pos1;
    }
}

TEST(RepetitionAnalysis, SequenceNumberPacksTheThreeNoteIndexes) {
    struct Case {
        std::vector<std::string> names;
        int sequence;
    };
    // The three indexes are shifted by 8, 16 and 24 bits, and the lowest byte stays 0 even with 99
    // as the last argument. C1, D1 and E1 are 0, 2 and 4, hence 2 << 16 plus 4 << 24.
    const std::vector<Case> cases = {
        {{"C1", "D1", "E1"}, 2 * (1 << 16) + 4 * (1 << 24)},
        {{"C#1", "C1", "C1"}, 1 << 8},
        {{"B6", "B6", "B6"}, 71 * (1 << 8) + 71 * (1 << 16) + 71 * (1 << 24)},
        // Outside the table is 255: the top byte set makes the number negative.
        {{"C1", "C1", "c1"}, static_cast<int>(0xFF000000u)},
        {{"", "Db4", "C7"}, static_cast<int>(0xFFFFFF00u)},
    };
    for (const auto& c : cases) {
        const auto notes = piece(c.names).notes;
        EXPECT_EQ(MusicAnalyser::calculateSequenceNum(notes, 0, 99), c.sequence) << c.names[2];
    }
}

TEST(RepetitionAnalysis, RepeatOfAnEarlierPassageGetsItsLengthLessOne) {
    LogCapture log;
    MusicData music = piece({"C3", "D3", "E3", "F3", "C3", "D3", "E3", "G3"});
    MusicAnalyser().findRepetitions(music);
    // From 4 against 0, three notes match before G3 meets F3, so the skip is 2. A start needs
    // three more notes after it, so the last three keep the marker.
    EXPECT_EQ(skips(music), (std::vector<int>{0, 0, 0, 0, 2, untouched, untouched, untouched}));
    const int first = MusicAnalyser::calculateSequenceNum(music.notes, 0, 0);
    const std::vector<std::string> expected = {
        "SequenceNum=" + std::to_string(first) + "  i=0",
        "SequenceNum=" + std::to_string(MusicAnalyser::calculateSequenceNum(music.notes, 1, 0)) +
            "  i=1",
        "SequenceNum=" + std::to_string(MusicAnalyser::calculateSequenceNum(music.notes, 2, 0)) +
            "  i=2",
        "SequenceNum=" + std::to_string(MusicAnalyser::calculateSequenceNum(music.notes, 3, 0)) +
            "  i=3",
        "SequenceNum=" + std::to_string(first) + "  i=4",
        "repeat found=" + std::to_string(first),
        "maxRepeating=3  i=4",
    };
    EXPECT_EQ(log.infos(), expected);
}

TEST(RepetitionAnalysis, OneRepeatedNoteReachesToTheEnd) {
    for (const int n : {4, 5, 6, 10, 57}) {
        std::vector<int> expected(n, untouched);
        // For p > 0 the best earlier start matches all n - p remaining notes, even though the two
        // runs overlap, and the skip is one less: n = 5 and p = 1 give 3. Position 0 has nothing
        // before it and gets 0.
        for (int p = 0; p + 3 < n; ++p) {
            expected[p] = p == 0 ? 0 : n - p - 1;
        }
        EXPECT_EQ(analysedSkips(std::vector<std::string>(n, "A4")), expected) << n << " notes";
    }
}

TEST(RepetitionAnalysis, FewerThanFourNotesAreLeftAlone) {
    for (const int n : {0, 1, 2, 3}) {
        LogCapture log;
        EXPECT_EQ(analysedSkips(std::vector<std::string>(n, "A4")), std::vector<int>(n, untouched));
        EXPECT_TRUE(log.lines().empty());
    }
}

// All names outside the table share one sequence number, so the run decides:
// it can be 0, 1 or 2 notes, a skip of -1, 0 or 1.
TEST(RepetitionAnalysis, NamesOutsideTheTableCompareByText) {
    // Position 1 matches nothing at 0, giving -1. Position 2 matches "x", "y" at 0, giving 1.
    // Position 3 matches just "y" at 1, giving 0.
    EXPECT_EQ(analysedSkips({"x", "y", "x", "y", "z", "q", "r"}),
              (std::vector<int>{0, -1, 1, 0, untouched, untouched, untouched}));
    // Here the zeros at 2 and 3 have another cause: C4 is in the table, so the sequences that
    // reach it are new and count as first occurrences.
    EXPECT_EQ(analysedSkips({"", "c4", "", "", "C4", "C4", "C4"}),
              (std::vector<int>{0, -1, 0, 0, untouched, untouched, untouched}));
}

// Random pieces of the kinds that matter: tiny ones, one repeated note, few
// names so that sequences recur, names outside the table among them.
class RandomPieces {
public:
    MusicData next() {
        const int kind = pick(0, 9);
        // Lengths 0 to 4 lie on both sides of the shortest piece that has a start to analyse,
        // which is four notes.
        const int length = kind == 0 ? pick(0, 4) : pick(5, kind == 1 ? 120 : 300);
        const std::vector<std::string> alphabet = kind == 1 ? std::vector{name()} : names();
        std::vector<std::string> notes;
        for (int i = 0; i < length; ++i) {
            notes.push_back(alphabet[pick(0, static_cast<int>(alphabet.size()) - 1)]);
        }
        MusicData music = piece(notes);
        for (auto& note : music.notes) {
            // Random skips replace the marker, so a skip that one analysis leaves alone and the
            // other overwrites shows up as a difference.
            note.skip = pick(-3, 9);
        }
        return music;
    }

private:
    // Both bounds are included, so a caller picking an index passes size - 1.
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    std::string name() {
        static const std::vector<std::string> outside = {"", "c4", "Db4", "C7", "H2"};
        return pick(0, 4) == 0 ? outside[pick(0, 4)]
                               : std::string(KeyList::keynames[pick(0, KeyList::noteCount - 1)]);
    }

    std::vector<std::string> names() {
        // Names are drawn independently and may coincide, so there can be fewer different names
        // than entries.
        std::vector<std::string> result(pick(2, 4));
        for (auto& n : result) {
            n = name();
        }
        return result;
    }

    // The fixed seed lets a failing round be repeated. The standard fixes the engine's output but
    // not the distribution's, so another standard library may produce other pieces.
    std::mt19937 random_{20261223};
};

// The info lines an analysis writes on the piece.
template <typename Analysis>
std::vector<std::string> loggedRun(Analysis analysis, MusicData& music) {
    LogCapture log;
    analysis(music);
    return log.infos();
}

TEST(RepetitionAnalysis, AgreesWithComparingEveryEarlierStart) {
    RandomPieces pieces;
    for (int round = 0; round < 3000; ++round) {
        const MusicData original = pieces.next();
        // Each analysis writes skips in place and therefore gets its own copy. The reference calls
        // the analyser's own helpers for sequence number and run length, so agreement proves the
        // search and not those helpers.
        MusicData expected = original;
        const auto expectedLog = loggedRun(test::findRepetitionsByComparingAll, expected);
        MusicData actual = original;
        const auto actualLog =
            loggedRun([](MusicData& music) { MusicAnalyser().findRepetitions(music); }, actual);
        ASSERT_EQ(skips(actual), skips(expected)) << "round " << round;
        ASSERT_EQ(actualLog, expectedLog) << "round " << round;
    }
}

} // namespace
} // namespace ks
