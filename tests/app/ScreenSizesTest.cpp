/*
 * Runs the app's lesson, free-play, library, progress and editor screens without a window at
 * thirteen screen shapes, and checks that controls can be touched and texts read. A fixture builds
 * the engine with silent or scripted devices. A test opens a screen, moves it on by frames, taps
 * or direct calls, and hands each state to checkScreen(). That renders the draw list, collects the
 * visible objects from the tree and measures them in millimetres and against each other. Derived
 * fixtures only prepare data, such as a catalogue server, a journal or MIDI files, which must be
 * in place before open() loads the screen that reads it.
 */
#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/LibraryRows.h"
#include "app/ThreeNotePiece.h"
#include "app/screens/DesignKit.h"
#include "app/screens/LessonJournal.h"
#include "editor/MusicEditorManager.h"
#include "journal/PracticeJournal.h"
#include "journal/WallClock.h"
#include "keyboard/UIPiano.h"
#include "keyboard/UIPianoKey.h"
#include "lesson/GameManager.h"
#include "library/HintManager.h"
#include "library/LibraryScene.h"
#include "library/ServerAPI.h"
#include "library/ServerMusicManager.h"
#include "listen/ListenSetup.h"
#include "listen/Microphone.h"
#include "platform/Engine.h"
#include "platform/null/NullAudioInput.h"
#include "platform/null/NullMidi.h"
#include "platform/null/SilentAudioDevice.h"
#include "platform/sdl/SoftwareCanvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "support/FontMeter.h"
#include "support/HeadlessEngine.h"
#include "support/ScreenChecks.h"
#include "widgets/OnResizeListener.h"
// The import card and the file chooser.
#include "app/screens/MidiFileChooser.h"
#include "app/screens/MidiImportCard.h"
#include "midifile/MidiFileWriter.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ks {
namespace {

// Keys are told apart from buttons because checkScreen() lets them run off the screen and lie over
// one another.
bool isKey(const Object& object) {
    return object.getComponent<UIPianoKey>() != nullptr;
}

// Only these two count as controls for the size, overlap and reach checks. A scrolling list or a
// plain image does not, even if it reacts to pointers.
bool isInteractive(const Object& object) {
    return object.getComponent<Button>() || isKey(object);
}

// The walk begins at the object itself, so an object is within itself. A null object is within
// nothing, which lets callers pass in the result of a hit test that found nothing.
bool within(const Object* object, const Object& ancestor) {
    for (; object; object = object->parent()) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

// The part of the object that a scrolling list lets show.
Rect visibleRect(const Object& object) {
    Rect rect = Layout::screenRect(object);
    // Begins at the parent, so a list is not cut by its own frame. Lists inside lists cut the
    // rectangle one after the other.
    for (const Object* above = object.parent(); above; above = above->parent()) {
        if (above->getComponent<ScrollList>()) {
            rect = Layout::intersection(rect, Layout::screenRect(*above));
        }
    }
    return rect;
}

bool shows(const Object& object) {
    const Rect rect = visibleRect(object);
    // Half a pixel of slack: a row that reaches 0.3 pixels into its list through rounding counts
    // as hidden, not as a control of no height.
    return rect.width > 0.5f && rect.height > 0.5f;
}

// Walks the tree depth first and appends a parent before its children. blocked() takes this order
// as the drawing order, later objects lying over earlier ones, so it must not change.
void collect(Object& object, std::vector<Object*>& interactive, std::vector<Object*>& texts,
             std::vector<Object*>& drawn) {
    // Rows scrolled out of a list's view are neither drawn nor touched.
    if (!object.activeInHierarchy() || !shows(object)) {
        // Leaves out the children as well: nothing below a hidden object reaches any of the three
        // lists.
        return;
    }
    drawn.push_back(&object);
    if (isInteractive(object)) {
        interactive.push_back(&object);
    }
    if (const Text* text = object.getComponent<Text>(); text && !text->text.empty()) {
        texts.push_back(&object);
    }
    for (const auto& child : object.children()) {
        collect(*child, interactive, texts, drawn);
    }
}

// Stands for "would stop a pointer here". An object without an image, such as a bare text, never
// counts as a cover.
bool catchesPointers(const Object& object) {
    const Image* image = object.getComponent<Image>();
    return image && image->raycastTarget;
}

// Lets the pictures inside a button or key count as part of that control.
bool withinInteractive(const Object* object) {
    for (; object; object = object->parent()) {
        if (isInteractive(*object)) {
            return true;
        }
    }
    return false;
}

// Whether something that takes no input of its own (a dialog's shade or card)
// is drawn over the middle of the object: it cannot be touched there.
bool blocked(const Object& object, const std::vector<Object*>& drawn) {
    const Rect rect = Layout::screenRect(object);
    const Vec2 middle{rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f};
    // The object must be in drawn, since the search below starts one past it. checkScreen() keeps
    // to this: collect() puts each control in drawn before it puts it in interactive.
    const auto self = std::find(drawn.begin(), drawn.end(), &object);
    // Only what comes later in the list can lie on top. The object's own parts are no cover, and
    // neither is another control: two buttons over each other must stay in the list, so that
    // checkScreen() reports the overlap instead of dropping one of them.
    return std::any_of(self + 1, drawn.end(), [&](const Object* above) {
        const Rect cover = Layout::screenRect(*above);
        return !within(above, object) && catchesPointers(*above) && !withinInteractive(above) &&
               middle.x >= cover.x && middle.x <= cover.x + cover.width && middle.y >= cover.y &&
               middle.y <= cover.y + cover.height;
    });
}

// The parts of the lesson screen that must not lie over one another even
// though most of them take no input.
const char* const lessonParts[] = {
    "toMenu",       "musicNameText", "progressNotice",    "modeCaption", "gameModeButton",
    "showPlaying",  "nextNotesRow",  "noteCountText",     "uiHand",      "controls",
    "keyboardArea", "midiIndicator", "showPracticeDialog"};
// What the learner keeps using while a dialog shows.
const char* const lessonButtons[] = {"toMenu", "gameModeButton", "actionReplay",
                                     "actionStartLessonFromBegin", "actionMoreMaxNote"};

// Width and height in pixels, then dots per inch. The same pixels at another density are another
// case: 9 mm take 34 pixels at 96 dpi but 57 at 160. 640x360 at 160 dpi and 720x1280 at 320 dpi
// are both about 57 by 102 mm, one lying and one upright.
const test::ScreenShape shapes[] = {
    {640, 360, 96.0f},    {640, 360, 160.0f},   {800, 1280, 160.0f}, {1080, 2340, 420.0f},
    {2340, 1080, 420.0f}, {1280, 800, 160.0f},  {1920, 1080, 96.0f}, {3840, 2160, 163.0f},
    {2048, 1536, 264.0f}, {1536, 2048, 264.0f}, {720, 1280, 320.0f}, {3840, 2160, 480.0f},
    {1280, 800, 96.0f}};

// The keys are the names that keepPicture() puts together: the state given to checkScreen(), a
// hyphen and the name of the shape. After a change to a state's name or to a shape, the lookup
// finds nothing and that picture is no longer written, without any test failing.
const std::map<std::string, std::string> docsPictures{
    {"lesson-turn-1280x800@160", "lesson-landscape.png"},
    {"lesson-turn-800x1280@160", "lesson-portrait.png"},
    {"lesson-ready-1080x2340@420", "lesson-phone.png"},
    {"free-play-1920x1080@96", "free-play-wide.png"},
    {"home-2048x1536@264", "library.png"},
    {"lesson-practice-1080x2340@420", "lesson-practice-phone.png"},
    {"lesson-practice-2048x1536@264", "lesson-practice-tablet.png"},
    {"lesson-practice-1920x1080@96", "lesson-practice-desktop.png"}};

// The lesson screen as the app builds it, on a screen of one shape, drawn by
// the software renderer.
class ScreenSizesTest : public ::testing::TestWithParam<test::ScreenShape> {
protected:
    // The canvas member is built before this body runs, so the engine already has a canvas of the
    // shape's size when the rest is set up.
    ScreenSizesTest() : headless(1.0 / 60.0) {
        Engine& engine = headless.engine();
        engine.setAudio(std::make_unique<SilentAudioDevice>(engine.time()));
        EventSystem::install(engine);
        // The context still has its defaults here. The library fixture and the listening test fill
        // it in later, before they open a screen.
        AppScreens::registerAll(engine, context);
        // checkScreen() turns pixels into millimetres with this value, so it has to match the
        // shape under test.
        engine.screen().dpi = GetParam().dpi;

        // The piece has the notes C4, E4 and G4, which the tests below play to finish it.
        test::handOverThreeNotePiece(headless.dataDirectory(), "Ludwig van Beethoven  Ode to Joy");
    }

    // Two frames pass after the load, so that callers measure a screen that has already been
    // updated.
    void open(const std::string& screen) {
        headless.engine().loadScreen(screen);
        headless.frames(2);
    }

    // Looked up on each call, so it follows open() to the screen now loaded. The result is not
    // checked for null: a screen with a GameManager must be open.
    GameManager& manager() {
        return *headless.engine().root().getComponentInChildren<GameManager>();
    }

    // The name must exist in the loaded screen, as the result is dereferenced at once. Inactive
    // objects are found too, which the tests need when they ask whether a closed dialog is
    // inactive.
    Object& named(const std::string& name) { return *headless.engine().root().find(name); }

    // Whether a pointer on the middle of the object reaches it.
    bool reachable(Object& object) {
        const Rect rect = Layout::screenRect(object);
        // The draw list is made anew for each question, so the answer fits the present state. The
        // hit may be a part of the control, such as its label, hence within() and not a plain
        // comparison.
        const Object* hit =
            EventSystem::hitTest(headless.engine().makeDrawList(),
                                 {rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f});
        return within(hit, object);
    }

    // Renders the frame and checks what a person could see or touch.
    void checkScreen(const std::string& state) {
        // Adds the state and the shape to each failure message below, as the same checks run for
        // many of both.
        SCOPED_TRACE(state + " at " + test::nameOf(GetParam()));
        canvas->render(headless.engine().makeDrawList());
        // Saved before the checks, so a state that fails them leaves its picture too.
        keepPicture(state);
        const ScreenMetrics& screen = headless.engine().screen();
        const Rect screenRect = headless.engine().screenRect();
        std::vector<Object*> interactive;
        std::vector<Object*> texts;
        std::vector<Object*> drawn;
        collect(headless.engine().root(), interactive, texts, drawn);
        // What a shade or a card lies over cannot be touched, and is not checked.
        std::erase_if(interactive, [&](Object* object) { return blocked(*object, drawn); });
        // Without a control the loops below would pass having checked nothing. A failure here ends
        // this method only; the calling test goes on.
        ASSERT_FALSE(interactive.empty());
        for (std::size_t i = 0; i < interactive.size(); ++i) {
            const Object& a = *interactive[i];
            const Rect ra = visibleRect(a);
            // Pixels over dots per inch times 25.4 gives millimetres. At 160 dpi a control 57
            // pixels high has 9.05 mm and passes, one of 56 pixels has 8.89 mm and fails; the 0.01
            // absorbs rounding. The whole height counts here, not the visible part, so a row half
            // scrolled out of its list is not reported as too low.
            EXPECT_GE(Layout::screenRect(a).height / screen.dpi * 25.4f, 9.0f - 0.01f)
                << a.name() << " is too low to touch";
            if (!isKey(a)) {
                // Keys run off the sides by design: the fitting picks which show.
                EXPECT_TRUE(test::inside(ra, screenRect)) << a.name() << " leaves the screen";
            }
            for (std::size_t j = i + 1; j < interactive.size(); ++j) {
                const Object& b = *interactive[j];
                // Two keys may overlap, as black keys lie over white ones. A key and a button, or
                // two buttons, may not.
                if (!(isKey(a) && isKey(b))) {
                    EXPECT_FALSE(test::overlap(ra, visibleRect(b)))
                        << a.name() << " overlaps " << b.name();
                }
            }
        }
        // Unlike the controls, the texts are not filtered by blocked(): one that lies under a
        // dialog's shade must still fit its box.
        for (Object* object : texts) {
            // On a screen without a keyboard find() gives null, and each text is measured.
            if (const Object* keyboard = headless.engine().root().find("uiPiano");
                keyboard && within(object, *keyboard)) {
                // The keyboard's own labels, sized by the keyboard.
                continue;
            }
            const Text& label = *object->getComponent<Text>();
            // An empty answer means that the text fits; otherwise it describes what is wrong and
            // goes into the failure message.
            const std::string misfit = fonts.misfit(label, Layout::screenRect(*object));
            EXPECT_TRUE(misfit.empty())
                << object->name() << " \"" << label.text << "\": " << misfit;
            // The font size in millimetres, by the same conversion as above. At 96 dpi a size of
            // 10 pixels is 2.65 mm and passes, 9 pixels are 2.38 mm and fail.
            EXPECT_GE(label.fontSize / screen.dpi * 25.4f, 2.5f - 0.01f)
                << object->name() << " \"" << label.text << "\" is too small to read";
        }
    }

    // Compares each pair of active parts once, by their whole rectangles. Parts that are switched
    // off are left out, but each name must exist in the tree, because the pointer is used
    // unchecked. This holds for free play as well, where the same list is applied.
    void checkLessonParts() {
        std::vector<const Object*> parts;
        for (const char* name : lessonParts) {
            if (Object* part = headless.engine().root().find(name); part->activeInHierarchy()) {
                parts.push_back(part);
            }
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Rect ra = Layout::screenRect(*parts[i]);
            EXPECT_TRUE(test::inside(ra, headless.engine().screenRect()))
                << parts[i]->name() << " leaves the screen";
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(test::overlap(ra, Layout::screenRect(*parts[j])))
                    << parts[i]->name() << " lies over " << parts[j]->name();
            }
        }
    }

    // Every picture goes to KS_SCREENSHOT_DIR; those that the README shows
    // go to KS_DOCS_DIR under their names there.
    void keepPicture(const std::string& state) {
        const std::string name = state + "-" + test::nameOf(GetParam());
        // The two variables work independently, and with neither set nothing is written. savePng()
        // stores what the canvas last rendered, so render() has to come first.
        if (const char* folder = std::getenv("KS_SCREENSHOT_DIR")) {
            canvas->savePng(std::string(folder) + "/" + name + ".png");
        }
        const auto shown = docsPictures.find(name);
        if (const char* folder = std::getenv("KS_DOCS_DIR");
            folder && shown != docsPictures.end()) {
            canvas->savePng(std::string(folder) + "/" + shown->second);
        }
    }

    // Also called while the fixture's members are being initialised, so it may use only headless,
    // which is declared before the canvas.
    std::unique_ptr<SoftwareCanvas> canvasOf(int width, int height) {
        return std::make_unique<SoftwareCanvas>(headless.engine(), width, height,
                                                AppPaths::assetsDirectory());
    }

    // As the window does: new metrics, then the resize callbacks.
    void resize(int width, int height) {
        // The canvas of the new size has to exist before the callbacks run, or they would lay out
        // for the old one. The density stays as it was.
        canvas = canvasOf(width, height);
        OnResizeListener::callAll();
        headless.frames(2);
    }

    // A pointer down and up on the middle of the object, as a finger taps.
    void tap(const std::string& name) {
        // The middle is taken once, before the press, so the release lands on the same spot even
        // if the press moves the layout. Nothing here checks that the object is on top: where that
        // is in doubt, the tests ask reachable() first.
        const Vec2 middle = Layout::screenRect(named(name)).centre();
        for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            headless.engine().input().queuePointer({0, phase, middle, 0.0f});
            // Press and release go into separate frames.
            headless.frames(1);
        }
    }

