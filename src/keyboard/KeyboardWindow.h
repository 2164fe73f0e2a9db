#pragma once

#include "data/Pitch.h"

namespace ks {

// Which white keys a keyboard shows when the whole piece would make them too
// narrow to hit: as many as fit at the touch minimum, within the piece's
// fitted range, over the notes being learned; where those are wider than the
// window, it moves along with the notes. White keys are counted from "C1" = 0.
class KeyboardWindow {
public:
    // The piece's fitted range and how many keys the window holds (fewer than
    // the range).
    KeyboardWindow(int firstKey, int lastKey, int keys);

    int keys() const { return keys_; }
    // The window's first white key.
    int start() const { return start_; }

    // Over the keys of the notes from lowest to highest, in the middle where
    // they fit; else from the first note to be played.
    void cover(Pitch lowest, Pitch highest, Pitch first);
    // Moves as little as brings the note's key in view, one key in from the
    // edge where the window is wide enough. True when it moved.
    bool follow(Pitch note);
    bool shows(Pitch note) const;

private:
    static int leftKey(Pitch note);
    static int rightKey(Pitch note);
    void moveTo(int start);

    int firstKey_;
    int lastKey_;
    int keys_;
    int start_;
};

} // namespace ks
