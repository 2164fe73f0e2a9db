/*
 * Fills a fixed row of cells with the notes around the current one: show() maps each cell to a
 * note index and hides it or picks its colour, and showCell() writes the note into it.
 */
#include "editor/UINoteStrip.h"

#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ks {

void UINoteStrip::show(const std::vector<NoteData>& notes, int current) {
    const int count = static_cast<int>(notes.size());
    // With 7 cells and current note 10, first is 7 and the cells show notes 7 to 13. Near the
    // start it is negative, which hides the leftmost cells.
    const int first = current - static_cast<int>(cells.size()) / 2;
    const int joined = current >= 0 && current < count ? notes[current].skip : 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int note = first + static_cast<int>(i);
        if (note < 0 || note >= count) {
            cells[i].background->object().setActive(false);
            continue;
        }
        // With current note 10 and a skip of 2, notes 11 and 12 are joined; a skip of zero or less
        // joins none.
        const bool isJoined = note > current && note <= current + joined;
        showCell(cells[i], notes[note],
                 note == current ? currentColor
                 : isJoined      ? joinedColor
                                 : plainColor);
    }
}

void UINoteStrip::showCell(const Cell& cell, const NoteData& note, const Color& color) {
    // Cells are reused from call to call, so one hidden earlier must be switched on again.
    cell.background->object().setActive(true);
    cell.background->color = color;
    // A silent entry keeps its place in the piece.
    cell.name->text = note.name.empty() ? "\u00b7" : note.name;
    cell.breakMark->setActive(note.isBreak != 0);
}

} // namespace ks