    // Calls the manager directly instead of tapping the key, so a note can be played on shapes
    // where its key is covered or off the screen.
    void play(const std::string& note) {
        manager().onPianoUIKeyPress(note);
        headless.frames(1);
        manager().onPianoUIKeyUnPress(note);
        headless.frames(1);
    }

    // A microphone for the tests that give it to the screens: the screen,
    // closed with the engine, closes it, so it goes last.
    Microphone microphone{std::make_shared<NullAudioInput>(), nullptr,
                          MicrophoneListener::Pace::Frames};
    test::HeadlessEngine headless;
    ScreenContext context;
    // Has to stay below headless: it is built from the engine, and members are destroyed in
    // reverse order, so it also goes before the engine does.
    std::unique_ptr<SoftwareCanvas> canvas = canvasOf(GetParam().width, GetParam().height);
    // Measures with the fonts of the same assets directory that the canvas is given.
    test::FontMeter fonts{AppPaths::assetsDirectory() + "/fonts"};
};

TEST_P(ScreenSizesTest, LessonFitsInEveryState) {
    open("Game");
    // Far enough in for the demonstration to be under way, which the next line makes sure of.
    headless.runFor(1.2);
    ASSERT_TRUE(manager().isPlayingLesson);
    checkScreen("lesson-demonstration");
    checkLessonParts();

    // Makes 2.7 s in all since the screen opened, the time that other tests here run in one go to
    // get past the demonstration.
    headless.runFor(1.5);
    ASSERT_FALSE(manager().isPlayingLesson);
    checkScreen("lesson-turn");
    checkLessonParts();

    // The piece's three notes in order complete it, and the done card comes up.
    for (const char* note : {"C4", "E4", "G4"}) {
        play(note);
    }
    Object& done = named("doneDialog");
    ASSERT_TRUE(done.activeSelf());
    checkScreen("lesson-done");
    // The card leaves the keys and the lesson's buttons free: the learner
    // may go on playing, replay or change the mode.
    const Rect card = Layout::screenRect(done);
    for (const char* name : lessonButtons) {
        EXPECT_FALSE(test::overlap(card, Layout::screenRect(named(name)))) << name;
        // Reach is asked as well as overlap: a shade without a visible card could still catch the
        // pointer.
        EXPECT_TRUE(reachable(named(name))) << name;
    }
    EXPECT_FALSE(test::overlap(card, Layout::screenRect(named("keyboardArea"))));
    for (const char* note : {"C4", "E4", "G4"}) {
        EXPECT_TRUE(reachable(manager().uiPiano->keys.at(note)->object())) << note;
    }
    // Searched within the card, because the lesson screen has a "toMenu" of its own that named()
    // could return instead.
    for (const char* name : {"toMenu", "practiceAgain"}) {
        EXPECT_TRUE(reachable(*done.find(name))) << name;
    }
    for (const char* name : {"title", "message"}) {
        EXPECT_TRUE(test::inside(Layout::screenRect(*done.find(name)), card)) << name;
    }
}

