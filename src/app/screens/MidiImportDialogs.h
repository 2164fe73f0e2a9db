#pragma once

#include "platform/ScreenMetrics.h"

namespace ks {

class MidiFileChooser;
class MidiImportCard;
class Object;
class ServerMusicManager;
class UnitLayout;

// Design data of the library's two dialogs for a learner's own MIDI file:
// the file chooser (the folder's path and "Up" on top, its entries in a
// scrolling list, Cancel below) and the import card (the file's name; its
// tracks in a scrolling list; the transposition with its buttons; the
// lesson slices on a strip; Play, Cancel and Add below). Each is a card in
// the middle of the screen on a shade, laid out again when the screen
// changes shape.
class MidiImportDialogs {
public:
    // Over everything built before, on the root given; the chooser's card
    // is the caller's to set.
    static MidiFileChooser& buildChooser(Object& root);
    static MidiImportCard& buildCard(Object& root, ServerMusicManager& manager);

private:
    static Object& trackRow(Object& parent);
    static Object& entryRow(Object& parent);
    static void placeCard(const ScreenMetrics& screen, Object& dialog);
    static void placeChooser(const ScreenMetrics& screen, Object& dialog);
    static void placeTrackRow(const ScreenMetrics& screen, Object& row);
    static void placeEntryRow(const ScreenMetrics& screen, Object& row);
};

} // namespace ks
