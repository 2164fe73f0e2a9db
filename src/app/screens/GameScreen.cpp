#include "app/screens/GameScreen.h"

#include "app/screens/DesignKit.h"
#include "app/screens/ScreenContext.h"
#include "keyboard/KeyboardBuilder.h"
#include "keyboard/UIPiano.h"
#include "lesson/GameManager.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "sound/Musictest.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "widgets/MultiImageButton.h"
#include "widgets/NotificationManager.h"
#include "widgets/UICountdown.h"
#include "widgets/UIHand.h"
#include "widgets/UiSizer.h"

#include <array>
#include <string>

namespace ks {

namespace {

constexpr int keyboardOctaves = KeyboardBuilder::tableOctaves;
constexpr int nextNoteLabels = 6;
constexpr float topBarHeight = 104.0f;

// Where the fingertips lie on the hand picture, as fractions of its size
// (thumb first: the right hand as the learner sees it over the keys).
constexpr std::array<Vec2, 5> fingertips{
    {{0.155f, 0.546f}, {0.310f, 0.229f}, {0.510f, 0.146f}, {0.705f, 0.208f}, {0.850f, 0.358f}}};

RectTransform topLeft(Vec2 size, Vec2 position) {
    return RectTransform::at({0.0f, 0.0f}, size, position);
}

void buildTopBar(Object& root, GameManager& manager, bool freePlay) {
    Object& bar = root.createChild("topBar");
    bar.rect = RectTransform::fill();
    bar.rect.anchorMax = {1.0f, 0.0f};
    bar.rect.pivot = {0.5f, 0.0f};
    bar.rect.sizeDelta = {0.0f, topBarHeight};
    DesignKit::panel(bar, theme::card);

    DesignKit::button(bar, "toMenu",
                      RectTransform::at({0.0f, 0.5f}, {200.0f, 68.0f}, {24.0f, 0.0f}), "< Library",
                      theme::accentSoft, theme::ink, [&manager] { manager.toMenu(); });
    Text& title = DesignKit::label(
        bar, "musicNameText", RectTransform::at({0.5f, 0.5f}, {640.0f, 80.0f}),
        freePlay ? "Free play" : "", 32.0f, theme::ink, HorizontalAlign::Center, true);
    manager.musicNameText = freePlay ? nullptr : &title;

    Object& mode = bar.createChild("gameModeButton");
    mode.rect = RectTransform::at({1.0f, 0.5f}, {80.0f, 80.0f}, {-24.0f, 0.0f});
    mode.addComponent<Image>();
    auto& modeButton = mode.addComponent<MultiImageButton>();
    modeButton.sprites = {"pictures/mode-hard.png", "pictures/mode-easy.png"};
    mode.addComponent<Button>().addDesignAction([&modeButton] { modeButton.onClick(); });
    manager.gameModeButton = &modeButton;
    DesignKit::label(bar, "modeCaption",
                     RectTransform::at({1.0f, 0.5f}, {120.0f, 40.0f}, {-112.0f, 0.0f}), "Mode",
                     20.0f, theme::mutedInk, HorizontalAlign::Right);
    mode.setActive(!freePlay);
}

void buildNextNotes(Object& band, GameManager& manager) {
    Object& row = band.createChild("nextNotesRow");
    row.rect = RectTransform::at({0.5f, 0.28f}, {nextNoteLabels * 104.0f, 112.0f});
    for (int i = 0; i < nextNoteLabels; ++i) {
        Object& chip = row.createChild("nextNoteChip" + std::to_string(i));
        chip.rect = topLeft({i == 0 ? 104.0f : 88.0f, i == 0 ? 104.0f : 88.0f},
                            {i * 104.0f + (i == 0 ? 0.0f : 8.0f), i == 0 ? 4.0f : 12.0f});
        DesignKit::panel(chip, i == 0 ? theme::accent : theme::card, 44.0f);
        Text& label =
            DesignKit::label(chip, "nextNotes" + std::to_string(i), RectTransform::fill(), "",
                             i == 0 ? 44.0f : 34.0f, i == 0 ? theme::white : theme::ink,
                             HorizontalAlign::Center, true);
        manager.nextNotes.push_back(&label);
    }
    Text& count =
        DesignKit::label(band, "noteCountText", RectTransform::at({0.5f, 0.53f}, {400.0f, 44.0f}),
                         "", 28.0f, theme::mutedInk);
    manager.noteCountText = &count;
}

void buildHand(Object& band, GameManager& manager) {
    Object& hand = band.createChild("uiHand");
    hand.rect = RectTransform::at({1.0f, 0.4f}, {170.0f, 204.0f}, {-40.0f, 0.0f});
    hand.addComponent<Image>().picture = "pictures/hand.png";
    auto& uiHand = hand.addComponent<UIHand>();
    for (int finger = 1; finger <= 5; ++finger) {
        Object& marker = hand.createChild("finger" + std::to_string(finger));
        marker.rect =
            RectTransform::at(fingertips[static_cast<std::size_t>(finger - 1)], {44.0f, 44.0f});
        marker.rect.pivot = {0.5f, 0.5f};
        DesignKit::panel(marker, theme::accent, 22.0f);
        DesignKit::label(marker, "number", RectTransform::fill(), std::to_string(finger), 24.0f,
                         theme::white, HorizontalAlign::Center, true);
        uiHand.fingers.push_back(&marker);
    }
    manager.uiHand = &uiHand;
}

void buildLessonBand(Object& root, GameManager& manager) {
    Object& band = root.createChild("lessonBand");
    band.rect = RectTransform::fill();
    band.rect.anchorMin = {0.0f, 0.0f};
    band.rect.anchorMax = {1.0f, 0.58f};
    band.rect.sizeDelta = {0.0f, -topBarHeight};
    band.rect.pivot = {0.5f, 1.0f};

    Object& playing = band.createChild("showPlaying");
    playing.rect = RectTransform::at({0.0f, 0.28f}, {112.0f, 112.0f}, {40.0f, 0.0f});
    manager.showPlaying = &playing.addComponent<Image>();
    manager.showPlayingON = "pictures/playing-on.png";
    manager.showPlayingOFF = "pictures/playing-off.png";
    manager.showPlaying->picture = manager.showPlayingOFF;

    buildNextNotes(band, manager);
    buildHand(band, manager);

    Object& controls = band.createChild("controls");
    controls.rect = RectTransform::at({0.5f, 1.0f}, {3 * 260.0f + 2 * 24.0f, theme::buttonHeight},
                                      {0.0f, -16.0f});
    const auto place = [](int i) {
        return topLeft({260.0f, theme::buttonHeight}, {i * 284.0f, 0.0f});
    };
    DesignKit::button(controls, "actionReplay", place(0), "Replay", theme::card, theme::ink,
                      [&manager] { manager.actionReplay(); });
    DesignKit::button(controls, "actionStartLessonFromBegin", place(1), "From the start",
                      theme::card, theme::ink,
                      [&manager] { manager.actionStartLessonFromBegin(); });
    DesignKit::button(controls, "actionMoreMaxNote", place(2), "More notes", theme::calm,
                      theme::white, [&manager] { manager.actionMoreMaxNote(); });
}

void buildKeyboard(Object& root, GameManager& manager) {
    // The fitting needs a parent whose explicit size is its size: coinciding
    // anchors, sized to a share of the screen by the sizer.
    Object& area = root.createChild("keyboardArea");
    area.rect = RectTransform::at({0.0f, 1.0f}, {1280.0f, 336.0f});
    auto& sizer = area.addComponent<UiSizer>();
    sizer.widthPercent = 100;
    sizer.heightPercent = 42;
    DesignKit::panel(area, KeyboardBuilder::backgroundColor);
    manager.uiPiano = &KeyboardBuilder::buildKeyboard(area, keyboardOctaves);

    Object& countdown = root.createChild("uiCountdown");
    countdown.rect = RectTransform::at({0.5f, 0.78f}, {420.0f, 200.0f});
    DesignKit::panel(countdown, theme::card, theme::cornerRadius * 2.0f);
    auto& uiCountdown = countdown.addComponent<UICountdown>();
    uiCountdown.text = &DesignKit::label(countdown, "text", RectTransform::fill(), "", 120.0f,
                                         theme::accent, HorizontalAlign::Center, true);
    countdown.setActive(false);
    manager.uiCountdown = &uiCountdown;
}

void buildReadyDialog(Object& root, GameManager& manager) {
    Object& dialog = DesignKit::dialog(root, "readyDialog", {620.0f, 340.0f});
    Object& card = *dialog.find("card");
    DesignKit::label(card, "title", topLeft({620.0f, 80.0f}, {0.0f, 36.0f}), "Your turn!", 44.0f,
                     theme::ink, HorizontalAlign::Center, true);
    DesignKit::label(card, "hint", topLeft({540.0f, 80.0f}, {40.0f, 116.0f}),
                     "The keys hide during the countdown. Play it from memory.", 26.0f,
                     theme::mutedInk);
    DesignKit::button(
        card, "actionReadyToPlay",
        RectTransform::at({0.5f, 1.0f}, {300.0f, theme::buttonHeight}, {0.0f, -32.0f}), "I'm ready",
        theme::success, theme::white, [&manager] { manager.actionReadyToPlay(); });
    manager.readyDialog = &dialog;
}

void buildDoneDialog(Object& root, GameManager& manager) {
    Object& dialog = DesignKit::dialog(root, "doneDialog", {680.0f, 360.0f});
    Object& card = *dialog.find("card");
    DesignKit::label(card, "title", topLeft({680.0f, 80.0f}, {0.0f, 40.0f}), "Well done!", 48.0f,
                     theme::success, HorizontalAlign::Center, true);
    DesignKit::label(card, "message", topLeft({600.0f, 70.0f}, {40.0f, 120.0f}),
                     "You have learned the whole piece.", 28.0f, theme::ink);
    const auto place = [](float x) {
        return RectTransform::at({0.5f, 1.0f}, {280.0f, theme::buttonHeight}, {x, -36.0f});
    };
    DesignKit::button(card, "toMenu", place(-150.0f), "Back to library", theme::accentSoft,
                      theme::ink, [&manager] { manager.toMenu(); });
    DesignKit::button(card, "practiseAgain", place(150.0f), "Practise again", theme::calm,
                      theme::white, [&manager, &dialog] {
                          dialog.setActive(false);
                          manager.actionStartLessonFromBegin();
                      });
    manager.doneDialog = &dialog;
}

void buildSound(Object& root, GameManager& manager, const ScreenContext& context) {
    Object& sound = root.createChild("piano");
    auto& piano = sound.addComponent<Piano>();
    piano.notes = context.pianoSamples;
    sound.addComponent<Musictest>().piano = &piano;
    manager.piano = &piano;
    manager.pianoPlayer = &sound.addComponent<PianoPlayer>();
}

} // namespace

void GameScreen::build(Object& root, const ScreenContext& context, bool freePlay) {
    DesignKit::panel(root, theme::background);
    Object& controller = root.createChild("gameManager");
    auto& manager = controller.addComponent<GameManager>();
    manager.freePlay = freePlay;
    root.createChild("notificationManager").addComponent<NotificationManager>();

    buildTopBar(root, manager, freePlay);
    buildLessonBand(root, manager);
    if (freePlay) {
        root.find("lessonBand")->setActive(false);
    }
    buildKeyboard(root, manager);
    buildSound(root, manager, context);
    buildReadyDialog(root, manager);
    buildDoneDialog(root, manager);
}

} // namespace ks
