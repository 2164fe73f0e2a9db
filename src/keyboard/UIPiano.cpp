/*
 * Turns the key objects of the design's octaves into a playable keyboard. At awake it collects the
 * numbered keys; initKeys then builds two look-ups over them, by note name and by pitch, and
 * builds them anew when the first octave or the label style changes. Pointer presses arrive by key
 * number and leave through the callbacks as note names. Sizing and gliding share one offset
 * computation, so both end at the same place. Highlighting looks at where the key is at that
 * moment to decide whether an edge marker has to light too.
 */
#include "keyboard/UIPiano.h"

#include "data/KeyList.h"
#include "keyboard/KeyLabel.h"
#include "keyboard/KeyNumber.h"
#include "keyboard/UIEdgeMarker.h"
#include "keyboard/UIPianoKey.h"
#include "keyboard/UIPianoOctave.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ks {

void UIPiano::awake() {
    for (std::size_t i = 0; i < octaves.size(); ++i) {
        UIPianoOctave& octave = required(octaves[i], "octaves[" + std::to_string(i) + "]");
        // getKeyObjects renames the keys to their keyboard-wide numbers before it returns them, so
        // the names read below are already the final ones.
        for (Object* keyObject : octave.getKeyObjects()) {
            if (!KeyNumber::parse(keyObject->name())) {
                Log::error("key object '", keyObject->name(),
                           "' is not named with a key number; it is left out of the keyboard");
                continue;
            }
            keyObjects.push_back(keyObject);
        }
    }
    for (Object* keyObject : keyObjects) {
        addKey(*keyObject);
    }
    // The order matters: initKeys looks up the UIPianoKey that addKey has just attached, and
    // fitLabels sizes the labels to the texts initKeys has set.
    initKeys();
    fitLabels();
}

void UIPiano::fitLabels() {
    for (Object* keyObject : keyObjects) {
        if (auto* label = keyObject->getComponentInChildren<KeyLabel>(true)) {
            label->fit();
        }
    }
}

void UIPiano::addKey(Object& keyObject) {
    auto& key = keyObject.addComponent<UIPianoKey>();
    // The keys may outlive the keyboard.
    key.onKeyPress = whileAlive(
        *this, [](UIPiano& piano, const std::string& keyNum) { piano.pressKey(keyNum); });
    key.onKeyUnPress = whileAlive(
        *this, [](UIPiano& piano, const std::string& keyNum) { piano.unPressKey(keyNum); });
}

void UIPiano::initKeys() {
    // Both look-ups are emptied first, so that a note which lost its key in an octave shift does
    // not still lead to one.
    keys.clear();
    keysByPitch_.fill(nullptr);
    for (Object* keyObject : keyObjects) {
        const std::string& keyNum = keyObject->name();
        const auto noteName = keyToName(keyNum);
        if (!noteName) {
            // A key without a note name enters neither look-up and keeps the label it had.
            continue;
        }
        auto* key = keyObject->getComponent<UIPianoKey>();
        keys[*noteName] = key;
        keysByPitch_[static_cast<std::size_t>(Pitch::fromName(*noteName)->index())] = key;
        // Number labels depend on the key's place alone and stay the same when the first octave
        // moves; letter labels move with it.
        key->setNumberName(keyNames == KeyNames::Letters ? *noteName : keyToNumberName(keyNum));
    }
}

void UIPiano::setFirstOctaveNum(int val) {
    firstOctaveNum = val;
    initKeys();
}

void UIPiano::setKeyNames(KeyNames names) {
    keyNames = names;
    initKeys();
    fitLabels();
}

void UIPiano::setWidth(int noteCount, int startNoteIndex) {
    if (octaves.empty()) {
        Log::error("no octaves defined");
    }
    const Object* parent = object().parent();
    if (!parent) {
        throw std::logic_error("the keyboard has no parent rectangle to fill");
    }
    const int parentWidth = static_cast<int>(parent->rect.sizeDelta.x);
    // With three octaves there are 21 white keys. To fit 14 of them into a parent 1400 wide, the
    // keyboard becomes 1400 * 21 / 14 = 2100 wide, 100 for each white key.
    const int whiteKeys = static_cast<int>(octaves.size()) * 7;
    // A count below one cannot be spread over the parent.
    const int newWidth = noteCount > 0 ? parentWidth * whiteKeys / noteCount : 0;
    object().rect.sizeDelta = {static_cast<float>(newWidth), parent->rect.sizeDelta.y};
    // offsetOf reads the keyboard's width, so the new size has to be set before this.
    const int posx = static_cast<int>(offsetOf(startNoteIndex));
    const Rect onScreen = Layout::screenRect(object());
    const float posy = onScreen.y + onScreen.height * object().rect.pivot.y;
    Log::info("startNoteIndex=", startNoteIndex, " newWidth=", newWidth,
              " octaves.Length=", static_cast<int>(octaves.size()), " posx=", posx,
              "  posy=", posy);
    // A glide still under way would pull the keyboard on to a target computed for the old width.
    glideTarget_.reset();
    wantFrames(false);
    object().rect.anchoredPosition.x = static_cast<float>(posx);
    fitLabels();
}

