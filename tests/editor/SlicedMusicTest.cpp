/*
 * Checks how a piece is cut at its break marks into overlapping runs of notes, and how a note's
 * index leads back to a slice. The helpers build a piece with marks on chosen notes and turn the
 * slices' note pointers back into indexes, so the expected slices can be written as plain ranges.
 * The slices point into the piece's own note vector, so the piece has to outlive them.
 */
#include "editor/SlicedMusic.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace ks {
namespace {

// The breaks are indexes into the piece, so each must lie below count.
MusicData pieceWithBreaks(int count, std::initializer_list<int> breaks) {
    MusicData music;
    music.notes.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        music.notes[i].time = static_cast<float>(i);
    }
    for (int note : breaks) {
        music.notes[note].isBreak = 1;
    }
    return music;
}

// The piece index of every note of every slice.
std::vector<std::vector<int>> indexesOf(const SlicedMusic& sliced, const MusicData& music) {
    std::vector<std::vector<int>> slices;
    for (const SlicedMusic::Slice& slice : sliced.getSlices()) {
        std::vector<int> indexes;
        for (const NoteData* note : slice) {
            // The subtraction needs the very piece the slices were made from; a copy has its notes
            // elsewhere.
            indexes.push_back(static_cast<int>(note - music.notes.data()));
        }
        slices.push_back(indexes);
    }
    return slices;
}

// Both ends are included: range(8, 19) gives 12 indexes.
std::vector<int> range(int first, int last) {
    std::vector<int> indexes;
    for (int i = first; i <= last; ++i) {
        indexes.push_back(i);
    }
    return indexes;
}

struct SliceCase {
    const char* what;
    int count;
    // The list refers to an array that lives as long as the brace-initialised SliceCase, so a copy
    // of the case must not outlive the original.
    std::initializer_list<int> breaks;
    std::vector<std::vector<int>> slices;
};

TEST(SlicedMusicTest, BreakMarksCutThePieceIntoOverlappingSlices) {
    // A slice runs one note past its closing mark and the next starts on the mark, so the two
    // share two notes: a mark on 8 gives 0-9 and 8-19. A mark needs six notes after it to cut: of
    // 20 notes, 13 leaves 14-19, while 14 leaves 15-19, one too few.
    const SliceCase cases[] = {
        {"a mark on note 8", 20, {8}, {range(0, 9), range(8, 19)}},
        {"five notes after the mark are too few", 20, {14}, {range(0, 19)}},
        {"six notes after the mark are enough", 20, {13}, {range(0, 14), range(13, 19)}},
        {"a mark on the first note", 20, {0}, {range(0, 1), range(0, 19)}},
        {"marks on neighbours", 20, {4, 5}, {range(0, 5), range(4, 6), range(5, 19)}},
        {"no marks", 5, {}, {range(0, 4)}},
        {"an empty piece", 0, {}, {{}}},
    };
    for (const SliceCase& c : cases) {
        MusicData music = pieceWithBreaks(c.count, c.breaks);
        const SlicedMusic sliced(music);
        EXPECT_EQ(indexesOf(sliced, music), c.slices) << c.what;
        EXPECT_EQ(sliced.isSliced(), c.slices.size() > 1) << c.what;
    }
}

TEST(SlicedMusicTest, NotesAndStartsAreFoundThroughTheCountedLengths) {
    MusicData music = pieceWithBreaks(20, {8});
    const SlicedMusic sliced(music);
    for (int note = 0; note < 20; ++note) {
        // A slice counts two notes fewer than it holds. Slice 0 holds 10 and counts 0-7; slice 1
        // holds 12 and counts 8-17, so notes 18 and 19 belong to none.
        EXPECT_EQ(sliced.getSliceIndexForNote(note), note < 8 ? 0 : note < 18 ? 1 : -1) << note;
    }
    EXPECT_EQ(sliced.getSliceIndexForNote(25), -1);
    EXPECT_EQ(sliced.getSliceStartNoteIndex(0), 0);
    EXPECT_EQ(sliced.getSliceStartNoteIndex(1), 8);
    // One past the last slice: where its counted notes end.
    EXPECT_EQ(sliced.getSliceStartNoteIndex(2), 18);

    MusicData neighbours = pieceWithBreaks(20, {4, 5});
    const SlicedMusic three(neighbours);
    EXPECT_EQ(three.getSliceStartNoteIndex(1), 4);
    EXPECT_EQ(three.getSliceStartNoteIndex(2), 5);
    EXPECT_EQ(three.getSliceIndexForNote(4), 1);
    EXPECT_EQ(three.getSliceIndexForNote(5), 2);

    MusicData first = pieceWithBreaks(20, {0});
    // The first slice holds just notes 0 and 1 and so counts none, which leaves note 0 to the
    // second.
    EXPECT_EQ(SlicedMusic(first).getSliceIndexForNote(0), 1);
}

TEST(SlicedMusicTest, SmallPiecesHaveNoteOutsideEverySlice) {
    for (int count : {0, 1, 2}) {
        MusicData music = pieceWithBreaks(count, {});
        const SlicedMusic sliced(music);
        for (int note = 0; note <= count; ++note) {
            EXPECT_EQ(sliced.getSliceIndexForNote(note), -1) << count << " notes, note " << note;
        }
    }
}

TEST(SlicedMusicTest, TheSlicesShareTheNotesOfThePiece) {
    MusicData music = pieceWithBreaks(20, {8});
    const SlicedMusic sliced(music);
    // The overlap notes are the same objects in both slices.
    EXPECT_EQ(sliced.getSlices()[0][8], sliced.getSlices()[1][0]);
    music.notes[9].skip = 4;
    // The second slice starts at note 8, so its index 1 is note 9 of the piece.
    EXPECT_EQ(sliced.getSlices()[1][1]->skip, 4);
    EXPECT_EQ(&sliced.getAllNotes(), &music.notes);
}

TEST(SlicedMusicTest, TheActiveSliceMovesOnUpToTheLast) {
    MusicData music = pieceWithBreaks(20, {8});
    SlicedMusic sliced(music);
    EXPECT_TRUE(sliced.hasMoreSlices());
    sliced.increaseActiveSlice();
    EXPECT_EQ(sliced.getActiveSliceIndex(), 1);
    EXPECT_FALSE(sliced.hasMoreSlices());
    // Already on the last slice, so this call must leave the index at 1.
    sliced.increaseActiveSlice();
    EXPECT_EQ(sliced.getActiveSliceIndex(), 1);
    EXPECT_EQ(sliced.getActiveSlice().size(), 12u);
    EXPECT_EQ(sliced.addSlice(), 2);
    EXPECT_TRUE(sliced.hasMoreSlices());
}

} // namespace
} // namespace ks
