// The library screen "ServerMusic" on the headless engine, drawn by the
// software renderer at 1280x800, with a catalogue of 33 (the bundled
// catalogue's size), 2,000, 20,000 and 100,000 entries handed in by an
// in-memory web as one body: the time from the body's arrival to the list
// shown whole, the longest frame meanwhile, a frame while nothing changes,
// frames while the wheel scrolls the list (mean, p99, longest) and the peak
// memory of the process over load and scrolling. Also the reading of the
// catalogue text alone at 2,000 to 100,000 entries, and the home screen's
// first frame with ten large stored pieces and the bundled catalogue over
// real HTTP.
//
// The peak memory is the process's high-water mark, reset before each run:
// run one size per process for figures that do not carry the last run's
// heap, e.g.
//   for n in 33 2000 20000 100000; do
//     build-rel/bench/LibraryBench --benchmark_filter="BM_Catalogue/$n/"; done

#include "app/AppScreens.h"
#include "app/ObjectPath.h"
#include "app/SettledWeb.h"
#include "data/FileParser.h"
#include "library/CatalogueFeed.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/curl/CurlWeb.h"
#include "platform/null/FixedStepTime.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "server/CatalogueServer.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ks {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int storedPieces = 10;
constexpr int notesPerPiece = 10000;
constexpr int safetyFrames = 600;
// A list not shown whole after this much stepping is reported as not shown.
constexpr double loadLimitSeconds = 60.0;
constexpr int idleFrames = 120;
constexpr int scrollFrames = 600;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path freshDirectory(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A catalogue of one package of `entries` pieces, as the server sends it.
std::string catalogueText(int entries) {
    std::string json = R"({"packages":[{"id":"big","name":"Many pieces","musics":[)";
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        json += i ? "," : "";
        json += R"({"id":"piece-)" + n + R"(","author":"Composer )" + std::to_string(i % 97) +
                R"(","name":"Piece number )" + n +
                R"(","isfree":"1","url":"http://catalogue.bench/music/piece.msc","isTest":0})";
    }
    return json + "]}]}";
}

// The process's peak resident memory since the last reset, in bytes.
double peakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) * 1024.0;
        }
    }
    return 0.0;
}

void resetPeakMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A web whose every GET answers with one body on the next poll, and which
// notes when that poll handed it over.
class BodyWeb final : public Web {
public:
    explicit BodyWeb(std::string body) : body_(std::move(body)) {}

    std::unique_ptr<WebRequest> get(const std::string&) override {
        auto request = std::make_unique<Request>();
        request->answer.status = 200;
        request->answer.body.assign(body_.begin(), body_.end());
        waiting_.push_back(request.get());
        return request;
    }
    std::unique_ptr<WebRequest> postFile(const std::string&, const WebFilePart&) override {
        return get("");
    }
    WebResponse getBlocking(const std::string&) override { return {}; }
    void poll() override {
        for (Request* request : std::exchange(waiting_, {})) {
            request->done = true;
            arrived = Clock::now();
        }
    }

    std::optional<Clock::time_point> arrived;

private:
    struct Request final : WebRequest {
        bool done = false;
        WebResponse answer;
        bool isDone() const override { return done; }
        const WebResponse& response() const override { return answer; }
    };
    // Requests are destroyed only after they finished (the screen awaits them).
    std::vector<Request*> waiting_;
    std::string body_;
};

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

    void load() { engine_.loadScreen("ServerMusic"); }
    // One frame: update and draw.
    double timedStep() {
        const Clock::time_point start = Clock::now();
        engine_.step();
        return secondsSince(start);
    }
    bool indicatorHidden() {
        const Object* indicator = engine_.root().find("objectToHideOnDownload");
        return indicator && !indicator->activeInHierarchy();
    }
    // The K-th piece's row label, as a script names it; none when there is no such row.
    const Text* rowLabel(int k) {
        const Object* name =
            ObjectPath::resolve(engine_.root(), "UIServerMusicItem[" + std::to_string(k) + "]");
        return name ? name->find("nameText")->getComponent<Text>() : nullptr;
    }
    ScrollList& scroll() { return *engine_.root().find("content")->getComponent<ScrollList>(); }
    // Back to the top between frames, marked for the next frame to draw.
    void scrollToTop() {
        scroll().setScrollOffset(0.0f);
        engine_.markChanged();
    }
    // One wheel notch over the middle of the window, the list's place, for
    // the next frame: positive towards the top.
    void wheel(float notches) {
        PointerEvent event;
        event.phase = PointerPhase::Wheel;
        event.position = {640.0f, 400.0f};
        event.wheelDelta = notches;
        engine_.input().queuePointer(event);
    }
    // Every piece row's label.
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        for (int k = 0; const Text* label = rowLabel(k); ++k) {
            shown.push_back(label->text);
        }
        return shown;
    }

private:
    Engine engine_;
    SoftwareCanvas canvas_;
    ScreenContext context_;
};

void reportMilliseconds(benchmark::State& state, const char* name, double seconds) {
    state.counters[name] = seconds * 1000.0;
}

struct FrameTimes {
    std::vector<double> seconds;

