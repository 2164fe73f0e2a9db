#pragma once

#include "app/screens/ScreenContext.h"
#include "app/screens/ServerMusicScreen.h"
#include "data/FileParser.h"
#include "library/HintManager.h"
#include "library/ScriptedWeb.h"
#include "library/ServerMusic.h"
#include "library/ServerMusicManager.h"
#include "library/UIList.h"
#include "library/UIServerHeaderItem.h"
#include "library/UIServerMusicItem.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Object.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ks::test {

// The library screen "ServerMusic" as the app builds it, on the headless
// engine with silent voices, a one-note piano and a scripted catalogue
// server; driven by taps through the real hit test.
class LibraryScene {
public:
    static constexpr const char* base = "http://catalogue.test";
    static constexpr int pressCount = 3;
    static constexpr const char* contact = "hello@keysprout.test";

    static std::string catalogueUrl() { return std::string(base) + "/packages.json"; }
    static std::string testCatalogueUrl() { return catalogueUrl() + ".test"; }
    static std::string pieceUrl(const std::string& id) { return std::string(base) + "/" + id; }

    static ServerMusic entry(const std::string& id, const std::string& author,
                             const std::string& name, int isTest = 0) {
        return {id, author, name, "", pieceUrl(id), isTest};
    }
    static std::string catalogue(const std::vector<ServerMusic>& first,
                                 const std::vector<ServerMusic>& second = {}) {
        nlohmann::json packages = nlohmann::json::array();
        for (const auto* musics : {&first, &second}) {
            nlohmann::json package = {
                {"id", "p"}, {"name", "Package"}, {"musics", nlohmann::json::array()}};
            for (const ServerMusic& m : *musics) {
                package["musics"].push_back({{"id", m.id},
                                             {"author", m.author},
                                             {"name", m.name},
                                             {"isfree", m.isfree},
                                             {"url", m.url},
                                             {"isTest", m.isTest},
                                             {"description", "not a field"}});
            }
            packages.push_back(package);
        }
        return nlohmann::json{{"packages", packages}}.dump();
    }
    // A piece of `count` notes, 0.2 s apart.
    static MusicData piece(int count, const std::string& first = "C4") {
        MusicData music;
        music.id = "piece";
        for (int i = 0; i < count; ++i) {
            music.notes.push_back(
                {i == 0 ? first : "E4", 0.1f, 0.2f * static_cast<float>(i), 0, 1.0f, 0, 0});
        }
        return music;
    }
    static std::string pieceText(int count, const std::string& first = "C4") {
        return FileParser::musicToJson(piece(count, first));
    }

    // The scripted web serves unless another is given.
    explicit LibraryScene(std::shared_ptr<Web> otherWeb = nullptr) {
        engine().screen().widthPixels = 800;
        engine().screen().heightPixels = 1600;
        engine().screen().dpi = 160.0f;
        engine().setAudio(std::make_unique<SilentAudioDevice>(engine().time()));
        context.pianoSamples.set({std::make_shared<const AudioClip>(
            AudioClip{"C4", 1000, std::vector<float>(3000, 0.25f)})});
        engine().setWeb(otherWeb ? otherWeb : web);
        EventSystem::install(engine());
        engine().registerScreen("ServerMusic", [this](Object& root) { build(root); });
        engine().registerScreen("Game", [](Object&) {});
        engine().registerScreen("MusicEditor", [](Object&) {});
    }
    // Test mode is app-wide; it must not reach the next test.
    ~LibraryScene() { ServerMusicManager::isTestMode = false; }

    Engine& engine() { return headless.engine(); }
    std::string musicDir() const { return Files::join(headless.dataDirectory(), "Music"); }
    std::string previewFile() const { return Files::join(headless.dataDirectory(), "tmp.json"); }
    std::string stored(const std::string& name) const { return Files::join(musicDir(), name); }

    void storePiece(const std::string& id, const std::optional<MusicMeta>& meta,
                    const std::string& text = pieceText(2)) {
        Files::createDirectory(musicDir());
        Files::writeText(stored("m_" + id + ".msc"), text);
        if (meta) {
            FileParser::saveMeta(*meta, stored("m_" + id + ".msm"));
        }
    }

    // Loads the library screen and lets it start and take the catalogue.
    void enter() {
        engine().loadScreen("ServerMusic");
        frames(4);
        recordPresses();
    }
    void frames(int count) { headless.frames(count); }

