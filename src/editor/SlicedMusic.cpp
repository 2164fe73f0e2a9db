/*
 * Cuts a piece's notes into slices of pointers in one pass, then converts between note indices and
 * slices by summing counted lengths. Because of the overlap a slice's size is not the number of
 * notes it stands for, so the index arithmetic goes through countedLength().
 */
#include "editor/SlicedMusic.h"

namespace ks {

namespace {
// A break mark opens a slice only with this many notes after it.
constexpr int notesAfterUsableBreak = 6;
} // namespace

SlicedMusic::SlicedMusic(MusicData& musicData) : musicData_(&musicData) {
    std::vector<NoteData>& notes = musicData.notes;
    const int count = static_cast<int>(notes.size());
    Slice* current = &noteSlices_[addSlice()];
    for (int i = 0; i < count; ++i) {
        // The required distance also keeps i + k inside the list below. Of 20 notes, a mark at
        // index 13 has six after it and opens a slice; one at 14 does not. A mark at index 0
        // leaves a first slice of counted length 0.
        if (notes[i].isBreak != 0 && count - i - 1 >= notesAfterUsableBreak) {
            for (int k = 0; k < noteCountAfterSlice; ++k) {
                current->push_back(&notes[i + k]);
            }
            // The address is taken anew after each addSlice(), since growing the vector can move
            // the slices.
            current = &noteSlices_[addSlice()];
        }
        current->push_back(&notes[i]);
    }
}

int SlicedMusic::addSlice() {
    noteSlices_.emplace_back();
    return static_cast<int>(noteSlices_.size()) - 1;
}

int SlicedMusic::countedLength(const Slice& slice) const {
    return static_cast<int>(slice.size()) - noteCountAfterSlice;
}

int SlicedMusic::getSliceIndexForNote(int index) const {
    int running = index;
    for (std::size_t s = 0; s < noteSlices_.size(); ++s) {
        // With counted lengths 8 and 10, index 9 becomes 1 and falls in slice 1; index 18 becomes
        // 10, fits nowhere and gives -1.
        if (running < countedLength(noteSlices_[s])) {
            return static_cast<int>(s);
        }
        running -= countedLength(noteSlices_[s]);
    }
    return -1;
}

int SlicedMusic::getSliceStartNoteIndex(int sliceIndex) const {
    int start = 0;
    for (int s = 0; s < sliceIndex; ++s) {
        start += countedLength(noteSlices_.at(s));
    }
    return start;
}

bool SlicedMusic::hasMoreSlices() const {
    return activeSlice_ < static_cast<int>(noteSlices_.size()) - 1;
}

void SlicedMusic::increaseActiveSlice() {
    if (hasMoreSlices()) {
        ++activeSlice_;
    }
}

} // namespace ks
