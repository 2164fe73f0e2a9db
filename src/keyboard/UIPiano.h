#pragma once

#include "data/Pitch.h"
#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Routine.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ks {

class Object;
class UIEdgeMarker;
class UIPianoKey;
class UIPianoOctave;

// The on-screen keyboard. Its octaves and keys are design data; it numbers
// the keys, maps key numbers to note names from its first octave, labels the
// keys, reports presses and releases by note name and colours keys on request.
// A note lit whose key is not on screen (none now, or outside the keyboard's
// area) shows on the edge marker of its side instead.
class UIPiano : public Component {
public:
    // A note name, or none for a key past the end of the note-name table.
    using NoteCallback = std::function<void(const std::optional<std::string>& noteName)>;
    // A press also says how hard: from just above 0 to 1 (a tap is 1).
    using PressCallback =
        std::function<void(const std::optional<std::string>& noteName, float velocity)>;

    // How the keys are labelled: white keys counted (8, 8#, 9 ...) or the
    // keys' note names (C4, C#4 ...), for learners who read music.
    enum class KeyNames { Numbers, Letters };

    // By semitone from C: a white key's 1-based place in its octave, or, for a
    // black key, minus the place of the white key to its left.
    static constexpr std::array<int, 12> whiteKeyPlaces = {1, -1, 2, -2, 3, 4, -4, 5, -5, 6, -6, 7};

    UIPiano() = default;
    explicit UIPiano(std::vector<UIPianoOctave*> designOctaves)
        : octaves(std::move(designOctaves)) {}

    // The note-name table's octave shown by the keyboard's octave 0 (0 = "C1".."B1").
    int firstOctaveNum = 1;
    PressCallback onKeyPress;
    NoteCallback onKeyUnPress;
    // All key objects, in octave order and within an octave in its order.
    std::vector<Object*> keyObjects;
    // Left to right; set by the design data.
    std::vector<UIPianoOctave*> octaves;
    // The keys that currently have a note name.
    std::map<std::string, UIPianoKey*> keys;
    std::array<int, 12> numberNames = whiteKeyPlaces;
    KeyNames keyNames = KeyNames::Numbers;
    // Design data, may be null: where notes below / above the keys on screen
    // show when lit.
    UIEdgeMarker* lowEdgeMarker = nullptr;
    UIEdgeMarker* highEdgeMarker = nullptr;

    // Numbers the octaves' keys, gives each a UIPianoKey and names them.
    void awake() override;

    // Registers every key that has a note name under it and labels it.
    void initKeys();
    void setFirstOctaveNum(int val);
    // Labels the keys anew in that style and sizes the labels to their texts.
    void setKeyNames(KeyNames names);
    // Sizes the keyboard so that noteCount white keys fill its parent's width
    // and shifts it left by startNoteIndex white keys; the labels follow.
    void setWidth(int noteCount, int startNoteIndex);
    // Slides the keyboard, at its width, until startNoteIndex white keys lie
    // left of its area, as setWidth would place it; over a quarter of a
    // second, so that the eye can follow.
    void glideTo(int startNoteIndex);
    bool gliding() const { return glideTarget_.has_value(); }
    void update() override;

    // None when the key's place in the note-name table is before its start
    // or past its end. Both throw for a text that is not a key number.
    std::optional<std::string> keyToName(const std::string& keyNum) const;
    // White keys counted from 8 at the keyboard's first C; a black key is
    // named after the white key to its left with "#".
    std::string keyToNumberName(const std::string& keyNum) const;
    // The label of the key of that note, in the keys' style; empty when no
    // key has that note.
    std::string getKeyNumberName(const std::string& keyName) const;

    // The key of the note now; null when the keyboard has none for it.
    UIPianoKey* keyOf(Pitch note) const;

    // A note whose key is not on screen lights its edge marker. Both throw
    // std::out_of_range, naming the note, for a name outside the note-name
    // table, and for a note without a key where there is no marker to show it.
    void setKeyHighlight(const std::string& keyName, const Color& color);
    // Whether setKeyHighlight can show the note.
    bool canShow(const std::string& keyName) const;
    void resetKeyHighlight(const std::string& keyName);
    void resetKeyHighlightAll();

    // Raise onKeyPress / onKeyUnPress, if set, with the key's note name.
    void pressKey(const std::string& keyNum, float velocity = 1.0f);
    void unPressKey(const std::string& keyNum);
    // The same for a note played on another instrument (a MIDI or computer
    // keyboard): every note of the table, also one whose key is not on
    // screen. A key that is hidden or lies under a dialog cannot be pressed,
    // as by a pointer, nor a note off screen while the keyboard's edge on its
    // side is hidden or covered; a note can always be released. False when
    // nothing was raised.
    bool pressNote(Pitch note, float velocity);
    void unPressNote(Pitch note);

    // Hide / show the whole keyboard at once; the routine then waits for the
    // end of the frame. Meant to run on another component (the keyboard's own
    // routines end when it is hidden).
    Routine fadeOut();
    Routine fadeIn();

private:
    void addKey(Object& keyObject);
    // Sizes the keys' labels (their KeyLabel, if any) to the keys' widths.
    void fitLabels();
    static Pitch pitchOf(const std::string& keyName);
    // The part of the keyboard's area on the screen.
    Rect visibleArea() const;
    bool onScreen(const UIPianoKey& key) const;
    // For a note whose key is not on screen: whether it lies off the left.
    bool belowScreen(Pitch note, const UIPianoKey* key) const;
    // The marker that shows the note: none when its key is on screen.
    UIEdgeMarker* edgeMarkerFor(Pitch note, const UIPianoKey* key) const;
    // Where a pointer would press the note: its key's middle, or the middle
    // of the keyboard area's edge on its side.
    Vec2 pressPoint(Pitch note, const UIPianoKey* key) const;
    bool isCovered(Vec2 point);

    // Where setWidth puts the keyboard for the offset, at its width.
    float offsetOf(int startNoteIndex) const;

    std::array<UIPianoKey*, Pitch::count> keysByPitch_{};
    std::optional<float> glideTarget_;
    float glideSpeed_ = 0.0f;
};

} // namespace ks
