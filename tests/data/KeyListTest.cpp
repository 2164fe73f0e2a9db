/*
 * Checks that keynames lists the 72 notes from C1 to B6 in semitone order and that findNoteIndex
 * inverts it, giving -1 for a name not in the list.
 */
#include "data/KeyList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ks {
namespace {

TEST(KeyListTest, EntriesArePitchClassLettersThenOctaveDigit) {
    const char* letters[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    ASSERT_EQ(KeyList::keynames.size(), 72u);
    for (int i = 0; i < 72; ++i) {
        // Index 37 gives letters[1] and octave 1 + 3, thus "C#4".
        const std::string expected = letters[i % 12] + std::to_string(1 + i / 12);
        EXPECT_EQ(KeyList::keynames[i], expected) << "index " << i;
        EXPECT_EQ(KeyList::findNoteIndex(KeyList::keynames[i]), i);
    }
}

TEST(KeyListTest, FindNoteIndexMatchesExactNamesOnly) {
    // Flats, lower case, spaces and missing octaves are not normalised.
    const std::pair<const char*, int> cases[] = {
        {"C1", 0},  {"A1", 9},   {"C4", 36},  {"C#4", 37}, {"A4", 45}, {"A#5", 58},
        {"B6", 71}, {"Db4", -1}, {"c1", -1},  {"C0", -1},  {"C7", -1}, {"", -1},
        {"C#", -1}, {"C1 ", -1}, {" C1", -1}, {"H1", -1},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(KeyList::findNoteIndex(name), index) << '"' << name << '"';
    }
}

} // namespace
} // namespace ks