    // The labels of the list's rows, in order.
    std::vector<std::string> labels() const {
        std::vector<std::string> found;
        const std::size_t count = scroll->source() ? scroll->source()->rowCount() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            found.push_back(scroll->rowObject(i).find("nameText")->getComponent<Text>()->text);
        }
        return found;
    }
    // The music row with that label (the k-th of them), scrolled into view.
    UIServerMusicItem& row(const std::string& label, int k = 0) {
        const std::size_t count = scroll->source() ? scroll->source()->rowCount() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto* item = scroll->rowObject(i).getComponent<UIServerMusicItem>();
            if (item && item->nameText->text == label && k-- == 0) {
                return *scroll->reveal(i).getComponent<UIServerMusicItem>();
            }
        }
        throw std::runtime_error("no row " + label);
    }

    // A pointer down and up on the centre of the object, one frame each.
    void tap(const Object& object) {
        const Vec2 centre = Layout::screenRect(object).centre();
        engine().input().queuePointer({0, PointerPhase::Down, centre});
        frames(1);
        engine().input().queuePointer({0, PointerPhase::Up, centre});
        frames(1);
    }
    void tap(const Button* button) { tap(button->object()); }
    void tap(const std::string& name) { tap(*engine().root().find(name)); }

    bool visible(const std::string& name) {
        return engine().root().find(name)->activeInHierarchy();
    }

    // Frames until the condition holds, for at most a few seconds of real
    // time (a real server answers in its own time).
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    HeadlessEngine headless{0.05};
    std::string baseUrl = base;
    std::shared_ptr<ScriptedWeb> web = std::make_shared<ScriptedWeb>();
    // The notes the previews pressed, in order.
    std::vector<std::string> played;
    // Of the screen loaded last.
    ServerMusicManager* manager = nullptr;
    HintManager* hints = nullptr;
    Object* rows = nullptr;
    ScrollList* scroll = nullptr;
    Text* downloadState = nullptr;
    InputField* message = nullptr;
    ScreenContext context;

private:
    // The screen as the app builds it, with the scene's deployment settings.
    void build(Object& root) {
        context.deployment.catalogueUrl = baseUrl;
        context.deployment.contactAddress = contact;
        context.deployment.testModePresses = pressCount;
        ServerMusicScreen::build(root, context);
        manager = root.find("serverMusicManager")->getComponent<ServerMusicManager>();
        hints = root.find("hintManager")->getComponent<HintManager>();
        downloadState = root.find("downloadStateText")->getComponent<Text>();
        message = root.find("dialog")->find("text")->getComponent<InputField>();
        scroll = root.find("content")->getComponent<ScrollList>();
        rows = scroll->content;
    }
    // The previews' presses, recorded on their way to the piano (the
    // controller sets the callbacks when it starts).
    void recordPresses() {
        PianoPlayer& player = *manager->pianoPlayer;
        player.onButtonPress = [this, forward = player.onButtonPress](const std::string& note,
                                                                      float velocity) {
            played.push_back(note);
            forward(note, velocity);
        };
    }
};

// The library's surroundings for the app's own screens: two stored pieces in
// a data folder, and the scripted catalogue with three entries (one with a
// title longer than any row) and a test catalogue with a test entry more.
class LibraryFixture {
public:
    static constexpr const char* base = LibraryScene::base;

    explicit LibraryFixture(const std::string& dataDirectory) {
        const std::string store = dataDirectory + "/Music";
        std::filesystem::create_directory(store);
        for (const ServerMusic& stored :
             {LibraryScene::entry("minuet", "Johann Sebastian Bach", "Minuet in G"),
              LibraryScene::entry("gymnopedie", "Erik Satie", "Gymnopedie No. 1")}) {
            MusicMeta meta;
            meta.id = stored.id;
            meta.author = stored.author;
            meta.name = stored.name;
            FileParser::save(piece(), store + "/m_" + meta.id + ".msc");
            FileParser::saveMeta(meta, store + "/m_" + meta.id + ".msm");
        }
        std::vector<ServerMusic> entries = {
            entry("ode", "Ludwig van Beethoven", "Ode to Joy", 0),
            entry("long", "Wolfgang Amadeus Mozart",
                  "Serenade No. 13 for strings in G major, Eine kleine Nachtmusik", 0),
            entry("twinkle", "Traditional", "Twinkle, Twinkle, Little Star", 0)};
        web->answer(LibraryScene::catalogueUrl(), {200, LibraryScene::catalogue(entries)});
        entries.push_back(entry("check", "", "Scale check", 1));
        web->answer(LibraryScene::testCatalogueUrl(), {200, LibraryScene::catalogue(entries)});
    }

    static MusicData piece() {
        MusicData music;
        music.notes.push_back({"C4", 0.4f, 0.0f, 0, 0.8f, 0, 1});
        return music;
    }
    static std::string urlOf(const std::string& id) {
        return std::string(base) + "/music/" + id + ".msc";
    }

    std::shared_ptr<ScriptedWeb> web = std::make_shared<ScriptedWeb>();

private:
    static ServerMusic entry(const std::string& id, const std::string& author,
                             const std::string& name, int isTest) {
        return {id, author, name, "1", urlOf(id), isTest};
    }
};

} // namespace ks::test
