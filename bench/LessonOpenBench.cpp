// Opening a stored piece's lesson from the home screen, as the window does:
// the app's screens on the headless engine, drawn by the software renderer at
// 1280x800, a tap on the piece's lesson button through the real hit test,
// then frame after frame (back to back, work on other threads not settled)
// until the demonstration sounds its first note. Measured: the longest frame
// from the press on, how many took over 50 ms, and the time to the first note.
// Argument: the piece's notes (its music file is about 220 bytes a note).

#include "app/AppScreens.h"
#include "app/ObjectPath.h"
#include "data/FileParser.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/curl/CurlWeb.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "server/CatalogueServer.h"
#include "sound/Piano.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace ks {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* firstNote = "C4";
constexpr int safetyFrames = 2000;
constexpr double slowFrameSeconds = 0.050;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A data folder holding one stored piece of that many notes: a melody over an
// octave from C4, a slice every eight notes.
fs::path writeStore(int notes) {
    const fs::path data = fs::temp_directory_path() / "ks-lesson-open-bench";
    fs::remove_all(data);
    fs::create_directories(data / "Music");
    static constexpr const char* names[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"};
    MusicData music;
    for (int i = 0; i < notes; ++i) {
        music.notes.push_back({names[(i * 3) % 8], 0.2f, 0.25f * static_cast<float>(i),
                               i % 8 == 0 ? 1 : 0, 0.8f, 0, 0});
    }
    music.notes[0].name = firstNote;
    MusicMeta meta;
    meta.id = "large";
    meta.author = "Bench";
    meta.name = std::to_string(notes) + " notes";
    const std::string stem = (data / "Music" / "m_large").string();
    FileParser::save(music, stem + ".msc");
    FileParser::saveMeta(meta, stem + ".msm");
    return data;
}

class App {
public:
    App(const std::string& dataDirectory, const std::string& catalogueUrl)
        : engine_(std::make_unique<FixedStepTime>(1.0 / 60.0), dataDirectory),
          canvas_(engine_, 1280, 800, KS_SOURCE_DIR "/assets") {
        engine_.screen() = {1280, 800, 160.0f};
        engine_.setAudio(std::make_unique<SilentAudioDevice>(engine_.time()));
        engine_.setWeb(std::make_shared<CurlWeb>());
        engine_.setRenderer(&canvas_);
        EventSystem::install(engine_);
        context_.deployment.catalogueUrl = catalogueUrl;
        AppScreens::registerAll(engine_, context_);
    }

    Engine& engine() { return engine_; }
    double timedStep() {
        const Clock::time_point start = Clock::now();
        engine_.step();
        return secondsSince(start);
    }
    bool listShown() {
        const Object* indicator = engine_.root().find("objectToHideOnDownload");
        return indicator && !indicator->activeInHierarchy();
    }
    Object* find(const std::string& path) { return ObjectPath::resolve(engine_.root(), path); }
    void queuePointer(PointerPhase phase, Vec2 position) {
        PointerEvent event;
        event.phase = phase;
        event.position = position;
        engine_.input().queuePointer(event);
    }
    bool demonstrating() {
        const GameManager* manager = engine_.root().getComponentInChildren<GameManager>();
        return manager && manager->piano && manager->piano->isPressed(firstNote);
    }

private:
    Engine engine_;
    SoftwareCanvas canvas_;
    ScreenContext context_;
};

struct Opening {
    double longestFrame = 0.0;
    double seconds = 0.0;
    int frames = 0;
    int slowFrames = 0;
    bool demonstrated = false;
};

// From the pointer's down on the lesson button to the first demonstrated note.
Opening openLesson(App& app, Object& button) {
    Opening opening;
    const Vec2 centre = Layout::screenRect(button).centre();
    const Clock::time_point start = Clock::now();
    app.queuePointer(PointerPhase::Down, centre);
    for (; opening.frames < safetyFrames && !app.demonstrating(); ++opening.frames) {
        if (opening.frames == 1) {
            app.queuePointer(PointerPhase::Up, centre);
        }
        const double frame = app.timedStep();
        opening.longestFrame = std::max(opening.longestFrame, frame);
        opening.slowFrames += frame > slowFrameSeconds ? 1 : 0;
    }
    opening.seconds = secondsSince(start);
    opening.demonstrated = app.demonstrating();
    return opening;
}

void BM_OpenStoredLesson(benchmark::State& state) {
    const fs::path data = writeStore(static_cast<int>(state.range(0)));
    CatalogueServer server(KS_SOURCE_DIR "/catalogue", "127.0.0.1", 0);
    Opening worst;
    double total = 0.0;
    for (auto _ : state) {
        App app(data.string(), server.baseUrl());
        app.engine().loadScreen("ServerMusic");
        // The catalogue's arrival makes the list anew: the row is looked up after it.
        for (int i = 0; i < safetyFrames && !app.listShown(); ++i) {
            app.engine().step();
        }
        app.engine().step();
        Object* button = app.find("UIServerMusicItem[0]/secondButton");
        if (!button) {
            state.SkipWithError("the stored piece was not listed");
            return;
        }
        const Opening opening = openLesson(app, *button);
        if (!opening.demonstrated) {
            state.SkipWithError("the demonstration did not start");
            return;
        }
        state.SetIterationTime(opening.seconds);
        total += opening.seconds;
        worst.longestFrame = std::max(worst.longestFrame, opening.longestFrame);
        worst.slowFrames = std::max(worst.slowFrames, opening.slowFrames);
        worst.frames = std::max(worst.frames, opening.frames);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(data / "Music" / "m_large.msc"));
    state.counters["longestFrame_ms"] = worst.longestFrame * 1000.0;
    state.counters["framesOver50ms"] = worst.slowFrames;
    state.counters["frames"] = worst.frames;
    state.counters["toFirstNote_ms"] = total / static_cast<double>(state.iterations()) * 1000.0;
}
BENCHMARK(BM_OpenStoredLesson)
    ->ArgName("notes")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ks

BENCHMARK_MAIN();
