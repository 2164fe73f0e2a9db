#pragma once

#include "platform/Geometry.h"
#include "platform/ScreenMetrics.h"

#include <vector>

namespace ks {

class Object;
class Text;
class TextMetrics;
class UnitLayout;

// The arrangement of the editor screen. Landscape: the note's facts and the
// strip of notes side by side under the top bar, the button groups side by
// side below. Portrait: the facts stacked over the strip, the playback group
// over the slice and skip groups.
class MusicEditorLayout {
public:
    // A caption over a grid of buttons.
    struct Group {
        Object* group = nullptr;
        std::vector<Object*> buttons;
        int columns = 1;
    };

    // The screen's objects, set by the screen's builder.
    Object* topBar = nullptr;
    Object* back = nullptr;
    Object* title = nullptr;
    Object* upload = nullptr;
    Object* noteInfo = nullptr;
    // Caption and value of the note, the slice and the skip count.
    std::vector<Object*> facts;
    Object* strip = nullptr;
    Object* loadFailed = nullptr;
    Group playback;
    Group slices;
    Group skips;
    Object* dialog = nullptr;
    Object* leaveQuestion = nullptr;

    // The text metrics measure what the texts need.
    void apply(const ScreenMetrics& screen, TextMetrics& text) const;

private:
    // What every region is laid out with: the screen in units, the scale of
    // its shapes and the fonts' measures.
    struct Measure {
        const UnitLayout& u;
        float k;
        TextMetrics& text;
        // From one line's top to the next, in units, at the font size in units.
        float line(float fontUnits, bool bold) const;
        // The height in units of the label's text wrapped in the width.
        float wrapped(const Text& label, float width) const;
    };

    // Each returns the bottom of what it placed.
    float placeBar(const Measure& m, const Rect& content) const;
    float placeInfoLandscape(const Measure& m, const Rect& content) const;
    float placeInfoPortrait(const Measure& m, const Rect& content) const;
    void placeFact(const Measure& m, Object& fact, const Rect& box, bool inRow) const;
    void placeStrip(const Measure& m, Vec2 size) const;
    void placeControls(const Measure& m, const Rect& content) const;
    // The group's height; its width is columns × (button + gap) − gap.
    float placeGroup(const Measure& m, const Group& group, float buttonWidth, Vec2 at) const;
    void placeDialog(const Measure& m) const;
    // The question over its note, the answers side by side under them.
    void placeQuestion(const Measure& m) const;
};

} // namespace ks
