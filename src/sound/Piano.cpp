/*
 * Keeps one voice per pitch, built in awake, and tracks key state in two lists. A press lists the
 * note and starts its voice; a release moves it to the fading list if it still sounds, and update
 * then lowers its volume frame by frame. The overloads taking names convert through pitchOf and
 * join the same path. Playing a note before awake has run makes voiceOf throw, because the map has
 * no entry yet.
 */
#include "sound/Piano.h"

#include "data/KeyList.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace ks {

namespace {

// A released note leaves the fade at this volume and plays on until its clip ends.
constexpr float fadeEndVolume = 0.05f;
// Volume lost per second: a note released at 1.0 comes down to 0.05 in about 0.32 seconds.
constexpr float fadePerSecond = 3.0f;

// A missing clip yields -1 instead of being dropped, so that the index list keeps the same
// positions as notes.
int noteIndexOf(const std::shared_ptr<const AudioClip>& clip) {
    return clip ? KeyList::findNoteIndex(clip->name) : -1;
}

// Removes one occurrence at most; a note listed twice stays listed once.
void removeFirst(std::vector<Pitch>& list, Pitch note) {
    if (auto found = std::ranges::find(list, note); found != list.end()) {
        list.erase(found);
    }
}

} // namespace

void Piano::awake() {
    std::vector<int> existingNoteIndexes(notes.size());
    std::ranges::transform(notes, existingNoteIndexes.begin(), noteIndexOf);
    if (notes.empty()) {
        Log::error("Piano has no sample clips: its notes make no sound");
    }
    for (int target = 0; target < Pitch::count; ++target) {
        const Pitch pitch = *Pitch::fromIndex(target);
        auto voice = engine().audio().createVoice(pitch.nameText());
        if (!notes.empty()) {
            // k is a position in notes, not a note index. With samples at 0 and 12, target 5 takes
            // the sample at 0 and plays it at 2^(5/12), about 1.335 times its rate.
            const int k = getNearestNoteIndex(target, existingNoteIndexes);
            voice->setClip(notes[k]);
            voice->setPitch(pitchRatio(target, existingNoteIndexes[k]));
        }
        voices.emplace(pitch, std::move(voice));
    }
}

void Piano::update() {
    const float step = fadePerSecond * static_cast<float>(engine().time().deltaTime());
    // i advances only when the note stays, because erase moves the following note into the same
    // slot.
    for (std::size_t i = 0; i < unPressedButtons.size();) {
        Voice& voice = voiceOf(unPressedButtons[i]);
        // The volume is tested before the step, so the last step may end below the floor; the next
        // update then drops the note from the list without stopping its voice.
        if (voice.isPlaying() && voice.volume() > fadeEndVolume) {
            voice.setVolume(voice.volume() - step);
            ++i;
        } else {
            unPressedButtons.erase(unPressedButtons.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Piano::onButtonPress(Pitch note, float velocity) {
    pressedButtons.push_back(note);
    // A repeated note must leave the fade, or update would go on lowering the volume of the new
    // stroke.
    removeFirst(unPressedButtons, note);
    play(note, velocity);
}

void Piano::onButtonUnPress(Pitch note) {
    removeFirst(pressedButtons, note);
    // A clip that has already ended has nothing left to fade, so its note is not listed.
    if (voiceOf(note).isPlaying()) {
        unPressedButtons.push_back(note);
    }
}

void Piano::play(Pitch note, float velocity) {
    Voice& voice = voiceOf(note);
    if (voice.isPlaying()) {
        voice.stop();
    }
    voice.setVolume(velocity == 0.0f ? 1.0f : velocity);
    voice.play();
}

bool Piano::isPressed(Pitch note) const {
    return std::ranges::find(pressedButtons, note) != pressedButtons.end();
}

void Piano::onButtonPress(const std::string& note, float velocity) {
    onButtonPress(pitchOf(note), velocity);
}

void Piano::onButtonUnPress(const std::string& note) {
    onButtonUnPress(pitchOf(note));
}

void Piano::play(const std::string& note, float velocity) {
    play(pitchOf(note), velocity);
}

bool Piano::isPressed(const std::string& note) const {
    const auto pitch = Pitch::fromName(note);
    return pitch && isPressed(*pitch);
}

void Piano::stop() {
    // A note started through play alone is on neither list, so this does not silence it.
    for (const auto* list : {&pressedButtons, &unPressedButtons}) {
        for (const Pitch note : *list) {
            voiceOf(note).stop();
        }
    }
}

int Piano::getNearestNoteIndex(int targetNoteIndex, std::span<const int> existingNoteIndexes) {
    long long bestDistance = std::numeric_limits<int>::max();
    int result = 0;
    for (std::size_t i = 0; i < existingNoteIndexes.size(); ++i) {
        // Widened before subtracting, because the difference of two ints can overflow an int.
        const long long distance =
            std::llabs(static_cast<long long>(existingNoteIndexes[i]) - targetNoteIndex);
        // The strict comparison keeps the earlier position: for target 6 with samples at 0 and 12,
        // both are 6 away and position 0 wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            result = static_cast<int>(i);
        }
    }
    return result;
}

float Piano::pitchRatio(int targetNoteIndex, int sampleNoteIndex) {
    // Twelve semitones up give 2.0, twelve down give 0.5, and equal indexes give 1.0.
    return std::pow(2.0f, static_cast<float>(targetNoteIndex - sampleNoteIndex) / 12.0f);
}

const std::unique_ptr<Voice>& Piano::VoiceMap::at(std::string_view name) const {
    return at(pitchOf(std::string(name)));
}

Pitch Piano::pitchOf(const std::string& note) {
    const auto pitch = Pitch::fromName(note);
    if (!pitch) {
        throw std::out_of_range("Piano has no note '" + note + "'");
    }
    return *pitch;
}

// Every pitch has its voice once the piano is awake.
Voice& Piano::voiceOf(Pitch note) const {
    const auto found = voices.find(note);
    if (found == voices.end()) {
        throw std::logic_error("Piano is not awake: no voice for '" + note.nameText() + "'");
    }
    return *found->second;
}

} // namespace ks
