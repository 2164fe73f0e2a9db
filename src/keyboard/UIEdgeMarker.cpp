/*
 * Keeps the notes lit at one edge in the order they were lit and shows the last of them. Changes
 * go through refresh, which sets the label and switches the marker's object on or off.
 */
#include "keyboard/UIEdgeMarker.h"

#include "platform/Object.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

void UIEdgeMarker::show(Pitch note, const Color& color) {
    // Erasing first keeps one entry per note: after C2, D2, C2 the list is D2, C2, so hiding C2
    // shows D2.
    std::erase_if(lit_, [note](const auto& lit) { return lit.first == note; });
    lit_.emplace_back(note, color);
    refresh();
}

void UIEdgeMarker::hide(Pitch note) {
    if (std::erase_if(lit_, [note](const auto& lit) { return lit.first == note; }) > 0) {
        refresh();
    }
}

void UIEdgeMarker::hideAll() {
    lit_.clear();
    refresh();
}

std::optional<Pitch> UIEdgeMarker::shownNote() const {
    return lit_.empty() ? std::nullopt : std::optional<Pitch>(lit_.back().first);
}

std::string UIEdgeMarker::textOf(Side side, Pitch note) {
    return side == Side::Low ? "\u25C0 " + note.nameText() : note.nameText() + " \u25B6";
}

void UIEdgeMarker::refresh() {
    if (!lit_.empty()) {
        Text& text = required(label, "label");
        text.text = textOf(side, lit_.back().first);
        text.color = lit_.back().second;
    }
    object().setActive(!lit_.empty());
}

} // namespace ks