TEST_P(ScreenSizesTest, LessonFitsWithTheUnsavedProgressNotice) {
    // A folder in the progress file's place: no save can succeed.
    const std::string unwritable = headless.dataDirectory() + "/unwritable.msm";
    std::filesystem::create_directory(unwritable);
    // Only the progress file is exchanged; the piece and its title stay. This has to come before
    // open(), which starts the lesson with these values.
    GameManager::init(GameManager::musicFile, unwritable, GameManager::musicName);
    open("Game");
    headless.runFor(2.0);
    ASSERT_FALSE(manager().isPlayingLesson);
    // One note is enough to bring up the notice; the piece need not be finished.
    play("C4");
    ASSERT_TRUE(named("progressNotice").activeInHierarchy());
    checkScreen("lesson-unsaved");
    checkLessonParts();
}

TEST_P(ScreenSizesTest, HardModeReadyDialogLeavesTheButtonsAboveInReach) {
    // With easy mode off, the demonstration is followed by the ready dialog instead of going
    // straight to the learner's turn.
    headless.engine().settings().setInt("isEasyMode", 0);
    open("Game");
    headless.runFor(2.7);
    ASSERT_TRUE(named("readyDialog").activeSelf());
    checkScreen("lesson-ready");
    for (const char* name : lessonButtons) {
        EXPECT_TRUE(reachable(named(name))) << name;
    }
    EXPECT_TRUE(reachable(named("actionReadyToPlay")));
    // The keys wait for the dialog's button.
    EXPECT_FALSE(reachable(manager().uiPiano->keys.at("E4")->object()));
}

