// The library screen "ServerMusic" on the headless engine, drawn by the
// software renderer at 1280x800, against the embedded catalogue server over
// real HTTP: how long a 2,000-entry catalogue takes to show, what a frame
// costs while that list scrolls, and how long the home screen's first frame
// takes with ten large stored pieces.

#include "app/AppScreens.h"
#include "app/SettledWeb.h"
#include "data/FileParser.h"
#include "library/ServerDataParser.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/curl/CurlWeb.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "server/CatalogueServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ks {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int catalogueSize = 2000;
constexpr int storedPieces = 10;
constexpr int notesPerPiece = 10000;
constexpr int safetyFrames = 600;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path freshDirectory(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A catalogue folder of one package whose entries all point at one bundled piece.
fs::path writeLargeCatalogue() {
    const fs::path dir = freshDirectory("ks-library-bench-catalogue");
    fs::create_directory(dir / "music");
    fs::copy_file(KS_SOURCE_DIR "/catalogue/music/ode-to-joy.msc", dir / "music/piece.msc");
    std::string json = R"({"packages":[{"id":"big","name":"Many pieces","musics":[)";
    for (int i = 0; i < catalogueSize; ++i) {
        const std::string n = std::to_string(i);
        json += i ? "," : "";
        json += R"({"id":"piece-)";
        json += n;
        json += R"(","author":"Composer )";
        json += std::to_string(i % 97);
        json += R"(","name":"Piece number )";
        json += n;
        json += R"(","isfree":"1","url":"music/piece.msc","isTest":0})";
    }
    json += "]}]}";
    std::ofstream(dir / "packages.json") << json;
    return dir;
}

// Reading the 2,000-entry catalogue's text, as the frame it arrives in does.
void BM_LargeCatalogueParse(benchmark::State& state) {
    std::ifstream file(writeLargeCatalogue() / "packages.json");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ServerDataParser::parse(text));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LargeCatalogueParse)->Unit(benchmark::kMillisecond);

// The library screen as the app builds it: engine, canvas as its renderer,
// silent audio, the given web, the catalogue at the base URL.
class LibraryScreen {
public:
    LibraryScreen(const std::string& dataDirectory, const std::string& catalogueUrl,
                  std::shared_ptr<Web> web)
        : engine_(std::make_unique<FixedStepTime>(1.0 / 60.0), dataDirectory),
          canvas_(engine_, 1280, 800, KS_SOURCE_DIR "/assets") {
        engine_.setAudio(std::make_unique<SilentAudioDevice>(engine_.time()));
        engine_.setWeb(std::move(web));
        engine_.setRenderer(&canvas_);
        EventSystem::install(engine_);
        context_.deployment.catalogueUrl = catalogueUrl;
        AppScreens::registerAll(engine_, context_);
    }

    Engine& engine() { return engine_; }
    void load() { engine_.loadScreen("ServerMusic"); }
    // One frame: update and draw.
    double timedStep() {
        const Clock::time_point start = Clock::now();
        engine_.step();
        return secondsSince(start);
    }
    bool listShown() {
        const Object* indicator = engine_.root().find("objectToHideOnDownload");
        return indicator && !indicator->activeInHierarchy();
    }
    ScrollList& scroll() { return *engine_.root().find("content")->getComponent<ScrollList>(); }
    std::size_t rows() { return engine_.root().find("rows")->children().size(); }
    // Every row label's text.
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (const auto& row : engine_.root().find("rows")->children()) {
            if (const Object* name = row->find("nameText")) {
                shown.push_back(name->getComponent<Text>()->text);
            }
        }
        return shown;
    }

private:
    Engine engine_;
    SoftwareCanvas canvas_;
    ScreenContext context_;
};

struct LoadResult {
    double seconds = 0.0;
    double longestFrame = 0.0;
    int frames = 0;
};

