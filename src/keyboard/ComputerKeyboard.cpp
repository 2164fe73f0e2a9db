/*
 * Turns each frame's key events into presses and releases on the piano. The octave shifts first,
 * so a note key struck in the same frame already uses the new one. held_ lists the keys whose
 * press the piano accepted, and a release goes out only for those.
 */
#include "keyboard/ComputerKeyboard.h"

#include "keyboard/UIPiano.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>

namespace ks {

namespace {

struct PianoKey {
    std::string_view key;
    int semitone;
};

constexpr std::array<PianoKey, 19> pianoKeys = {{
    {"a", 0},  {"w", 1},  {"s", 2},  {"e", 3},  {"d", 4},  {"f", 5},  {"t", 6},
    {"g", 7},  {"y", 8},  {"h", 9},  {"u", 10}, {"j", 11}, {"k", 12}, {"o", 13},
    {"l", 14}, {"p", 15}, {";", 16}, {"'", 17}, {"]", 18},
}};

} // namespace

std::optional<int> ComputerKeyboard::semitoneOf(std::string_view key) {
    for (const PianoKey& entry : pianoKeys) {
        if (entry.key == key) {
            return entry.semitone;
        }
    }
    return std::nullopt;
}

// "h" in octave 4 gives index 12 * 3 + 9 = 45; "a" in octave 1 gives 0.
std::optional<Pitch> ComputerKeyboard::noteOf(std::string_view key, int octave) {
    const auto semitone = semitoneOf(key);
    return semitone ? Pitch::fromIndex(12 * (octave - 1) + *semitone) : std::nullopt;
}

void ComputerKeyboard::update() {
    const Input& input = engine().input();
    shiftOctave();
    for (const PianoKey& entry : pianoKeys) {
        const std::string key(entry.key);
        // Within one frame a held key can only have been lifted and struck
        // again, and a free one struck and lifted.
        const bool wasHeld = held_.contains(key);
        // A held key is released before it is pressed, or press would ignore it as still held. A
        // free key goes the other way round, or its note would stay held after the key was lifted.
        if (wasHeld && input.keyUp(key)) {
            release(key);
        }
        if (input.keyDown(key)) {
            press(key);
        }
        if (!wasHeld && input.keyUp(key)) {
            release(key);
        }
    }
}

void ComputerKeyboard::press(const std::string& key) {
    const auto note = noteOf(key, octave);
    if (!held_.contains(key) && note && required(piano, "piano").pressNote(*note, 1.0f)) {
        held_.emplace(key, *note);
    }
}

void ComputerKeyboard::release(const std::string& key) {
    const auto held = held_.find(key);
    if (held == held_.end()) {
        return;
    }
    // Copied first, because erasing the entry invalidates the iterator.
    const Pitch note = held->second;
    held_.erase(held);
    required(piano, "piano").unPressNote(note);
}

void ComputerKeyboard::shiftOctave() {
    const Input& input = engine().input();
    // Both keys in one frame cancel out, and at either end of the range the clamp leaves the
    // octave unchanged.
    const int shift = (input.keyDown(octaveUpKey) ? 1 : 0) - (input.keyDown(octaveDownKey) ? 1 : 0);
    const int shifted = std::clamp(octave + shift, lowestOctave, highestOctave);
    if (shifted != octave) {
        octave = shifted;
        Log::info("Computer keyboard: \"a\" plays C", octave);
    }
}

} // namespace ks