float UIPiano::offsetOf(int startNoteIndex) const {
    const int whiteKeys = static_cast<int>(octaves.size()) * 7;
    const int width = static_cast<int>(object().rect.sizeDelta.x);
    // For a keyboard 2100 wide with 21 white keys, a start index of 3 gives -(3 * 2100) / 21 =
    // -300: three keys lie left of the area.
    return whiteKeys > 0 ? static_cast<float>(-(startNoteIndex * width) / whiteKeys) : 0.0f;
}

void UIPiano::glideTo(int startNoteIndex) {
    constexpr float glideSeconds = 0.25f;
    const float target = offsetOf(startNoteIndex);
    // The speed follows from the distance, so a glide over 300 units runs at 1200 a second and one
    // over 100 at 400. A new glide sets out from wherever the last one has brought the keyboard.
    glideSpeed_ = std::abs(target - object().rect.anchoredPosition.x) / glideSeconds;
    glideTarget_ = target;
    wantFrames(true);
    markChanged();
}

void UIPiano::update() {
    if (!glideTarget_) {
        return;
    }
    float& x = object().rect.anchoredPosition.x;
    const float step = glideSpeed_ * static_cast<float>(engine().time().deltaTime());
    // The step is cut off at the target from either side. The keyboard thus cannot overshoot, and
    // the exact comparison below becomes true on the last step.
    x = *glideTarget_ > x ? std::min(*glideTarget_, x + step) : std::max(*glideTarget_, x - step);
    if (x == *glideTarget_) {
        glideTarget_.reset();
        wantFrames(false);
    }
}

std::optional<std::string> UIPiano::keyToName(const std::string& keyNum) const {
    // With a first octave of 1, key "4" has position 4 + 12 = 16 in the table.
    const int position = KeyNumber::require(keyNum) + 12 * firstOctaveNum;
    // A negative first octave (very wide screens) leaves the lowest keys unnamed.
    if (position < 0 || position >= KeyList::noteCount) {
        return std::nullopt;
    }
    return std::string(KeyList::keynames[position]);
}

std::string UIPiano::keyToNumberName(const std::string& keyNum) const {
    // The added 12 makes the count start at 8. Key "0" gives q = 1, r = 0 and a place of 1, so 7 +
    // 1 = "8"; key "1" gives a place of -1, so 7 - (-1) = 8 and "8#".
    const int a = KeyNumber::require(keyNum) + 12;
    const int q = a / 12;
    const int r = a - 12 * q;
    const int e = numberNames[r];
    const int base = 7 * q;
    return e >= 0 ? std::to_string(base + e) : std::to_string(base - e) + "#";
}

std::string UIPiano::getKeyNumberName(const std::string& keyName) const {
    const auto found = keys.find(keyName);
    return found == keys.end() ? std::string() : found->second->getNumberName();
}

UIPianoKey* UIPiano::keyOf(Pitch note) const {
    return keysByPitch_[static_cast<std::size_t>(note.index())];
}

Pitch UIPiano::pitchOf(const std::string& keyName) {
    const auto note = Pitch::fromName(keyName);
    if (!note) {
        throw std::out_of_range("the keyboard has no key for note '" + keyName + "'");
    }
    return *note;
}

Rect UIPiano::visibleArea() const {
    const Object* area = object().parent();
    return area ? Layout::intersection(Layout::screenRect(*area), engine().screenRect())
                : engine().screenRect();
}

bool UIPiano::onScreen(const UIPianoKey& key) const {
    // The key's middle decides: a key cut by the edge counts as on screen while its centre is
    // inside.
    return visibleArea().contains(Layout::screenRect(key.object()).centre());
}

bool UIPiano::belowScreen(Pitch note, const UIPianoKey* key) const {
    // A note without a key lies below the first octave, or past the last
    // key on a keyboard shifted below "C1".
    return key ? Layout::screenRect(key->object()).centre().x < visibleArea().x
               : note.index() < 12 * firstOctaveNum;
}

