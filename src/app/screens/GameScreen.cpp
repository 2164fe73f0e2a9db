/*
 * Builds the object tree of the lesson screen, or of free play, and wires it to one GameManager.
 * Each build function creates its objects, gives the manager pointers to those it drives and
 * records in a GameLayout those that have to be placed. GameScreen::build calls them in an order
 * they depend on: the instruments and the microphone need the piano and the keyboard area, the
 * done card needs the lesson band and the title, and the listening set-up needs the practice
 * dialog. The finished GameLayout is then handed to a ScreenArrangement, which places everything
 * for the screen's size.
 */
#include "app/screens/GameScreen.h"

#include "app/screens/DesignKit.h"
#include "app/screens/FitOrEllipsis.h"
#include "app/screens/GameLayout.h"
#include "app/screens/GivesWay.h"
#include "app/screens/LessonJournal.h"
#include "app/screens/ListenSetupDialog.h"
#include "app/screens/PracticeDialog.h"
#include "app/screens/ScreenContext.h"
#include "app/screens/UnitLayout.h"
#include "keyboard/ComputerKeyboard.h"
#include "keyboard/KeyboardBuilder.h"
#include "keyboard/MidiKeyboard.h"
#include "keyboard/UIPiano.h"
#include "lesson/GameManager.h"
#include "lesson/PracticeOptions.h"
#include "listen/ListenSetup.h"
#include "listen/MicrophoneKeyboard.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "sound/Musictest.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "widgets/MultiImageButton.h"
#include "widgets/NotificationManager.h"
#include "widgets/ScreenArrangement.h"
#include "widgets/UICountdown.h"
#include "widgets/UIHand.h"

#include <algorithm>
#include <string>

