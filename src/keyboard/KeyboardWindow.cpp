#include "keyboard/KeyboardWindow.h"

#include "keyboard/MusicAnalyser.h"

#include <algorithm>

namespace ks {

KeyboardWindow::KeyboardWindow(int firstKey, int lastKey, int keys)
    : firstKey_(firstKey), lastKey_(lastKey), keys_(keys), start_(firstKey) {}

// A black key lies between two white ones and needs both in view.
int KeyboardWindow::leftKey(Pitch note) {
    return MusicAnalyser::whiteKeyOf(note.index(), false);
}

int KeyboardWindow::rightKey(Pitch note) {
    return MusicAnalyser::whiteKeyOf(note.index(), true);
}

void KeyboardWindow::moveTo(int start) {
    start_ = std::clamp(start, firstKey_, std::max(firstKey_, lastKey_ - keys_ + 1));
}

void KeyboardWindow::cover(Pitch lowest, Pitch highest, Pitch first) {
    const int low = leftKey(lowest);
    const int span = rightKey(highest) - low + 1;
    if (span <= keys_) {
        moveTo(low - (keys_ - span) / 2);
        return;
    }
    // The window starts where the notes do: at the first one, one key in.
    moveTo(leftKey(first) - (keys_ > 2 ? 1 : 0));
}

bool KeyboardWindow::shows(Pitch note) const {
    return leftKey(note) >= start_ && rightKey(note) < start_ + keys_;
}

bool KeyboardWindow::follow(Pitch note) {
    if (shows(note)) {
        return false;
    }
    const int before = start_;
    const int margin = keys_ > 2 ? 1 : 0;
    if (leftKey(note) < start_) {
        moveTo(leftKey(note) - margin);
    } else {
        moveTo(rightKey(note) + margin - keys_ + 1);
    }
    return start_ != before;
}

} // namespace ks
