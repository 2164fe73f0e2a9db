#pragma once

#include "data/KeyList.h"
#include "platform/Geometry.h"

namespace ks {

class Object;
class UIPiano;
class UIPianoOctave;

// The keyboard's design data: octaves of seven white keys with five narrower,
// shorter black keys in front of them, each key with a picture and a label.
// The keyboard's rectangle begins where its first white key begins and is
// anchored at its parent's left, so a horizontal position of 0 puts that key
// at the parent's left edge and fitting only changes size and position.
class KeyboardBuilder {
public:
    static constexpr Color backgroundColor{0.13f, 0.13f, 0.15f, 1.0f};
    static constexpr Color railColor{0.42f, 0.07f, 0.09f, 1.0f};
    static constexpr Color whiteKeyColor{0.97f, 0.97f, 0.95f, 1.0f};
    static constexpr Color blackKeyColor{0.09f, 0.09f, 0.11f, 1.0f};
    static constexpr Color whiteLabelColor{0.38f, 0.38f, 0.42f, 1.0f};
    static constexpr Color blackLabelColor{0.82f, 0.82f, 0.85f, 1.0f};
    // Every octave of the note-name table: whatever range the fitting shows,
    // each of its white keys has a key.
    static constexpr int tableOctaves = KeyList::noteCount / 12;

    // A keyboard object "uiPiano" filling the parent's explicit size, with
    // octaveCount octaves and its UIPiano.
    static UIPiano& buildKeyboard(Object& parent, int octaveCount);
    // The octave at octaveIndexInKeyboard of a keyboard of octaveCount
    // octaves: its object spans that share of the keyboard's width.
    static UIPianoOctave& buildOctave(Object& keyboard, int octaveIndexInKeyboard, int octaveCount);
    // The keyboard's edge markers "lowEdgeMarker" and "highEdgeMarker" on its
    // area, over the area's top corners and hidden until a note lights one;
    // each a card with a label "label". They take no pointer: the keys under
    // them stay in reach. A screen's layout may size them anew.
    static void buildEdgeMarkers(Object& area, UIPiano& piano);
};

} // namespace ks
