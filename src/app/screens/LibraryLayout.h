#pragma once

#include "platform/ScreenMetrics.h"

namespace ks {

class Object;
class ServerMusicManager;
class UnitLayout;

// The arrangement of the library screen, the same in both orientations: a
// bar with the app's title, free play and the info button; the list under
// it, no wider than reads well; the loading indicator under the list; the
// info dialog over all; the panel of a piece being fetched over all but the
// dialog. Rows are placed as they are made and again when the
// screen changes shape.
class LibraryLayout {
public:
    // The screen's objects, set by the screen's builder.
    Object* topBar = nullptr;
    Object* title = nullptr;
    Object* freePlay = nullptr;
    Object* addMidiFile = nullptr;
    Object* info = nullptr;
    Object* list = nullptr;
    Object* indicator = nullptr;
    Object* dialog = nullptr;
    Object* fetching = nullptr;
    // The footer takes three lines while it tells that nothing can be stored.
    const ServerMusicManager* manager = nullptr;

    void apply(const ScreenMetrics& screen) const;
    // A row made from one of the two templates, for the screen given.
    static void placeRow(const ScreenMetrics& screen, Object& row);

private:
    void placeBar(const UnitLayout& u, float k, float barHeight, float inset) const;
    void placeDialog(const UnitLayout& u, float k) const;
    void placeFetching(const UnitLayout& u, float k) const;
    static void placeMusicRow(const UnitLayout& u, float k, Object& row);
    static void placeHeaderRow(const UnitLayout& u, float k, Object& row);
};

} // namespace ks
