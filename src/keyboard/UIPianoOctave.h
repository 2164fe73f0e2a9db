#pragma once

#include "platform/Component.h"

#include <utility>
#include <vector>

namespace ks {

class Object;

// One octave of the on-screen keyboard: twelve key objects of the design
// data, each named with a decimal integer whose remainder modulo 12 is its
// semitone (0 = C .. 11 = B).
class UIPianoOctave : public Component {
public:
    UIPianoOctave() = default;
    UIPianoOctave(std::vector<Object*> keys, int indexInKeyboard)
        : keyObjects(std::move(keys)), octaveIndexInKeyboard(indexInKeyboard) {}

    std::vector<Object*> keyObjects;
    // 0 for the leftmost octave, 1 for the next, and so on.
    int octaveIndexInKeyboard = 0;

    // Renames the key objects to their key numbers on the keyboard
    // (octaveIndexInKeyboard * 12 + semitone) and returns keyObjects. A key
    // object whose name is not a decimal integer keeps its name.
    std::vector<Object*>& getKeyObjects();
};

} // namespace ks