    double mean() const {
        double total = 0.0;
        for (double s : seconds) {
            total += s;
        }
        return seconds.empty() ? 0.0 : total / static_cast<double>(seconds.size());
    }
    double percentile(double p) const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
        return sorted.empty() ? 0.0 : sorted[at];
    }
    double longest() const {
        return seconds.empty() ? 0.0 : *std::max_element(seconds.begin(), seconds.end());
    }
    int over(double limit) const {
        return static_cast<int>(
            std::count_if(seconds.begin(), seconds.end(), [limit](double s) { return s > limit; }));
    }
};

// The list is shown whole when the loading indicator has gone and the last
// entry's row exists; then back to the top, as it showed.
bool shownWhole(LibraryScreen& screen, int entries) {
    if (!screen.indicatorHidden() || !screen.rowLabel(entries - 1)) {
        return false;
    }
    screen.scrollToTop();
    return true;
}

// A catalogue of range(0) entries arrives in one body: from its arrival to the
// list shown whole (the manual time), the longest frame meanwhile, an idle
// frame, scrolling frames and the peak memory.
void BM_Catalogue(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string text = catalogueText(entries);
    for (auto _ : state) {
        const fs::path data = freshDirectory("ks-library-bench-data");
        // The web's own copy of the body is the server's, not the app's.
        auto web = std::make_shared<BodyWeb>(text);
        resetPeakMemory();
        const double memoryBefore = peakMemory();
        LibraryScreen screen(data.string(), "http://catalogue.bench", web);
        screen.load();
        FrameTimes loading;
        double stepping = 0.0;
        bool shown = false;
        while (!shown && stepping < loadLimitSeconds) {
            const double frame = screen.timedStep();
            if (web->arrived) {
                loading.seconds.push_back(frame);
                stepping += frame;
            }
            shown = web->arrived && shownWhole(screen, entries);
        }
        if (!shown) {
            state.SkipWithError("the list was not shown whole within the time limit");
            return;
        }
        // The frame's end, less the row look-ups of the check.
        state.SetIterationTime(stepping);

        for (int i = 0; i < 10; ++i) {
            screen.timedStep();
        }
        FrameTimes idle;
        for (int i = 0; i < idleFrames; ++i) {
            idle.seconds.push_back(screen.timedStep());
        }
        // The wheel turns towards the end, and back at either end.
        const ScrollList& scroll = screen.scroll();
        FrameTimes scrolling;
        float notches = -1.0f;
        bool moved = false;
        for (int i = 0; i < scrollFrames; ++i) {
            const float before = scroll.scrollOffset();
            screen.wheel(notches);
            scrolling.seconds.push_back(screen.timedStep());
            if (scroll.scrollOffset() == before) {
                notches = -notches;
            }
            moved = moved || scroll.scrollOffset() != before;
        }
        if (!moved) {
            state.SkipWithError("the wheel did not scroll the list");
            return;
        }
        reportMilliseconds(state, "shown_ms", stepping);
        state.counters["loadFrames"] = static_cast<double>(loading.seconds.size());
        reportMilliseconds(state, "loadLongestFrame_ms", loading.longest());
        reportMilliseconds(state, "idleFrame_ms", idle.mean());
        reportMilliseconds(state, "scrollMean_ms", scrolling.mean());
        reportMilliseconds(state, "scrollP99_ms", scrolling.percentile(0.99));
        reportMilliseconds(state, "scrollLongest_ms", scrolling.longest());
        state.counters["framesOver16ms"] = loading.over(0.016) + scrolling.over(0.016);
        state.counters["peakMemory_MB"] = peakMemory() / 1e6;
        state.counters["memoryGrowth_MB"] = (peakMemory() - memoryBefore) / 1e6;
        state.counters["catalogueText_MB"] = static_cast<double>(text.size()) / 1e6;
    }
}
BENCHMARK(BM_Catalogue)
    ->Arg(33)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The reading alone: a catalogue text of range(0) entries into the list's
// rows, as the worker does it, without the screen.
void BM_CatalogueRead(benchmark::State& state) {
    const std::string text = catalogueText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CatalogueFeed::read(text, false));
    }
    state.counters["catalogueText_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_CatalogueRead)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
// first draws it) with ten stored pieces of range(0) notes each and the
// bundled catalogue, on the headless run's web. Its time should not grow with
// the pieces' size: a row's title comes from the progress record.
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
        for (int frame = 0; !screen.indicatorHidden() && frame < safetyFrames; ++frame) {
            screen.timedStep();
        }
        const std::vector<std::string> titles = screen.titles();
        rows = titles.size();
        fromRecords = titlesFromRecords(titles);
    }
    if (!fromRecords) {
        state.SkipWithError("the stored rows' titles do not come from their progress records");
    }
    const double runs = static_cast<double>(state.iterations());
    reportMilliseconds(state, "load_ms", loading / runs);
    reportMilliseconds(state, "firstStep_ms", stepping / runs);
    reportMilliseconds(state, "firstDraw_ms", drawing / runs);
    state.counters["pieceRows"] = static_cast<double>(rows);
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
