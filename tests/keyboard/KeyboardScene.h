#pragma once

#include "keyboard/KeyboardBuilder.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/EventSystem.h"
#include "support/HeadlessEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace ks::test {

// A screen with the designed keyboard in an area of explicit size (by default
// areaWidth wide), placed away from the screen's left edge so that keys
// outside the area are visible.
struct KeyboardScene {
    static constexpr float areaLeft = 40.0f;
    static constexpr float areaWidth = 1000.0f;
    static constexpr float areaHeight = 300.0f;

    explicit KeyboardScene(int octaves = 3, int screenWidth = 1080, float dpi = 420.0f,
                           float width = areaWidth) {
        engine().screen().widthPixels = screenWidth;
        engine().screen().heightPixels = 600;
        engine().screen().dpi = dpi;
        EventSystem::install(engine());
        headless.build([&](Object& root) {
            area = &root.createChild("keyboardArea");
            area->rect = RectTransform::at({0.0f, 0.5f}, {width, areaHeight}, {areaLeft, 0.0f});
            piano = &KeyboardBuilder::buildKeyboard(*area, octaves);
        });
    }

    Engine& engine() { return headless.engine(); }
    UIPianoKey& key(const std::string& noteName) { return *piano->keys.at(noteName); }
    Object& keyObject(const std::string& keyNumber) { return *piano->object().find(keyNumber); }
    // Writes the piano's presses ("press C4 1", with the velocity) and releases
    // ("release C4") to the list, in the order they come.
    void record(std::vector<std::string>& played) {
        piano->onKeyPress = [&played](const std::optional<std::string>& note, float velocity) {
            played.push_back("press " + note.value_or("<none>") + " " + logText(velocity));
        };
        piano->onKeyUnPress = [&played](const std::optional<std::string>& note) {
            played.push_back("release " + note.value_or("<none>"));
        };
    }

    HeadlessEngine headless;
    Object* area = nullptr;
    UIPiano* piano = nullptr;
};

} // namespace ks::test
