#pragma once

#include "data/NoteData.h"
#include "platform/Component.h"
#include "platform/Geometry.h"

#include <vector>

namespace ks {

class Image;
class Object;
class Text;

// A row of cells showing the notes around the editor's current note: the
// current note in the middle cell, the notes that its skip count joins to it
// marked, and a mark at the start of every note that opens a slice. Cells
// past either end of the piece are hidden.
class UINoteStrip : public Component {
public:
    // One cell of the row (design data).
    struct Cell {
        Image* background = nullptr;
        Text* name = nullptr;
        // Shown when the cell's note carries a break mark.
        Object* breakMark = nullptr;
    };

    // Design data: the cells left to right; the middle one holds the current note.
    std::vector<Cell> cells;
    Color currentColor;
    Color joinedColor;
    Color plainColor;

    // Shows the notes around the current one; the skip count of the current
    // note says how many notes after it are joined to it.
    void show(const std::vector<NoteData>& notes, int current);

private:
    void showCell(const Cell& cell, const NoteData& note, const Color& color);
};

} // namespace ks
