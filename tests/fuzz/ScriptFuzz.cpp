// Whole scripts through the script runner on the app's real screens: every
// input ends in output and an exit status, never in a crash or a hang.
//
// Each input runs in a fresh engine whose working folder (the scenarios'
// fixtures, copied afresh) and data folder are private and temporary. Inputs
// that name a path outside that folder (a word starting with '/' or holding
// "..") are skipped, so a progress file or a screenshot is never written
// elsewhere; `shot` always writes the folder's shot.png. The piano samples are
// loaded once for the process, and a frame budget keeps each input cheap.
#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/ScriptRunner.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/null/FixedStepTime.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/sdl/TtfTextMetrics.h"
#include "platform/ui/EventSystem.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr double kFrameStep = 1.0 / 60.0;
// Five seconds of the app a script; the scenarios' timings fit in it when cut short.
constexpr std::int64_t kFrameBudget = 300;
// Small, to keep screenshots cheap; the layout is checked elsewhere over many sizes.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

bool leavesTheFolder(std::string_view script) {
    if (script.find("..") != std::string_view::npos) {
        return true;
    }
    for (std::size_t at = script.find('/'); at != std::string_view::npos;
         at = script.find('/', at + 1)) {
        if (at == 0 ||
            std::string_view(" \t\n\r\"").find(script[at - 1]) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

class ScriptFuzz {
public:
    ScriptFuzz() {
        char folder[] = "/tmp/keysprout-script-fuzz-XXXXXX";
        if (!mkdtemp(folder)) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        work_ = folder;
        // Most inputs are meant to be refused; the log would only slow the run.
        ks::Log::addSink([](ks::LogLevel, const std::string&) {});
    }
    ~ScriptFuzz() {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }
    ScriptFuzz(const ScriptFuzz&) = delete;
    ScriptFuzz& operator=(const ScriptFuzz&) = delete;

    void run(std::string_view script) {
        resetFolder();
        // The script's relative paths are the fixtures'. Back after the input,
        // as libFuzzer's own relative paths (corpus, findings) are the caller's.
        const fs::path caller = fs::current_path();
        fs::current_path(work_);
        struct Back {
            fs::path to;
            ~Back() { fs::current_path(to); }
        } back{caller};

        // Each input starts as the app does, with no lesson chosen yet.
        ks::GameManager::musicFile.clear();
        ks::GameManager::musicMetaFile.reset();
        ks::GameManager::musicName.clear();

        ks::Engine engine(std::make_unique<ks::FixedStepTime>(kFrameStep), data_.string());
        ks::EventSystem::install(engine);
        engine.screen() = {kWidth, kHeight, 160.0f};
        engine.setTextMetrics(
            std::make_shared<ks::TtfTextMetrics>(ks::AppPaths::assetsDirectory()));
        // The first input loads the piano samples into the context; the rest share them.
        ks::AppScreens::registerAll(engine, context_);
        std::optional<ks::SoftwareCanvas> canvas;
        const std::string shot = (work_ / "shot.png").string();
        std::ostringstream out;
        ks::ScriptRunner runner(engine, out, {[&](const std::string&) {
                                    if (!canvas) {
                                        canvas.emplace(engine, kWidth, kHeight,
                                                       ks::AppPaths::assetsDirectory());
                                    }
                                    canvas->render(engine.makeDrawList());
                                    canvas->savePng(shot);
                                }},
                                {kFrameStep, kFrameBudget});
        std::istringstream in{std::string(script)};
        runner.run(in);
    }

private:
    void resetFolder() {
        for (const auto& entry : fs::directory_iterator(work_)) {
            fs::remove_all(entry.path());
        }
        fs::copy(KS_SOURCE_DIR "/tests/scenarios/fixtures", work_, fs::copy_options::recursive);
        fs::create_directories(work_ / "catalogue");
        fs::copy(KS_SOURCE_DIR "/catalogue/music", work_ / "catalogue/music");
        data_ = work_ / "data";
        fs::create_directories(data_);
    }

    ks::ScreenContext context_;
    fs::path work_;
    fs::path data_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScriptFuzz fuzz;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    if (!leavesTheFolder(script)) {
        fuzz.run(script);
    }
    return 0;
}