// The card covers what lies above the keys; the keys stay in reach, and
// every choice can be touched.
TEST_P(ScreenSizesTest, PracticeCardFitsAboveTheKeys) {
    open("Game");
    headless.runFor(2.7);
    // Asked before the tap, since a tap on a covered button would reach something else and the
    // test would fail further on for no clear reason.
    ASSERT_TRUE(reachable(named("showPracticeDialog")));
    tap("showPracticeDialog");
    for (const char* name : {"setTempo50", "setKeyNamesLetters"}) {
        ASSERT_TRUE(reachable(named(name))) << name;
        tap(name);
    }
    headless.runFor(1.2);
    Object& dialog = named("practiceDialog");
    ASSERT_TRUE(dialog.activeSelf());
    checkScreen("lesson-practice");
    const Rect card = Layout::screenRect(*dialog.find("card"));
    EXPECT_TRUE(test::inside(card, headless.engine().screenRect()));
    // Takes the whole dialog and not just its card, so a shade reaching down over the keys fails
    // here too.
    EXPECT_FALSE(
        test::overlap(Layout::screenRect(dialog), Layout::screenRect(named("keyboardArea"))));
    for (const auto& part : dialog.find("card")->children()) {
        EXPECT_TRUE(test::inside(Layout::screenRect(*part), card)) << part->name();
    }
    for (const char* name :
         {"hidePracticeDialog", "setTempo75", "setTempo100", "setKeyNamesNumbers"}) {
        EXPECT_TRUE(reachable(named(name))) << name;
    }
    for (const char* note : {"C4", "E4", "G4"}) {
        EXPECT_TRUE(reachable(manager().uiPiano->keys.at(note)->object())) << note;
    }
    // The effect of the tap on "setKeyNamesLetters" above: the key is named by its letter and
    // octave, not by a number.
    EXPECT_EQ(manager().uiPiano->getKeyNumberName("C4"), "C4");
    tap("hidePracticeDialog");
    EXPECT_FALSE(dialog.activeSelf());
}

