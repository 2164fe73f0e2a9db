#pragma once

#include "platform/ScreenMetrics.h"

#include <vector>

namespace ks {

class Object;

// The arrangement of the library screen, the same in both orientations: a
// bar with the app's title and a row of buttons; the list under it, no
// wider than reads well, down to the footer (the loading indicator) and the
// undo bar when they show; the cards over all. Texts are measured with the
// renderer's metrics. Rows are placed as they are made and again when the
// screen or what a row shows changes.
class LibraryLayout {
public:
    // The screen's objects, set by the screen's builder.
    Object* topBar = nullptr;
    Object* title = nullptr;
    // The top bar's buttons, left to right after the title: a button with a
    // caption is as wide as its caption, one without is a square picture.
    std::vector<Object*> barButtons;
    Object* list = nullptr;
    Object* footer = nullptr;
    Object* undoBar = nullptr;
    // Cards over the screen: a message and a button row under it.
    Object* dialog = nullptr;
    Object* fetching = nullptr;
    Object* confirmRemoval = nullptr;

    void apply(const ScreenMetrics& screen) const;
    // A row made from one of the two templates, for the screen given.
    static void placeRow(const ScreenMetrics& screen, Object& row);
};

} // namespace ks