// Steps until the loading indicator has gone.
LoadResult stepUntilShown(LibraryScreen& screen) {
    LoadResult result;
    const Clock::time_point start = Clock::now();
    while (!screen.listShown() && result.frames < safetyFrames) {
        result.longestFrame = std::max(result.longestFrame, screen.timedStep());
        ++result.frames;
    }
    result.seconds = secondsSince(start);
    return result;
}

// Steps until the list has every catalogue row: they are made a batch a frame.
LoadResult stepUntilComplete(LibraryScreen& screen) {
    LoadResult result;
    const Clock::time_point start = Clock::now();
    while (screen.rows() < catalogueSize + 2 && result.frames < safetyFrames) {
        result.longestFrame = std::max(result.longestFrame, screen.timedStep());
        ++result.frames;
    }
    result.seconds = secondsSince(start);
    return result;
}

// Loads the screen and steps until the list is shown.
LoadResult loadUntilShown(LibraryScreen& screen) {
    const Clock::time_point start = Clock::now();
    screen.load();
    LoadResult result = stepUntilShown(screen);
    result.seconds = secondsSince(start);
    return result;
}

void reportMilliseconds(benchmark::State& state, const char* name, double seconds) {
    state.counters[name] = seconds * 1000.0;
}

// From loading the screen until the 2,000 catalogue rows are shown, over the
// windowed app's web (requests move on between frames); then on until the
// list has every row. The longest frame is of both.
void BM_LargeCatalogueUntilListShown(benchmark::State& state) {
    CatalogueServer server(writeLargeCatalogue(), "127.0.0.1", 0);
    LoadResult last;
    LoadResult completed;
    double longest = 0.0;
    std::size_t shownRows = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const fs::path data = freshDirectory("ks-library-bench-data");
        LibraryScreen screen(data.string(), server.baseUrl(), std::make_shared<CurlWeb>());
        last = loadUntilShown(screen);
        if (!screen.listShown()) {
            state.SkipWithError("the list was not shown");
            return;
        }
        state.SetIterationTime(last.seconds);
        shownRows = screen.rows();
        completed = stepUntilComplete(screen);
        longest = std::max({longest, last.longestFrame, completed.longestFrame});
        rows = screen.rows();
    }
    state.counters["frames"] = last.frames;
    state.counters["rowsWhenShown"] = static_cast<double>(shownRows);
    state.counters["framesToAllRows"] = completed.frames;
    state.counters["rows"] = static_cast<double>(rows);
    reportMilliseconds(state, "longestFrame_ms", longest);
}
BENCHMARK(BM_LargeCatalogueUntilListShown)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// One frame (step and software draw) while the 2,000-row list scrolls a few
// pixels each frame, bouncing at its ends; 1,000 frames scroll 6,000 px.
void BM_LargeCatalogueScrollFrame(benchmark::State& state) {
    CatalogueServer server(writeLargeCatalogue(), "127.0.0.1", 0);
    const fs::path data = freshDirectory("ks-library-bench-data");
    LibraryScreen screen(data.string(), server.baseUrl(), std::make_shared<CurlWeb>());
    loadUntilShown(screen);
    if (!screen.listShown()) {
        state.SkipWithError("the list was not shown");
        return;
    }
    // The frame after the one that showed the list, not yet scrolled: the
    // shown rows' first update and the next batch. Reported apart from the
    // scrolling frames, which scroll the whole list.
    reportMilliseconds(state, "firstFrameAfterShown_ms", screen.timedStep());
    stepUntilComplete(screen);
    ScrollList& scroll = screen.scroll();
    float step = 6.0f;
    double total = 0.0;
    double longest = 0.0;
    std::int64_t frames = 0;
    std::int64_t slow = 0;
    for (auto _ : state) {
        const float before = scroll.scrollOffset();
        scroll.scrollBy(step);
        if (scroll.scrollOffset() == before) {
            step = -step;
            scroll.scrollBy(step);
        }
        const double seconds = screen.timedStep();
        state.SetIterationTime(seconds);
        total += seconds;
        longest = std::max(longest, seconds);
        slow += seconds > 0.016 ? 1 : 0;
        ++frames;
    }
    reportMilliseconds(state, "meanFrame_ms", total / static_cast<double>(frames));
    reportMilliseconds(state, "maxFrame_ms", longest);
    state.counters["framesOver16ms"] = static_cast<double>(slow);
    state.counters["contentHeight_px"] = scroll.contentHeight();
}
BENCHMARK(BM_LargeCatalogueScrollFrame)
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);