// The listening set-up takes the practice card's place, with its longest
// message; its button and the keys stay in reach.
TEST_P(ScreenSizesTest, ListenSetupFitsAboveTheKeys) {
    // Has to be set before open(). The screen gets a pointer to the fixture's member, which
    // outlives the engine.
    context.microphone = &microphone;
    open("Game");
    headless.runFor(2.7);
    tap("showPracticeDialog");
    ASSERT_TRUE(reachable(named("setListening")));
    tap("setListening");
    Object& card = named("listenSetupCard");
    ASSERT_TRUE(card.activeInHierarchy());
    // Just past the time the set-up waits for a sound, so the message has changed to the one that
    // begins with "Nothing heard".
    headless.runFor(ListenSetup::patienceSeconds + 0.1);
    // rfind() with position 0 looks at the start only, so 0 means that the text begins with these
    // words.
    ASSERT_EQ(named("listenSetupMessage").getComponent<Text>()->text.rfind("Nothing heard", 0), 0u);
    checkScreen("lesson-listen-setup");
    const Rect shown = Layout::screenRect(card);
    EXPECT_TRUE(test::inside(shown, headless.engine().screenRect()));
    EXPECT_FALSE(test::overlap(shown, Layout::screenRect(named("keyboardArea"))));
    for (const auto& part : card.children()) {
        EXPECT_TRUE(test::inside(Layout::screenRect(*part), shown)) << part->name();
    }
    ASSERT_TRUE(reachable(named("closeListenSetup")));
    for (const char* note : {"C4", "E4", "G4"}) {
        EXPECT_TRUE(reachable(manager().uiPiano->keys.at(note)->object())) << note;
    }
    tap("closeListenSetup");
    // Closing the set-up leads back to the practice card, not out to the lesson.
    EXPECT_TRUE(named("practiceDialog").find("card")->activeSelf());
}

TEST_P(ScreenSizesTest, LessonFollowsATurnOfTheScreen) {
    open("Game");
    headless.runFor(2.7);
    // Swaps the sides during a running lesson. The picture still bears the name of the starting
    // shape, so "lesson-turned-1280x800@160" shows a screen of 800x1280.
    resize(GetParam().height, GetParam().width);
    checkScreen("lesson-turned");
    checkLessonParts();
    // The keyboard was fitted again to the new width.
    const Rect key = Layout::screenRect(manager().uiPiano->keys.at("E4")->object());
    EXPECT_TRUE(test::inside(key, headless.engine().screenRect()));
}

TEST_P(ScreenSizesTest, LessonAndFreePlayFitWithTheMidiIndicator) {
    auto midi = std::make_shared<NullMidi>();
    // The instrument is installed and connected before either screen opens, and both share it, so
    // each has to show the indicator for a device that was there first.
    headless.engine().setMidi(midi);
    midi->connect("Stage Piano");
    for (const char* screen : {"Game", "FreePlay"}) {
        open(screen);
        headless.runFor(2.7);
        ASSERT_TRUE(named("midiIndicator").activeInHierarchy()) << screen;
        checkScreen(std::string(screen) + "-midi");
        checkLessonParts();
    }
}

TEST_P(ScreenSizesTest, FreePlayFits) {
    open("FreePlay");
    checkScreen("free-play");
    checkLessonParts();
}

// The lesson's cards in each of their states, with a title too long for its
// box: none lies over a control or the upcoming notes' chips, and the done
// card holds two lines more than its message.
class LessonCardsTest : public ScreenSizesTest {
protected:
    // The buttons must be both uncovered and in reach. The practice button and the row of upcoming
    // notes may be hidden instead, and fail only if they are active and under the card.
    void expectClearOfTheLesson(const Object& card) {
        SCOPED_TRACE(card.name() + " at " + test::nameOf(GetParam()));
        const Rect shown = Layout::screenRect(card);
        for (const char* name : lessonButtons) {
            EXPECT_FALSE(test::overlap(shown, Layout::screenRect(named(name)))) << name;
            EXPECT_TRUE(reachable(named(name))) << name;
        }
        // Chips that make room for the card are not under it.
        for (const char* name : {"showPracticeDialog", "nextNotesRow"}) {
            EXPECT_FALSE(named(name).activeInHierarchy() &&
                         test::overlap(shown, Layout::screenRect(named(name))))
                << name;
        }
    }
};

TEST_P(LessonCardsTest, ReadyCountdownAndDoneCardsLeaveTheControlsAndTheChipsFree) {
    GameManager::init(GameManager::musicFile, GameManager::musicMetaFile,
                      "Johann Sebastian Bach and Christian Petzold  Minuet in G major from the "
                      "Notebook for Anna Magdalena Bach");
    headless.engine().settings().setInt("isEasyMode", 0);
    open("Game");
    headless.runFor(2.7);
    Object& ready = named("readyDialog");
    ASSERT_TRUE(ready.activeSelf());
    checkScreen("lesson-long-title");
    // Cut where it still fits, and saying so.
    const std::string& whole = GameManager::musicName;
    const std::string shown = named("musicNameText").getComponent<Text>()->text;
    const std::string ellipsis = "\u2026";
    // Either the whole title or a beginning of it followed by the ellipsis: "Johann Sebastian
    // Bach…" passes, a cut without the sign does not. The ellipsis is one character but three
    // bytes in UTF-8, hence its size() and not 1.
    EXPECT_TRUE(shown == whole ||
                (shown.ends_with(ellipsis) &&
                 whole.starts_with(shown.substr(0, shown.size() - ellipsis.size()))))
        << shown;
    expectClearOfTheLesson(*ready.find("card"));

    tap("actionReadyToPlay");
    // Stops while the countdown is still showing, so that it can be measured.
    headless.runFor(0.6);
    Object& countdown = named("uiCountdown");
    ASSERT_TRUE(countdown.activeSelf());
    checkScreen("lesson-countdown");
    expectClearOfTheLesson(countdown);
    EXPECT_TRUE(
        test::inside(Layout::screenRect(countdown), Layout::screenRect(named("keyboardArea"))));

    headless.runFor(3.2);
    ASSERT_FALSE(manager().isPlayingLesson);
    for (const char* note : {"C4", "E4", "G4"}) {
        play(note);
    }
    Object& done = named("doneDialog");
    ASSERT_TRUE(done.activeSelf());
    // The longest summary a session makes, under the message.
    Text& summary = *done.find("summary")->getComponent<Text>();
    // The lesson must have written a summary of its own before the test puts a longer one in its
    // place; three notes could not give such figures.
    ASSERT_FALSE(summary.text.empty());
    summary.setText("12 min 40 s practiced, 240 notes played, 87 % right the first time");
    headless.frames(1);
    checkScreen("lesson-done-summary");
    expectClearOfTheLesson(done);
}

