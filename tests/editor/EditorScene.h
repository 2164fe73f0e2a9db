#pragma once

#include "app/AppScreens.h"
#include "app/ObjectPath.h"
#include "data/FileParser.h"
#include "editor/MusicEditorManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ks::test {

// The editor screen as the app builds it, on the headless engine with silent
// voices, driven by taps through the real hit test. The notes the editor
// sounds are read from its log.
class EditorScene {
public:
    explicit EditorScene(const std::string& catalogueUrl = "http://upload.test") : headless(0.02) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        EventSystem::install(engine);
        context.deployment.catalogueUrl = catalogueUrl;
        // A silent piano: the samples play no part in what the editor does.
        context.pianoSamples.set({});
        AppScreens::registerAll(engine, context);
    }

    // Notes named after the white keys from C2 up, so that each is told
    // apart by its name; one every 0.2 s.
    static MusicData piece(int count) {
        MusicData music;
        music.id = "piece";
        music.author = "Test";
        music.name = "Scale";
        for (int i = 0; i < count; ++i) {
            music.notes.push_back({nameOf(i), 0.1f, 0.2f * static_cast<float>(i), 0, 0.8f, 0, 0});
        }
        return music;
    }
    static std::string nameOf(int note) {
        static const char* const names[] = {"C", "D", "E", "F", "G", "A", "B"};
        return names[note % 7] + std::to_string(2 + note / 7);
    }

    std::string write(const MusicData& music) {
        const std::string path = headless.dataDirectory() + "/piece.msc";
        FileParser::save(music, path);
        return path;
    }
    // Hands the file to the editor and opens it, as the library does.
    void open(const std::string& musicFile) {
        MusicEditorManager::musicFile = musicFile;
        headless.engine().loadScreen("MusicEditor");
        headless.frames(2);
    }
    void open(const MusicData& music) { open(write(music)); }

    // An object path of the script runner's: "name", "a/b", "name[k]".
    Object& named(const std::string& name) {
        Object* object = ObjectPath::resolve(headless.engine().root(), name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    std::string text(const std::string& name) { return named(name).getComponent<Text>()->text; }
    bool visible(const std::string& name) { return named(name).activeInHierarchy(); }
    // The three labels: note, slice, skip.
    std::vector<std::string> labels() {
        return {text("noteNumber"), text("sliceLength"), text("skipCount")};
    }

    // A press and a release on the middle of the button, each in a frame.
    void tap(const std::string& name) {
        const Object& object = named(name);
        ASSERT_TRUE(object.activeInHierarchy()) << name << " is hidden";
        for (PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            PointerEvent event;
            event.phase = phase;
            event.position = Layout::screenRect(object).centre();
            headless.engine().input().queuePointer(event);
            headless.frames(1);
        }
    }
    void tap(const std::string& name, int times) {
        for (int i = 0; i < times; ++i) {
            tap(name);
        }
    }

    // A key pressed and let go, each in a frame.
    void pressKey(const std::string& key) {
        for (const bool down : {true, false}) {
            headless.engine().input().queueKey(key, down);
            headless.frames(1);
        }
    }

    // The notes the editor sounded since the last call, in order.
    std::vector<std::string> sounded() {
        std::vector<std::string> notes;
        for (const std::string& line : log.infos()) {
            if (const auto end = line.find("  "); end != std::string::npos && end <= 3 &&
                                                  line.find("  ", end + 2) != std::string::npos) {
                notes.push_back(line.substr(0, end));
            }
        }
        log.clear();
        return notes;
    }

    // Runs frames while the condition is false, for up to 5 s of real time
    // (web requests run outside the frame loop).
    bool runUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            headless.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    LogCapture log;
    HeadlessEngine headless;
    ScreenContext context;
};

} // namespace ks::test