namespace ks {

namespace {

// Taken from the builder's table, so the number of octaves asked for can't go beyond what the
// table describes.
constexpr int keyboardOctaves = KeyboardBuilder::tableOctaves;

// Free play gets the same objects as a lesson, with the mode button and its caption hidden, so the
// layout's pointers are filled in both set-ups.
void buildTopBar(Object& root, GameManager& manager, GameLayout& layout, bool freePlay) {
    Object& bar = root.createChild("topBar");
    DesignKit::panel(bar, theme::card);
    layout.topBar = &bar;

    layout.toMenu =
        &DesignKit::button(bar, "toMenu", "< Library", theme::accentSoft, theme::ink, [&manager] {
             // The button keeps a reference to the manager, as the other buttons of this screen
             // do. The manager is a component under the same root, so the two belong to one tree.
             manager.toMenu();
         }).object();
    Text& title = DesignKit::label(bar, "musicNameText", freePlay ? "Free play" : "", theme::ink,
                                   HorizontalAlign::Center, true);
    // In free play the manager gets no title text, so it can't write a piece's name over "Free
    // play". Code that uses musicNameText has to allow for null.
    manager.musicNameText = freePlay ? nullptr : &title;
    title.object().addComponent<FitOrEllipsis>().text = &title;
    layout.title = &title.object();

    Object& mode = bar.createChild("gameModeButton");
    mode.addComponent<Image>();
    auto& modeButton = mode.addComponent<MultiImageButton>();
    modeButton.sprites = {"pictures/mode-hard.png", "pictures/mode-easy.png"};
    // Two components share this object: Button takes the press and passes it on to
    // MultiImageButton::onClick, which has no other caller here.
    mode.addComponent<Button>().addDesignAction([&modeButton] { modeButton.onClick(); });
    manager.gameModeButton = &modeButton;
    layout.modeButton = &mode;
    Text& caption =
        DesignKit::label(bar, "modeCaption", "", theme::mutedInk, HorizontalAlign::Right);
    manager.modeCaption = &caption;
    layout.modeCaption = &caption.object();
    // Free play has no lesson whose mode could change; hiding the objects instead of leaving them
    // out keeps the layout's pointers valid.
    mode.setActive(!freePlay);
    layout.modeCaption->setActive(!freePlay);
}

// The layout's chip array sets how many upcoming notes are shown. Labels and chips are stored in
// the same order, so manager.nextNotes[i] is the text on layout.chips[i]; adding to one without
// the other would break that pairing.
void buildNextNotes(Object& band, GameManager& manager, GameLayout& layout) {
    Object& row = band.createChild("nextNotesRow");
    layout.nextNotesRow = &row;
    for (std::size_t i = 0; i < layout.chips.size(); ++i) {
        Object& chip = row.createChild("nextNoteChip" + std::to_string(i));
        // The first chip is the note to play now, so it alone has the accent colour with white
        // text; the ones after it are plain cards.
        DesignKit::panel(chip, i == 0 ? theme::accent : theme::card);
        Text& label =
            DesignKit::label(chip, "nextNotes" + std::to_string(i), "",
                             i == 0 ? theme::white : theme::ink, HorizontalAlign::Center, true);
        // The label follows its chip's size, so only the chip itself has to be placed.
        label.object().rect = RectTransform::fill();
        manager.nextNotes.push_back(&label);
        layout.chips[i] = &chip;
    }
    Text& count = DesignKit::label(band, "noteCountText", "", theme::mutedInk);
    manager.noteCountText = &count;
    layout.noteCount = &count.object();
    // The whole piece's progress, beside the part's count.
    Object& bar = band.createChild("pieceProgress");
    DesignKit::panel(bar, theme::accentSoft).raycastTarget = false;
    Object& fill = bar.createChild("pieceProgressFill");
    DesignKit::panel(fill, theme::success).raycastTarget = false;
    fill.rect = RectTransform::fill();
    // The fill's right edge is an anchor, a fraction of the bar's width: 0 is an empty bar, 0.25
    // would cover its left quarter. Progress can be shown by changing this one value, and it stays
    // right when the bar is resized.
    fill.rect.anchorMax.x = 0.0f;
    manager.pieceProgressFill = &fill;
    layout.pieceProgress = &bar;
}

// The markers are children of the hand, so they move and hide with it. They are stored from index
// 0 but named and numbered from 1: uiHand.fingers[0] is "finger1" and shows "1".
void buildHand(Object& band, GameManager& manager, GameLayout& layout) {
    Object& hand = band.createChild("uiHand");
    hand.addComponent<Image>().picture = "pictures/hand.png";
    auto& uiHand = hand.addComponent<UIHand>();
    for (std::size_t finger = 0; finger < layout.fingers.size(); ++finger) {
        Object& marker = hand.createChild("finger" + std::to_string(finger + 1));
        DesignKit::panel(marker, theme::accent);
        DesignKit::label(marker, "number", std::to_string(finger + 1), theme::white,
                         HorizontalAlign::Center, true)
            .object()
            .rect = RectTransform::fill();
        uiHand.fingers.push_back(&marker);
        layout.fingers[finger] = &marker;
    }
    manager.uiHand = &uiHand;
    layout.hand = &hand;
}

// All that belongs to a lesson only hangs under this one object, so GameScreen::build can hide it
// for free play with a single call. The practice options are passed in because the button that
// opens their dialog sits here, though the dialog itself is built much later.
void buildLessonBand(Object& root, GameManager& manager, PracticeOptions& practice,
                     GameLayout& layout) {
    Object& band = root.createChild("lessonBand");
    layout.band = &band;

    Object& playing = band.createChild("showPlaying");
    manager.showPlaying = &playing.addComponent<Image>();
    manager.showPlayingON = "pictures/playing-on.png";
    manager.showPlayingOFF = "pictures/playing-off.png";
    // The picture starts as the "off" one, so the image isn't blank before the manager first
    // changes it.
    manager.showPlaying->picture = manager.showPlayingOFF;
    layout.showPlaying = &playing;

    buildNextNotes(band, manager, layout);
    buildHand(band, manager, layout);

    Object& controls = band.createChild("controls");
    layout.controls = &controls;
    layout.buttons = {&DesignKit::button(controls, "actionReplay", "Replay", theme::card,
                                         theme::ink, [&manager] { manager.actionReplay(); })
                           .object(),
                      &DesignKit::button(controls, "actionStartLessonFromBegin", "From the start",
                                         theme::card, theme::ink,
                                         [&manager] { manager.actionStartLessonFromBegin(); })
                           .object(),
                      &DesignKit::button(controls, "actionMoreMaxNote", "More notes", theme::calm,
                                         theme::white, [&manager] { manager.actionMoreMaxNote(); })
                           .object()};
    // As a part of the band, this button is out of reach in free play, when the band is hidden.
    layout.practiceButton = &PracticeDialog::buildOpenButton(band, practice);
}

// A line that takes no input and covers nothing: the lesson goes on.
void buildProgressNotice(Object& root, GameManager& manager, GameLayout& layout) {
    Text& notice =
        DesignKit::label(root, "progressNotice", "Progress is not being saved", theme::mutedInk);
    // Built hidden; the manager holds the object itself, not the text, since showing it is all
    // there is to do.
    notice.object().setActive(false);
    manager.progressNotice = &notice.object();
    layout.progressNotice = &notice.object();
}

// Over the keys while a large piece is read; it takes no input.
void buildLoadingNotice(Object& root, GameManager& manager, GameLayout& layout) {
    Object& notice = root.createChild("loadingNotice");
    DesignKit::panel(notice, theme::card).raycastTarget = false;
    DesignKit::label(notice, "text", "Loading the piece\u2026", theme::ink, HorizontalAlign::Center,
                     true)
        .object()
        .rect = RectTransform::fill();
    notice.setActive(false);
    manager.loadingNotice = &notice;
    layout.loadingNotice = &notice;
}

// The steps build on each other: the area gets its size, the keys are built to that size, and the
// edge markers are then added to the finished piano. Changing the order would give keys that don't
// fit the area or markers without a piano.
void buildKeyboard(Object& root, GameManager& manager, GameLayout& layout) {
    Object& area = root.createChild("keyboardArea");
    DesignKit::panel(area, KeyboardBuilder::backgroundColor);
    layout.keyboardArea = &area;
    // The keys are built to fill the area's explicit size.
    GameLayout::sizeKeyboardArea(area, root.engine().screen());
    // This one piano is shared by the manager, the computer keyboard, the MIDI keyboard and the
    // microphone. The functions that build those copy the pointer from the manager, so they have
    // to run after this line.
    manager.uiPiano = &KeyboardBuilder::buildKeyboard(area, keyboardOctaves);
    KeyboardBuilder::buildEdgeMarkers(area, *manager.uiPiano);
    layout.edgeMarkers = {manager.uiPiano->lowEdgeMarker, manager.uiPiano->highEdgeMarker};

    // The countdown is a child of the root, not of the keyboard area, so it doesn't depend on what
    // is done to the keys beneath it.
    Object& countdown = root.createChild("uiCountdown");
    DesignKit::panel(countdown, theme::card);
    auto& uiCountdown = countdown.addComponent<UICountdown>();
    Text& text =
        DesignKit::label(countdown, "text", "", theme::accent, HorizontalAlign::Center, true);
    text.object().rect = RectTransform::fill();
    uiCountdown.text = &text;
    countdown.setActive(false);
    manager.uiCountdown = &uiCountdown;
    layout.countdown = &countdown;
}

// The keyboard's other instruments live on its area, which stays shown while
// the keys hide: a key let go then is still released.
// The microphone's badge: its level is a bar along its foot.
MicrophoneKeyboard& buildMicrophone(Object& area, GameManager& manager, GameLayout& layout,
                                    const ScreenContext& context) {
    // The microphone plays the same piano as the other instruments, so a note it hears and a key
    // pressed by hand reach the lesson by the same way.
    auto& microphone = area.addComponent<MicrophoneKeyboard>();
    microphone.piano = manager.uiPiano;
    microphone.microphone = context.microphone;
    Object& badge = area.createChild("micIndicator");
    DesignKit::panel(badge, theme::accent);
    DesignKit::label(badge, "text", "MIC", theme::white, HorizontalAlign::Center, true)
        .object()
        .rect = RectTransform::fill();
    Object& level = badge.createChild("level");
    DesignKit::panel(level, theme::success);
    level.rect = RectTransform::fill();
    // Anchors run from the top down, so the bar takes the lowest 18 percent of the badge: on a
    // badge 50 high it is 9 high. Its right anchor starts at 0, which gives it no width until a
    // level is shown.
    level.rect.anchorMin.y = 0.82f;
    level.rect.anchorMax.x = 0.0f;
    badge.setActive(false);
    microphone.indicator = &badge;
    microphone.levelBar = &level;
    layout.micIndicator = &badge;
    return microphone;
}

// The practice card's choice starts and stops the listening.
void connectListening(PracticeOptions& practice, MicrophoneKeyboard& microphone,
                      const ScreenContext& context) {
    // A reason that isn't empty means listening is impossible. It is kept in the options and
    // logged, and the callback below is connected either way, so practice.onListenChanged can be
    // called without a check for it.
    practice.listenUnavailable = MicrophoneKeyboard::unavailableReason(context.microphone);
    if (!practice.listenUnavailable.empty()) {
        Log::info("cannot listen to the piano: ", practice.listenUnavailable);
    }
    practice.onListenChanged = [&microphone](bool listen) { microphone.setListening(listen); };
}

// The first time the learner turns the listening on, the set-up takes the
// practice card's place.
void buildListenSetup(Object& practiceDialog, PracticeOptions& practice,
                      MicrophoneKeyboard& microphone) {
    // The set-up lives on the practice dialog and works on that dialog's own "card", so the dialog
    // must be complete before this runs. The microphone and the covered card are filled in before
    // ListenSetupDialog::build receives the component.
    auto& setup = practiceDialog.addComponent<ListenSetup>();
    setup.microphone = &microphone;
    setup.covered = practiceDialog.find("card");
    ListenSetupDialog::build(practiceDialog, setup);
    practice.onListenTurnedOn = [&setup] { setup.beginFirstTime(); };
}

// Both instruments get manager.uiPiano as it is now, so the keyboard must have been built; a piano
// set later wouldn't reach them.
void buildInstruments(Object& area, GameManager& manager, GameLayout& layout) {
    area.addComponent<ComputerKeyboard>().piano = manager.uiPiano;
    auto& midi = area.addComponent<MidiKeyboard>();
    midi.piano = manager.uiPiano;
    Object& badge = area.createChild("midiIndicator");
    DesignKit::panel(badge, theme::success);
    DesignKit::label(badge, "text", "MIDI", theme::white, HorizontalAlign::Center, true)
        .object()
        .rect = RectTransform::fill();
    // The badge starts hidden and is handed to the MIDI keyboard, the component that knows whether
    // a device is there.
    badge.setActive(false);
    midi.indicator = &badge;
    layout.midiIndicator = &badge;
}

// The title, the hint and the button go on the dialog's "card" child, while the manager and the
// layout keep the whole dialog, so showing or hiding it takes the card along.
void buildReadyDialog(Object& root, GameManager& manager, GameLayout& layout) {
    Object& dialog = DesignKit::dialog(root, "readyDialog");
    Object& card = *dialog.find("card");
    DesignKit::label(card, "title", "Your turn!", theme::ink, HorizontalAlign::Center, true);
    DesignKit::label(card, "hint", "The keys hide during the countdown. Play it from memory.",
                     theme::mutedInk);
    // The button only tells the manager; the dialog isn't closed here, unlike the done card, whose
    // "Practice again" hides it first.
    DesignKit::button(card, "actionReadyToPlay", "I'm ready", theme::success, theme::white,
                      [&manager] { manager.actionReadyToPlay(); });
    manager.readyDialog = &dialog;
    layout.readyDialog = &dialog;
}

// A card that leaves the keys and the lesson's buttons in reach: the learner
// may go on playing, replay the part or change the mode while it shows.
void buildDoneDialog(Object& root, GameManager& manager, GameLayout& layout) {
    // Here the card is the outermost object, so its contents are added to it directly and there is
    // no "card" child to look up.
    Object& dialog = DesignKit::card(root, "doneDialog");
    DesignKit::label(dialog, "title", "Well done!", theme::success, HorizontalAlign::Left, true);
    DesignKit::label(dialog, "message", "You have learned the whole piece.", theme::ink,
                     HorizontalAlign::Left);
    // A long session's summary is cut where the smallest cards end: the
    // Progress screen has it whole.
    DesignKit::label(dialog, "summary", "", theme::mutedInk, HorizontalAlign::Left).ellipsis = true;
    DesignKit::button(dialog, "toMenu", "Back to library", theme::accentSoft, theme::ink,
                      [&manager] { manager.toMenu(); });
    // Starting anew puts the piece back in hand, so the card goes.
    DesignKit::button(dialog, "practiceAgain", "Practice again", theme::calm, theme::white,
                      [&manager, &dialog] {
                          // Once the card is inactive, each GivesWay below finds its part free at
                          // its next update and shows it again.
                          dialog.setActive(false);
                          manager.actionStartLessonFromBegin();
                      });
    manager.doneDialog = &dialog;
    layout.doneDialog = &dialog;
    // A learned piece has no notes to come: what the card lies over (the
    // chips, the speaker, the count, on a low screen the title) makes room.
    for (Object* part : {layout.nextNotesRow, layout.showPlaying, layout.noteCount,
                         layout.pieceProgress, layout.title}) {
        // There is one component for each part, and they sit on the band instead of on the parts:
        // a part that hid itself would no longer be updated and couldn't come back. The pointers
        // are read now, so the top bar and the band must already be built.
        auto& givesWay = layout.band->addComponent<GivesWay>();
        givesWay.card = &dialog;
        givesWay.part = part;
    }
}

// In place of a lesson when the piece has a note the keyboard has no key for:
// it says which, and leads back.
void buildPieceProblem(Object& root, GameManager& manager, GameLayout& layout) {
    // The message is left empty here, and the manager gets both the card and the text, so it can
    // name the note before it shows the card.
    Object& card = DesignKit::card(root, "pieceProblem");
    DesignKit::label(card, "title", "Unknown note", theme::ink, HorizontalAlign::Left, true);
    Text& message = DesignKit::label(card, "message", "", theme::ink, HorizontalAlign::Left);
    DesignKit::button(card, "toMenu", "Back to library", theme::accentSoft, theme::ink,
                      [&manager] { manager.toMenu(); });
    manager.pieceProblem = &card;
    manager.pieceProblemText = &message;
    layout.pieceProblem = &card;
}

void buildSound(Object& root, GameManager& manager, const ScreenContext& context) {
    Object& sound = root.createChild("piano");
    auto& piano = sound.addComponent<Piano>();
    // A plain pointer to samples the context owns: they have to live as long as this piano.
    piano.notes = context.pianoSamples.get();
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

    auto& practice = root.createChild("practiceOptions").addComponent<PracticeOptions>();
    // The options are made before the band, whose open button needs them, and are later completed
    // with the listening callbacks and the dialog.
    practice.gameManager = &manager;

    GameLayout layout;
    layout.metrics = &root.engine().textMetrics();
    buildTopBar(root, manager, layout, freePlay);
    buildLessonBand(root, manager, practice, layout);
    // The band is built in free play too and then hidden, because the layout and the done card use
    // its objects without asking which set-up this is.
    layout.band->setActive(!freePlay);
    buildProgressNotice(root, manager, layout);
    buildKeyboard(root, manager, layout);
    buildInstruments(*layout.keyboardArea, manager, layout);
    buildLoadingNotice(root, manager, layout);
    MicrophoneKeyboard& microphone =
        buildMicrophone(*layout.keyboardArea, manager, layout, context);
    connectListening(practice, microphone, context);
    buildSound(root, manager, context);
    buildReadyDialog(root, manager, layout);
    buildDoneDialog(root, manager, layout);
    if (!freePlay) {
        // Only a lesson is recorded in the journal. It writes to the done card's "summary" label,
        // so that card has to be built first.
        LessonJournal::connect(root, manager,
                               DesignKit::textOf(*layout.doneDialog->find("summary")));
    }
    buildPieceProblem(root, manager, layout);
    layout.practiceDialog = &PracticeDialog::build(root, practice);
    buildListenSetup(*layout.practiceDialog, practice, microphone);
    // The layout is captured by value because the local one ends with this function. The copy
    // holds pointers into the tree, so every field must be filled before this line; later changes
    // to the local layout wouldn't reach it.
    root.addComponent<ScreenArrangement>().arrange = [layout](const ScreenMetrics& screen) {
        layout.apply(screen);
    };
}

} // namespace ks
