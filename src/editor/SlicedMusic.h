#pragma once

#include "data/MusicData.h"
#include "data/NoteData.h"

#include <vector>

namespace ks {

// A piece divided into slices at its break marks, for the editor. Every slice
// but the last ends with the first two notes of the next one (the overlap),
// so a slice played on runs into the next. The slices point into the piece:
// the piece must outlive them, and a change of its note list needs a new
// SlicedMusic.
class SlicedMusic {
public:
    using Slice = std::vector<NoteData*>;

    explicit SlicedMusic(MusicData& musicData);

    // The overlap: how many notes of the next slice a slice ends with.
    int noteCountAfterSlice = 2;

    // Appends an empty slice; its index.
    int addSlice();
    // The slice whose counted notes (all but its last two) hold the piece's
    // note index, or -1: the last two notes of a piece lie in no slice.
    int getSliceIndexForNote(int index) const;
    // The piece index of the first note of a slice, for 0 up to the slice count.
    int getSliceStartNoteIndex(int sliceIndex) const;
    bool isSliced() const { return noteSlices_.size() > 1; }
    bool hasMoreSlices() const;
    void increaseActiveSlice();

    const std::vector<Slice>& getSlices() const { return noteSlices_; }
    int getActiveSliceIndex() const { return activeSlice_; }
    // Not checked: getActiveSlice() needs a valid index.
    void setActiveSliceIndex(int i) { activeSlice_ = i; }
    const Slice& getActiveSlice() const { return noteSlices_.at(activeSlice_); }
    std::vector<NoteData>& getAllNotes() const { return musicData_->notes; }
    MusicData& getMusicData() const { return *musicData_; }

private:
    // A slice's size less the overlap, the last slice's included.
    int countedLength(const Slice& slice) const;

    std::vector<Slice> noteSlices_;
    int activeSlice_ = 0;
    MusicData* musicData_;
};

} // namespace ks