// The library screen over a scripted catalogue server, with two stored pieces.
class HomeScreenSizesTest : public ScreenSizesTest {
protected:
    HomeScreenSizesTest() {
        context.deployment.catalogueUrl = test::LibraryFixture::base;
        // Members are initialised before this body runs, so the scripted server is ready to be
        // handed over.
        headless.engine().setWeb(library.web);
    }
    // The flag is static and outlives the screen. Left on, it would carry test mode into the tests
    // that run after this one in the same process.
    ~HomeScreenSizesTest() override { ServerMusicManager::isTestMode = false; }

    test::LibraryFixture library{headless.dataDirectory()};
};

TEST_P(HomeScreenSizesTest, LibraryFitsInEveryState) {
    open("ServerMusic");
    headless.frames(2);
    ASSERT_FALSE(named("objectToHideOnDownload").activeSelf()) << "the catalogue arrived";
    test::LibraryRows rows(headless.engine().root());
    ASSERT_EQ(rows.count(), 7u) << "two headers, two own, three catalogue";
    checkScreen("home");

    named("hintManager").getComponent<HintManager>()->showEmailDialog();
    headless.frames(1);
    checkScreen("home-dialog");
    EXPECT_TRUE(reachable(named("onOk")));
    named("hintManager").getComponent<HintManager>()->onOk();

    // In test mode every catalogue row has its edit button.
    named("serverMusicManager").getComponent<ServerMusicManager>()->adctionShowTests();
    headless.frames(3);
    // One row more than the seven before.
    ASSERT_EQ(rows.count(), 8u);
    ASSERT_TRUE(rows.show(rows.count() - 1).find("test")->activeSelf());
    checkScreen("home-test-mode");

    // A piece being fetched for its lesson: the panel with its Cancel button.
    library.web->answer(test::LibraryFixture::urlOf("ode"), {200, "{}", 1000});
    // Buttons have the same names in each row, so the row is found by its label first and the
    // button inside it. The panel must still be up two frames later, while the piece is on its
    // way.
    rows.show(rows.withLabel("Ludwig van Beethoven - Ode to Joy"))
        .find("secondButton")
        ->getComponent<Button>()
        ->click();
    headless.frames(2);
    ASSERT_TRUE(named("fetching").activeSelf());
    checkScreen("home-fetching");
    EXPECT_TRUE(reachable(named("cancelFetch")));
}

// The Music folder is a file: the catalogue with the notice in the footer.
TEST_P(HomeScreenSizesTest, LibraryWithoutAStoreFits) {
    // The fixture has already stored pieces in this folder, so it has to go before a file can take
    // its name. Both steps come before open(), and the library then finds no folder to use.
    std::filesystem::remove_all(headless.dataDirectory() + "/Music");
    Files::writeText(headless.dataDirectory() + "/Music", "not a folder");
    open("ServerMusic");
    headless.frames(2);
    ASSERT_TRUE(named("objectToHideOnDownload").activeSelf());
    ASSERT_NE(DesignKit::textOf(*named("objectToHideOnDownload").find("downloadStateText"))
                  .text.find("cannot be stored"),
              std::string::npos);
    checkScreen("home-store-unusable");
}

TEST_P(HomeScreenSizesTest, OfflineLibraryFits) {
    // Replaces the fixture's answer for the catalogue's address, so the request made by open() is
    // refused.
    library.web->answer(ServerAPI::ServerDataUrl(test::LibraryFixture::base),
                        test::Reply::refused());
    open("ServerMusic");
    headless.frames(2);
    ASSERT_TRUE(named("objectToHideOnDownload").activeSelf());
    checkScreen("home-offline");
}

// The progress screen over an empty journal, and over four weeks of
// practice at pieces with long titles, more than the list shows at once.
class ProgressScreenSizesTest : public ScreenSizesTest {
protected:
    void writeJournal() {
        // Written to the path where the progress screen looks. The journal object is gone when
        // this method returns, before the screen is opened again.
        PracticeJournal journal(LessonJournal::pathIn(headless.dataDirectory()));
        const double now = secondsSince1970();
        const char* titles[] = {"Ludwig van Beethoven  Ode to Joy",
                                "Traditional  Hot Cross Buns",
                                "Johann Pachelbel  Canon and Gigue in D major for three violins",
                                "Christian Petzold  Minuet in G",
                                "Erik Satie  Gymnopedie No. 1",
                                "Traditional  Twinkle, Twinkle, Little Star"};
        // One session a day for 28 days back from now, without a gap, which is what the streak of
        // 28 in the test rests on. The piece and its title both follow day % 6, so a piece keeps
        // one title throughout.
        for (int day = 0; day < 28; ++day) {
            JournalSession row;
            row.pieceId = "piece" + std::to_string(day % 6);
            row.title = titles[day % 6];
            row.start = now - day * 86400.0;
            // Between 5 and 44 minutes: day 0 gives 5, day 6 gives 5 + 42 % 40 = 7, day 17 gives 5
            // + 119 % 40 = 44.
            row.end = row.start + 60.0 * (5 + (day * 7) % 40);
            row.presses = 100;
            // Between 0 and 39 wrong out of 100 presses; day 3 has 39.
            row.wrongPresses = (day * 13) % 40;
            row.pieceNotes = 50;
            // One piece of the six stands past its 50 notes and the others at 20, so the rows
            // differ in their progress.
            row.progressAfter = day % 6 == 1 ? 51 : 20;
            journal.record(row);
        }
    }
};

TEST_P(ProgressScreenSizesTest, ProgressFits) {
    open("Progress");
    checkScreen("progress-empty");
    writeJournal();
    // Opened a second time to read the journal that has been written since.
    open("Progress");
    // Makes sure that the sessions were read: an empty screen would pass the size checks as well.
    ASSERT_EQ(named("streak").find("value")->getComponent<Text>()->text, "28");
    checkScreen("progress");
}