// Ten stored pieces of the given size, each with its progress record. The
// piece files carry a title the progress records do not: a row showing it
// would have come from parsing the music.
fs::path writeStore(int notes) {
    const fs::path data = freshDirectory("ks-library-bench-store");
    fs::create_directory(data / "Music");
    MusicData music;
    music.name = "Parsed from the music file";
    for (int i = 0; i < notes; ++i) {
        music.notes.push_back({"C4", 0.25f, 0.25f * static_cast<float>(i), 0, 0.8f, 0, 1});
    }
    for (int i = 0; i < storedPieces; ++i) {
        MusicMeta meta;
        meta.id = "stored-" + std::to_string(i);
        meta.author = "Author " + std::to_string(i);
        meta.name = "Stored piece " + std::to_string(i);
        const std::string stem = (data / "Music" / ("m_" + meta.id)).string();
        FileParser::save(music, stem + ".msc");
        FileParser::saveMeta(meta, stem + ".msm");
    }
    return data;
}

bool titlesFromRecords(const std::vector<std::string>& titles) {
    int stored = 0;
    for (const std::string& title : titles) {
        if (title.find("Parsed from the music file") != std::string::npos) {
            return false;
        }
        stored += title.find("Stored piece ") != std::string::npos ? 1 : 0;
    }
    return stored == storedPieces;
}

// The home screen's first frame (load, the step that builds it, the one that
// first draws it) with ten stored
// pieces of range(0) notes each and the bundled catalogue, on the headless
// run's web. Its time should not grow with the pieces' size: a row's title
// comes from the progress record.
void BM_HomeFirstFrame(benchmark::State& state) {
    const fs::path data = writeStore(static_cast<int>(state.range(0)));
    CatalogueServer server(KS_SOURCE_DIR "/catalogue", "127.0.0.1", 0);
    std::size_t rows = 0;
    bool fromRecords = false;
    double loading = 0.0;
    double stepping = 0.0;
    double drawing = 0.0;
    for (auto _ : state) {
        LibraryScreen screen(data.string(), server.baseUrl(),
                             std::make_shared<SettledWeb>(std::make_shared<CurlWeb>()));
        const Clock::time_point start = Clock::now();
        screen.load();
        const double loaded = secondsSince(start);
        const double stepped = screen.timedStep();
        // The screen is built at the end of the first step and drawn in the next.
        const double drawn = screen.timedStep();
        state.SetIterationTime(loaded + stepped + drawn);
        loading += loaded;
        stepping += stepped;
        drawing += drawn;
        stepUntilShown(screen);
        rows = screen.rows();
        fromRecords = titlesFromRecords(screen.titles());
    }
    if (!fromRecords) {
        state.SkipWithError("the stored rows' titles do not come from their progress records");
    }
    const double runs = static_cast<double>(state.iterations());
    reportMilliseconds(state, "load_ms", loading / runs);
    reportMilliseconds(state, "firstStep_ms", stepping / runs);
    reportMilliseconds(state, "firstDraw_ms", drawing / runs);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["musicFileBytes"] =
        static_cast<double>(fs::file_size(data / "Music" / "m_stored-0.msc"));
}
BENCHMARK(BM_HomeFirstFrame)
    ->Arg(notesPerPiece)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ks

BENCHMARK_MAIN();