// Null can mean that the key is on screen or that the design has no marker on that side. Callers
// tell the two apart by whether the note has a key.
UIEdgeMarker* UIPiano::edgeMarkerFor(Pitch note, const UIPianoKey* key) const {
    if (key && onScreen(*key)) {
        return nullptr;
    }
    return belowScreen(note, key) ? lowEdgeMarker : highEdgeMarker;
}

bool UIPiano::canShow(const std::string& keyName) const {
    const auto note = Pitch::fromName(keyName);
    // A note with a key can be shown wherever the key lies, so a marker is needed only for a note
    // without one.
    return note && (keyOf(*note) || edgeMarkerFor(*note, nullptr));
}

void UIPiano::setKeyHighlight(const std::string& keyName, const Color& color) {
    const Pitch note = pitchOf(keyName);
    UIPianoKey* key = keyOf(note);
    UIEdgeMarker* marker = edgeMarkerFor(note, key);
    if (!key && !marker) {
        throw std::out_of_range("the keyboard has no key for note '" + keyName + "'");
    }
    // A key off screen is coloured as well as its marker lit, so it has its colour when the
    // keyboard glides to it.
    if (key) {
        key->setHighlight(color);
    }
    if (marker) {
        marker->show(note, color);
    }
}

void UIPiano::resetKeyHighlight(const std::string& keyName) {
    const Pitch note = pitchOf(keyName);
    UIPianoKey* key = keyOf(note);
    if (!key && !edgeMarkerFor(note, key)) {
        throw std::out_of_range("the keyboard has no key for note '" + keyName + "'");
    }
    if (key) {
        key->resetHighlight();
    }
    // The keyboard may have been fitted anew since the note was lit.
    for (UIEdgeMarker* marker : {lowEdgeMarker, highEdgeMarker}) {
        // Both sides are asked, since the note may have been lit on the other one; hide ignores a
        // note it does not hold.
        if (marker) {
            marker->hide(note);
        }
    }
}

void UIPiano::resetKeyHighlightAll() {
    for (auto& [name, key] : keys) {
        key->resetHighlight();
    }
    for (UIEdgeMarker* marker : {lowEdgeMarker, highEdgeMarker}) {
        if (marker) {
            marker->hideAll();
        }
    }
}

void UIPiano::pressKey(const std::string& keyNum, float velocity) {
    if (onKeyPress) {
        onKeyPress(keyToName(keyNum), velocity);
    }
}

void UIPiano::unPressKey(const std::string& keyNum) {
    if (onKeyUnPress) {
        onKeyUnPress(keyToName(keyNum));
    }
}

bool UIPiano::pressNote(Pitch note, float velocity) {
    const UIPianoKey* key = keyOf(note);
    // A note whose key is off screen or missing is pressed through the keyboard as a whole, so the
    // keyboard's own object must then be active.
    const Object& pressed = key && onScreen(*key) ? key->object() : object();
    if (!pressed.activeInHierarchy() || isCovered(pressPoint(note, key))) {
        return false;
    }
    if (onKeyPress) {
        onKeyPress(note.nameText(), velocity);
    }
    return true;
}

void UIPiano::unPressNote(Pitch note) {
    if (onKeyUnPress) {
        onKeyUnPress(note.nameText());
    }
}

Vec2 UIPiano::pressPoint(Pitch note, const UIPianoKey* key) const {
    if (key && onScreen(*key)) {
        return Layout::screenRect(key->object()).centre();
    }
    const Rect area = visibleArea();
    // One unit inward keeps the point inside the area: 1 or 799 for an area from 0 to 800. An area
    // narrower than two units uses its middle.
    const float inset = std::min(1.0f, area.width / 2.0f);
    return {belowScreen(note, key) ? area.x + inset : area.x + area.width - inset,
            area.y + area.height / 2.0f};
}

// Something that is not the keyboard's lies over the point (a dialog): a
// pointer there would not reach the keyboard. The screen is taken as the last
// frame drew it, as the learner saw it. A point off the screen is not covered.
bool UIPiano::isCovered(Vec2 point) {
    const Object* hit = EventSystem::hitTest(engine().drawList(), point);
    // The area is the keyboard's parent when it has one, so whatever else lies under that parent
    // does not count as covering the keyboard.
    const Object* area = object().parent() ? object().parent() : &object();
    for (const Object* at = hit; at; at = at->parent()) {
        if (at == area) {
            return false;
        }
    }
    return hit != nullptr;
}

Routine UIPiano::fadeOut() {
    object().setActive(false);
    co_await endOfFrame();
}

Routine UIPiano::fadeIn() {
    object().setActive(true);
    co_await endOfFrame();
}

} // namespace ks
