#include "app/AppSession.h"

#include "app/ObjectPath.h"
#include "data/KeyList.h"
#include "platform/Log.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/ui/Layout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace ks {
namespace {

// The window app has no script to drive it: this is its set-up, as the
// headless app shares it, taking a tap from the home screen into a lesson.
TEST(AppSession, ItsScreensAreRegisteredAndTakePointerInput) {
    test::TempDir data;
    AppOptions options;
    options.dataDirectory = data.path();
    AppSession session(options, std::make_unique<FixedStepTime>());
    Engine& engine = session.engine();
    engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
    session.registerScreens();
    engine.loadScreen("ServerMusic");
    engine.step();
    ASSERT_EQ(engine.screenName(), "ServerMusic");

    Object* open = ObjectPath::resolve(engine.root(), "freePlay");
    ASSERT_NE(open, nullptr);
    for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
        PointerEvent event;
        event.phase = phase;
        event.position = Layout::screenRect(*open).centre();
        engine.input().queuePointer(event);
        engine.step();
    }
    EXPECT_EQ(engine.screenName(), "FreePlay");
}

// With no catalogue configured the session serves the bundled one, all of it,
// and the urls it lists fetch the pieces they name: melodies on the keyboard's
// keys, one note at a time, within two octaves.
TEST(AppSession, ServesTheBundledCatalogueWhenNoneIsConfigured) {
    test::TempDir data;
    AppOptions options;
    options.dataDirectory = data.path();
    LogCapture log;
    AppSession session(options, std::make_unique<FixedStepTime>());
    const std::string base = session.deployment().catalogueUrl;
    const std::string local = "http://127.0.0.1:";
    ASSERT_TRUE(base.starts_with(local) && base.size() > local.size() &&
                std::all_of(base.begin() + local.size(), base.end(), ::isdigit))
        << base;
    EXPECT_EQ(log.infos(), std::vector<std::string>{"Serving the bundled catalogue at " + base});

    httplib::Client client(base);
    const auto catalogue = client.Get("/packages.json");
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(catalogue->status, 200);
    const auto musics = nlohmann::json::parse(catalogue->body).at("packages").at(0).at("musics");
    std::ifstream bundled(KS_SOURCE_DIR "/catalogue/packages.json");
    const auto onDisk = nlohmann::json::parse(bundled).at("packages").at(0).at("musics");
    ASSERT_FALSE(onDisk.empty());
    ASSERT_EQ(musics.size(), onDisk.size());
    // An id names the learner's stored files, and is read back from their names.
    const auto storable = [](const std::string& id) {
        return !id.empty() && id.size() <= 100 && id.find("..") == std::string::npos &&
               std::none_of(id.begin(), id.end(), [](char c) {
                   return c == '_' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
               });
    };
    for (std::size_t i = 0; i < musics.size(); ++i) {
        const auto& entry = musics[i];
        const std::string id = entry.at("id");
        EXPECT_EQ(id, onDisk[i].at("id"));
        EXPECT_TRUE(storable(id)) << id;
        EXPECT_EQ(entry.at("isTest"), 0);
        const std::string url = entry.at("url");
        ASSERT_TRUE(url.starts_with(base + "/")) << url;
        const auto music = client.Get(url.substr(base.size()));
        ASSERT_TRUE(music) << url;
        ASSERT_EQ(music->status, 200) << url;
        const auto piece = nlohmann::json::parse(music->body);
        EXPECT_EQ(piece.at("id"), id);
        EXPECT_EQ(piece.at("author"), entry.at("author"));
        EXPECT_EQ(piece.at("name"), entry.at("name"));
        const auto& notes = piece.at("notes");
        EXPECT_FALSE(notes.empty()) << url;
        float previous = -1;
        int lowest = KeyList::noteCount;
        int highest = -1;
        for (const auto& note : notes) {
            const int key = KeyList::findNoteIndex(note.at("name").get<std::string>());
            EXPECT_GE(key, 0) << url;
            lowest = std::min(lowest, key);
            highest = std::max(highest, key);
            EXPECT_GT(note.at("time").get<float>(), previous + 0.0001f) << url;
            previous = note.at("time").get<float>();
        }
        // The lesson's keyboard fits two octaves at most.
        EXPECT_LE(highest - lowest, 24) << url;
    }
}

TEST(AppSession, UsesAConfiguredCatalogueAsItIs) {
    test::TempDir data;
    AppOptions options;
    options.dataDirectory = data.path();
    options.deployment.catalogueUrl = "https://catalogue.example";
    LogCapture log;
    AppSession session(options, std::make_unique<FixedStepTime>());
    EXPECT_EQ(session.deployment().catalogueUrl, "https://catalogue.example");
    EXPECT_FALSE(log.contains("Serving the bundled catalogue"));
}

} // namespace
} // namespace ks