// The editor's question on leaving with changes not uploaded: its answers in
// reach over the shade, its texts whole.
TEST_P(ScreenSizesTest, EditorLeaveQuestionFits) {
    MusicEditorManager::musicFile = headless.dataDirectory() + "/piece.msc";
    open("MusicEditor");
    // These two edits leave changes that are not uploaded; without them there would be nothing to
    // ask about on leaving.
    tap("actionAddSlice");
    tap("actionIncreaseSkip");
    tap("actionBackToMainScene");
    ASSERT_TRUE(named("leaveDialog").activeSelf());
    checkScreen("editor-leave");
    EXPECT_TRUE(reachable(named("actionLeaveEditor")));
    EXPECT_TRUE(reachable(named("actionStayInEditor")));
}

// --- The library's rows: progress, removal and its undo, a long message ---

// The two stored pieces with their note counts: one learned, one begun.
void giveProgress(const std::string& dataDirectory) {
    const std::string store = dataDirectory + "/Music/m_";
    for (const auto& [id, isDone] : {std::pair{"minuet", 1}, std::pair{"gymnopedie", 0}}) {
        // Loaded, changed and saved again, so the other values in the file stay as the fixture
        // wrote them.
        MusicMeta meta = FileParser::loadMeta(store + id + ".msm");
        meta.isDone = isDone;
        // With a note count of 1, the learned piece stands at 2, one past its only note, and the
        // begun one at 1.
        meta.progress = isDone ? 2 : 1;
        FileParser::saveMeta(meta, store + id + ".msm");
        Files::writeText(store + id + ".notes", "1");
    }
}

TEST_P(HomeScreenSizesTest, LibraryRowsWithProgressRemovalAndALongMessageFit) {
    // Has to come before open(), as the rows are filled from these files.
    giveProgress(headless.dataDirectory());
    open("ServerMusic");
    headless.frames(2);
    test::LibraryRows rows(headless.engine().root());
    ASSERT_TRUE(rows.look(rows.piece(0)).find("progressBar")->activeSelf());
    checkScreen("home-progress");

    rows.show(rows.piece(0)).find("removeButton")->getComponent<Button>()->click();
    headless.frames(1);
    ASSERT_TRUE(named("confirmRemoval").activeSelf());
    checkScreen("home-remove-confirm");
    EXPECT_TRUE(reachable(named("confirmRemove")));
    EXPECT_TRUE(reachable(named("cancelRemove")));

    // Removal takes two steps, and the bar that offers to undo it appears only after the second.
    named("confirmRemove").getComponent<Button>()->click();
    headless.frames(1);
    ASSERT_TRUE(named("undoBar").activeSelf());
    checkScreen("home-undo");
    EXPECT_TRUE(reachable(named("undoRemove")));

    // A failed import names the file, however long its path, and says why.
    named("hintManager")
        .getComponent<HintManager>()
        ->showDialog(
            "Cannot import /home/learner/Downloads/Piano lessons for the winter term/week 12 "
            "(the one with the long pieces)/Traditional_Greensleeves_arranged_for_two_hands.mid: "
            "the file has no notes on any of its tracks.");
    headless.frames(1);
    checkScreen("home-long-message");
    EXPECT_TRUE(reachable(named("onOk")));
}

// The library's dialogs for a learner's own MIDI file in each of their
// states: every control in reach, inside its card, no text cut short.
class MidiImportSizesTest : public HomeScreenSizesTest {
protected:
    MidiImportSizesTest() {
        // The test below relies on work going forward with the frames: an opened file is still
        // being read right after the tap and is done two frames later.
        headless.engine().setSettlesWork(true);
        const std::string folder = headless.dataDirectory() + "/My MIDI files";
        std::filesystem::create_directories(folder + "/Christmas songs from the old country");
        std::filesystem::create_directories(folder + "/Empty");
        std::vector<test::MidiFileWriter::Note> tune;
        // Forty notes end to end, each starting where the last one stops, with pitches from 60 to
        // 71. The bass below has half as many notes of twice the length, so both end at 40 * 96 =
        // 20 * 192 = 3840.
        for (int i = 0; i < 40; ++i) {
            tune.push_back({60 + (i * 5) % 12, i * 96, 96});
        }
        std::vector<test::MidiFileWriter::Note> bass;
        for (int i = 0; i < 20; ++i) {
            bass.push_back({36 + i % 5, i * 192, 192});
        }
        // Five tracks, which the import card must offer as five voices. The long names of the file
        // and of the first track test the width of the rows.
        test::MidiFileWriter()
            .track(tune, "Melody (right hand, played on the recorder)", 74)
            .track(bass, "Bass", 33)
            .track(tune, "Harmony", 48)
            .track(bass, "", -1)
            .track(tune, "Solo", 56)
            .save(folder + "/A_very_long_name_for_a_Christmas_song_arranged_for_piano.mid");
        // Nine octaves: no octave brings it into the keyboard.
        test::MidiFileWriter()
            .track({{12, 0, 96},
                    {40, 96, 96},
                    {60, 192, 96},
                    {80, 288, 96},
                    {118, 384, 96},
                    {13, 480, 96},
                    {119, 576, 96},
                    {14, 672, 96},
                    {117, 768, 96},
                    {15, 864, 96}})
            .save(folder + "/wide.mid");
        // Has the ending of a MIDI file, so the chooser lists it, but not the contents, so reading
        // it fails.
        Files::writeText(folder + "/damaged.mid", "these are not notes");
        // The chooser starts in this folder, which makes the files above its first entries.
        headless.engine().settings().setText(MidiFileChooser::folderSetting, folder);
    }

    MidiImportCard& card() {
        return *headless.engine().root().getComponentInChildren<MidiImportCard>();
    }

