// Time to draw one frame of a lesson-like screen with the software renderer
// at 1280x800: three octaves of keys with their labels, twenty labels and ten
// rounded buttons; and what the same screen costs a window when it has not changed.
#include "platform/Engine.h"
#include "platform/FrameSignature.h"
#include "platform/null/FixedStepTime.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace ks;

const char* const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

Text& addLabel(Object& parent, const std::string& text, float size, Color color) {
    Object& object = parent.createChild("label");
    object.rect = RectTransform::fill();
    Text& label = object.addComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    return label;
}

void buildLesson(Object& root) {
    Object& background = root.createChild("background");
    background.rect = RectTransform::fill();
    background.addComponent<Image>().color = {0.15f, 0.17f, 0.2f, 1.0f};

    Object& keyboard = root.createChild("uiPiano");
    keyboard.rect = RectTransform::at({0.5f, 1.0f}, {1260.0f, 300.0f}, {0.0f, -10.0f});
    const float keyWidth = 1260.0f / 36.0f;
    for (int key = 0; key < 36; ++key) {
        const std::string name = kNoteNames[key % 12] + std::to_string(3 + key / 12);
        const bool black = name.find('#') != std::string::npos;
        Object& keyObject = keyboard.createChild(std::to_string(key));
        keyObject.rect = RectTransform::at({0.0f, 0.0f}, {keyWidth - 2.0f, black ? 180.0f : 300.0f},
                                           {key * keyWidth, 0.0f});
        keyObject.addComponent<Image>().color =
            black ? Color{0.05f, 0.05f, 0.05f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f};
        Text& label =
            addLabel(keyObject, name, 14.0f,
                     black ? Color{1.0f, 1.0f, 1.0f, 1.0f} : Color{0.0f, 0.0f, 0.0f, 1.0f});
        label.verticalAlign = VerticalAlign::Bottom;
    }

    for (int i = 0; i < 20; ++i) {
        Object& holder = root.createChild("noteCountText");
        holder.rect = RectTransform::at({0.0f, 0.0f}, {300.0f, 30.0f},
                                        {20.0f + (i % 4) * 310.0f, 20.0f + (i / 4) * 40.0f});
        addLabel(holder, "Label number " + std::to_string(i), 22.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    }

    for (int i = 0; i < 10; ++i) {
        Object& buttonObject = root.createChild("actionReplay");
        buttonObject.rect =
            RectTransform::at({0.0f, 0.0f}, {110.0f, 50.0f}, {20.0f + i * 124.0f, 240.0f});
        Image& image = buttonObject.addComponent<Image>();
        image.color = {0.2f, 0.5f, 0.9f, 1.0f};
        image.cornerRadius = 12.0f;
        buttonObject.addComponent<Button>();
        addLabel(buttonObject, "Button " + std::to_string(i), 20.0f, {1.0f, 1.0f, 1.0f, 1.0f})
            .bold = true;
    }
}

struct LessonScreen {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ks-render-bench";
    Engine engine{std::make_unique<FixedStepTime>(), dir.string()};
    SoftwareCanvas canvas{engine, 1280, 800, KS_SOURCE_DIR "/assets"};

    LessonScreen() {
        EventSystem::install(engine);
        engine.registerScreen("Game", buildLesson);
        engine.loadScreen("Game");
        engine.step();
    }
    ~LessonScreen() { std::filesystem::remove_all(dir); }
};

void BM_RenderLessonFrame(benchmark::State& state) {
    LessonScreen screen;
    for (auto _ : state) {
        screen.canvas.render(screen.engine.makeDrawList());
    }
}
BENCHMARK(BM_RenderLessonFrame)->Unit(benchmark::kMillisecond);

// The same frame with one label (a counter) that changes every frame.
void BM_RenderLessonFrameWithACountingLabel(benchmark::State& state) {
    LessonScreen screen;
    Text* counter =
        screen.engine.root().find("noteCountText")->children().front()->getComponent<Text>();
    int count = 0;
    for (auto _ : state) {
        counter->text = std::to_string(++count) + " / 120";
        screen.canvas.render(screen.engine.makeDrawList());
    }
}
BENCHMARK(BM_RenderLessonFrameWithACountingLabel)->Unit(benchmark::kMillisecond);

// What a window pays for a frame with news that looks like the last one: the
// screen is laid out and listed, and the list's signature shows nothing to
// draw. (A frame without news makes no list.)
void BM_ListAndSignAnUnchangedFrame(benchmark::State& state) {
    LessonScreen screen;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FrameSignature::of(screen.engine.makeDrawList()));
    }
}
BENCHMARK(BM_ListAndSignAnUnchangedFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
