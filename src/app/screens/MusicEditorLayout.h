#pragma once

#include "platform/ScreenMetrics.h"

#include <vector>

namespace ks {

class Object;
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
    float placeBar(const UnitLayout& u, float k) const;
    float placeInfoLandscape(const UnitLayout& u, float k, float top) const;
    float placeInfoPortrait(const UnitLayout& u, float k, float top) const;
    void placeFact(const UnitLayout& u, float k, Object& fact, float width, bool inRow) const;
    void placeStrip(const UnitLayout& u, float k, float width) const;
    // The group's height; its width is columns × (button + gap).
    float placeGroup(const UnitLayout& u, float k, const Group& group, float buttonWidth,
                     float left, float top) const;
    void placeDialog(const UnitLayout& u, float k) const;
    // The question over its note, the answers side by side under them.
    void placeQuestion(const UnitLayout& u, float k, TextMetrics& text) const;
};

} // namespace ks
