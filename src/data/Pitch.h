#pragma once

#include "data/KeyList.h"

#include <compare>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace ks {

// A note as the app carries it from an instrument to a voice: its place in
// the note-name table, the number of semitones above "C1" (0 .. 71). Only the
// edges (files, labels, log lines, the callbacks that pass note names) turn
// it into a name or back.
class Pitch {
public:
    static constexpr int count = KeyList::noteCount;

    // None outside the table.
    static constexpr std::optional<Pitch> fromIndex(int index) {
        if (index < 0 || index >= count) {
            return std::nullopt;
        }
        return Pitch(index);
    }
    static std::optional<Pitch> fromName(std::string_view name) {
        return fromIndex(KeyList::findNoteIndex(name));
    }
    // Middle C (60) is "C4".
    static constexpr std::optional<Pitch> fromMidi(int midiNote) {
        return fromIndex(midiNote - KeyList::firstMidiNote);
    }

    constexpr int index() const { return index_; }
    constexpr int midiNote() const { return KeyList::firstMidiNote + index_; }
    constexpr std::string_view name() const {
        return KeyList::keynames[static_cast<std::size_t>(index_)];
    }
    std::string nameText() const { return std::string(name()); }

    friend constexpr bool operator==(Pitch, Pitch) = default;
    friend constexpr auto operator<=>(Pitch, Pitch) = default;
    // A pitch is the note its name names.
    friend constexpr bool operator==(Pitch pitch, std::string_view name) {
        return pitch.name() == name;
    }
    friend std::ostream& operator<<(std::ostream& out, Pitch pitch) { return out << pitch.name(); }

private:
    explicit constexpr Pitch(int index) : index_(index) {}
    int index_;
};

} // namespace ks
