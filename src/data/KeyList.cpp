/*
 * Finds a note name's table position by linear search; "C4" gives 36.
 */
#include "data/KeyList.h"

namespace ks {

int KeyList::findNoteIndex(std::string_view note) {
    for (int i = 0; i < noteCount; ++i) {
        if (keynames[i] == note) {
            return i;
        }
    }
    return -1;
}

} // namespace ks