    // Like tap(), but for an object already in hand, such as a chooser row that is known by its
    // caption. Its middle must be showing, so a row further down has to be scrolled into view
    // first.
    void tapObject(Object& object) {
        const Vec2 middle = Layout::screenRect(object).centre();
        for (const PointerPhase phase : {PointerPhase::Down, PointerPhase::Up}) {
            headless.engine().input().queuePointer({0, phase, middle, 0.0f});
            headless.frames(1);
        }
    }

    // Compares the whole caption; folders have a slash at the end, as in "Empty/". A missing entry
    // throws, which fails the test with the name that was sought.
    Object& entry(const std::string& name) {
        for (const auto& row : named("chooserRows").children()) {
            if (DesignKit::textOf(*row->find("caption")).text == name) {
                return *row;
            }
        }
        throw std::runtime_error("no entry " + name);
    }

    // The dialog's parts lie inside its card, and its buttons are in reach.
    void checkDialog(const std::string& dialogName, const std::string& state) {
        checkScreen(state);
        Object& card = *named(dialogName).find("card");
        const Rect shown = Layout::screenRect(card);
        EXPECT_TRUE(test::inside(shown, headless.engine().screenRect())) << state;
        std::vector<Object*> interactive;
        std::vector<Object*> texts;
        std::vector<Object*> drawn;
        // Starts at the card, so the shade and the library behind it stay out of the lists. The
        // local variable hides the method card() here.
        collect(card, interactive, texts, drawn);
        for (Object* part : drawn) {
            EXPECT_TRUE(test::inside(visibleRect(*part), shown)) << state << ": " << part->name();
        }
        for (Object* control : interactive) {
            // A row the list shows in part is reached where it shows.
            const Rect part = visibleRect(*control);
            // reachable() would aim at the middle of the whole row, which can lie outside the list
            // when only an edge of the row shows.
            const Object* hit =
                EventSystem::hitTest(headless.engine().makeDrawList(),
                                     {part.x + part.width / 2.0f, part.y + part.height / 2.0f});
            EXPECT_TRUE(within(hit, *control)) << state << ": " << control->name();
        }
    }

    // Opens a file of the folder from the library's button.
    void openFile(const std::string& name) {
        tap("addMidiFile");
        Object& row = entry(name);
        // The row's distance from the top of the list, which is right as long as the list is not
        // yet scrolled: with the list at 200 and the row at 650, an offset of 450 brings the row
        // to the top.
        named("chooserList")
            .getComponent<ScrollList>()
            ->setScrollOffset(Layout::screenRect(row).y -
                              Layout::screenRect(named("chooserList")).y);
        // The row's rectangle has to be brought up to date before tapObject() reads its middle.
        headless.frames(1);
        tapObject(row);
    }
};

TEST_P(MidiImportSizesTest, ImportCardAndChooserFitInEveryState) {
    open("ServerMusic");
    headless.frames(2);

    tap("addMidiFile");
    ASSERT_TRUE(named("fileChooser").activeSelf());
    checkDialog("fileChooser", "chooser");
    tapObject(entry("Empty/"));
    ASSERT_TRUE(named("chooserEmpty").activeInHierarchy());
    checkDialog("fileChooser", "chooser-empty");
    // Left while inside "Empty". The next openFile() finds its file only if the chooser opens at
    // the stored folder again.
    tap("chooserCancel");

    openFile("A_very_long_name_for_a_Christmas_song_arranged_for_piano.mid");
    // The stage lasts through the check because checkDialog() runs no frames; the two frames after
    // it let the reading finish.
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Reading);
    checkDialog("importCard", "import-reading");
    headless.frames(2);
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Choosing);
    ASSERT_EQ(card().voices().size(), 5u);
    ASSERT_TRUE(named("importAdd").activeInHierarchy());
    checkDialog("importCard", "import-tracks");
    tap("importPreview");
    checkDialog("importCard", "import-preview");
    tap("importAdd");
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Storing);
    // Nothing to touch while the piece is stored: the picture and its text.
    canvas->render(headless.engine().makeDrawList());
    // checkScreen() insists on at least one control and would fail here, so the picture is
    // rendered and kept by hand and only the status text is measured.
    keepPicture("import-storing");
    const Text& status = *named("importStatus").getComponent<Text>();
    EXPECT_EQ(fonts.misfit(status, Layout::screenRect(named("importStatus"))), "");
    headless.frames(2);
    // The card must have closed by itself, as the next file is opened from the library's button
    // behind it.
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Closed);

    openFile("wide.mid");
    headless.frames(2);
    // This file is read without error but cannot be fitted to the keyboard, so the card shows the
    // problem. The damaged file below fails earlier, at reading.
    ASSERT_TRUE(named("importProblem").activeInHierarchy());
    checkDialog("importCard", "import-beyond-keyboard");
    tap("importCancel");

    openFile("damaged.mid");
    headless.frames(2);
    ASSERT_EQ(card().stage(), MidiImportCard::Stage::Failed);
    checkDialog("importCard", "import-failed");
    tap("importCancel");
    EXPECT_FALSE(named("importCard").activeSelf());
}

// Tests belong to the fixture they are declared with and are not inherited, so each fixture needs
// a line of its own here; without one its tests would not run. Each test then runs once for each
// shape.
INSTANTIATE_TEST_SUITE_P(Shapes, MidiImportSizesTest, ::testing::ValuesIn(shapes), test::testName);

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenSizesTest, ::testing::ValuesIn(shapes), test::testName);
INSTANTIATE_TEST_SUITE_P(Shapes, LessonCardsTest, ::testing::ValuesIn(shapes), test::testName);
INSTANTIATE_TEST_SUITE_P(Shapes, HomeScreenSizesTest, ::testing::ValuesIn(shapes), test::testName);
INSTANTIATE_TEST_SUITE_P(Shapes, ProgressScreenSizesTest, ::testing::ValuesIn(shapes),
                         test::testName);

} // namespace
} // namespace ks
