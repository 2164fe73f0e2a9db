#include "keyboard/UIPiano.h"

#include "data/KeyList.h"
#include "keyboard/KeyLabel.h"
#include "keyboard/KeyNumber.h"
#include "keyboard/UIPianoKey.h"
#include "keyboard/UIPianoOctave.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"

#include <stdexcept>

namespace ks {

void UIPiano::awake() {
    for (std::size_t i = 0; i < octaves.size(); ++i) {
        UIPianoOctave& octave = required(octaves[i], "octaves[" + std::to_string(i) + "]");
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
    keys.clear();
    for (Object* keyObject : keyObjects) {
        const std::string& keyNum = keyObject->name();
        const auto noteName = keyToName(keyNum);
        if (!noteName) {
            continue;
        }
        auto* key = keyObject->getComponent<UIPianoKey>();
        keys[*noteName] = key;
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
    const int whiteKeys = static_cast<int>(octaves.size()) * 7;
    // A count below one cannot be spread over the parent.
    const int newWidth = noteCount > 0 ? parentWidth * whiteKeys / noteCount : 0;
    object().rect.sizeDelta = {static_cast<float>(newWidth), parent->rect.sizeDelta.y};
    const int posx = whiteKeys > 0 ? -(startNoteIndex * newWidth) / whiteKeys : 0;
    const Rect onScreen = Layout::screenRect(object());
    const float posy = onScreen.y + onScreen.height * object().rect.pivot.y;
    Log::info("startNoteIndex=", startNoteIndex, " newWidth=", newWidth,
              " octaves.Length=", static_cast<int>(octaves.size()), " posx=", posx,
              "  posy=", posy);
    object().rect.anchoredPosition.x = static_cast<float>(posx);
    fitLabels();
}

std::optional<std::string> UIPiano::keyToName(const std::string& keyNum) const {
    const int position = KeyNumber::require(keyNum) + 12 * firstOctaveNum;
    // A negative first octave (very wide screens) leaves the lowest keys unnamed.
    if (position < 0 || position >= KeyList::noteCount) {
        return std::nullopt;
    }
    return std::string(KeyList::keynames[position]);
}

std::string UIPiano::keyToNumberName(const std::string& keyNum) const {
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

UIPianoKey& UIPiano::keyOf(const std::string& keyName) const {
    const auto found = keys.find(keyName);
    if (found == keys.end()) {
        throw std::out_of_range("the keyboard has no key for note '" + keyName + "'");
    }
    return *found->second;
}

void UIPiano::setKeyHighlight(const std::string& keyName, const Color& color) {
    keyOf(keyName).setHighlight(color);
}

void UIPiano::resetKeyHighlight(const std::string& keyName) {
    keyOf(keyName).resetHighlight();
}

void UIPiano::resetKeyHighlightAll() {
    for (auto& [name, key] : keys) {
        key->resetHighlight();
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

bool UIPiano::pressNote(const std::string& noteName, float velocity) {
    const auto found = keys.find(noteName);
    if (found == keys.end() || !found->second->object().activeInHierarchy() ||
        isCovered(found->second->object())) {
        return false;
    }
    pressKey(found->second->object().name(), velocity);
    return true;
}

// Something that is not the keyboard lies over the key's middle (a dialog):
// a pointer there would not reach the key. The screen is taken as it is now,
// as the event system takes it for a pointer. A key off the screen is not
// covered.
bool UIPiano::isCovered(const Object& keyObject) {
    DrawListBuilder::build(engine().root(), engine().screenRect(), coverList_);
    const Object* hit = EventSystem::hitTest(coverList_, Layout::screenRect(keyObject).centre());
    for (const Object* at = hit; at; at = at->parent()) {
        if (at == &object()) {
            return false;
        }
    }
    return hit != nullptr;
}

bool UIPiano::unPressNote(const std::string& noteName) {
    const auto found = keys.find(noteName);
    if (found == keys.end()) {
        return false;
    }
    unPressKey(found->second->object().name());
    return true;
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
