/*
 * Builds the editor screen's objects once and wires them both ways: the buttons call the manager's
 * actions, and the manager receives the texts, dialogs, strip and sound components it works with.
 * The builders share one manager and, apart from the sound's, one layout, in which each records
 * what it created. Hardly a position or size is set here; the layout places the objects whenever
 * the arrangement callback runs. That callback holds a copy of the layout, so the builders must
 * have filled it before the copy is taken.
 */
#include "app/screens/MusicEditorScreen.h"

#include "app/screens/DesignKit.h"
#include "app/screens/MusicEditorLayout.h"
#include "app/screens/ScreenContext.h"
#include "app/screens/TextHeight.h"
#include "editor/MusicEditorManager.h"
#include "editor/UINoteStrip.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollList.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "widgets/ScreenArrangement.h"

#include <string>

namespace ks {

namespace {

// Odd, so that one cell is the middle one: 7 / 2 = 3 leaves three cells on each side of cell 3.
constexpr int stripCells = 7;

using Action = void (MusicEditorManager::*)();

// A button named after the action it calls.
Object& actionButton(Object& parent, MusicEditorManager& manager, const char* name,
                     const std::string& caption, Action action, bool primary = false) {
    // The click keeps the manager by reference and the member pointer by value, so the manager
    // must live as long as the button.
    return DesignKit::button(parent, name, caption, primary ? theme::calm : theme::card,
                             primary ? theme::white : theme::ink,
                             [&manager, action] { (manager.*action)(); })
        .object();
}

void buildTopBar(Object& root, MusicEditorManager& manager, MusicEditorLayout& layout) {
    Object& bar = root.createChild("topBar");
    DesignKit::panel(bar, theme::card);
    layout.topBar = &bar;
    layout.back = &actionButton(bar, manager, "actionBackToMainScene", "< Library",
                                &MusicEditorManager::actionBackToMainScene);
    // actionButton() fills a plain button with the card colour, which is also the bar's, so
    // without a fill of its own this one would not stand out.
    layout.back->getComponent<Image>()->color = theme::accentSoft;
    layout.title =
        &DesignKit::label(bar, "title", "Editor", theme::ink, HorizontalAlign::Center, true)
             .object();
    layout.upload = &actionButton(bar, manager, "actionExportXml", "Upload",
                                  &MusicEditorManager::actionExportXml);
    layout.upload->getComponent<Image>()->color = theme::accent;
    // The caption is reached by its child name "caption". Its ink colour suits a plain button, so
    // it turns white to go with the accent fill set above.
    Text& caption = *layout.upload->find("caption")->getComponent<Text>();
    caption.color = theme::white;
    manager.exportCaption = &caption;
}

// Makes a holder with a fixed caption and a value that starts empty: "skipCount" gives the object
// "skipCountFact" with a child "skipCount". The layout gets the holder, to place both texts
// together; the caller gets the value's text, for the manager to fill.
Text& fact(Object& info, const char* name, const char* caption, MusicEditorLayout& layout) {
    Object& fact = info.createChild(std::string(name) + "Fact");
    DesignKit::label(fact, "caption", caption, theme::mutedInk, HorizontalAlign::Left);
    layout.facts.push_back(&fact);
    return DesignKit::label(fact, name, "", theme::ink, HorizontalAlign::Left, true);
}

void buildStrip(Object& info, MusicEditorManager& manager, MusicEditorLayout& layout) {
    Object& strip = info.createChild("noteStrip");
    auto& view = strip.addComponent<UINoteStrip>();
    view.currentColor = theme::accent;
    view.joinedColor = theme::accentSoft;
    view.plainColor = theme::background;
    for (int i = 0; i < stripCells; ++i) {
        Object& cell = strip.createChild("noteCell" + std::to_string(i));
        UINoteStrip::Cell parts;
        parts.background = &DesignKit::panel(cell, theme::background);
        // Only the middle cell's name gets the flag that the screen's title and the facts' values
        // get too. The cells reach the view in index order, so this is cells[3] there.
        parts.name = &DesignKit::label(cell, "name", "", theme::ink, HorizontalAlign::Center,
                                       i == stripCells / 2);
        parts.name->object().rect = RectTransform::fill();
        Object& mark = cell.createChild("breakMark");
        DesignKit::panel(mark, theme::calm);
        parts.breakMark = &mark;
        view.cells.push_back(parts);
    }
    manager.noteStrip = &view;
    layout.strip = &strip;
}

void buildNoteInfo(Object& root, MusicEditorManager& manager, MusicEditorLayout& layout) {
    Object& info = root.createChild("noteInfo");
    DesignKit::panel(info, theme::card);
    manager.noteInfo = &info;
    layout.noteInfo = &info;
    // The order of these three calls is the order of layout.facts: note, slice, skip.
    manager.noteNumber = &fact(info, "noteNumber", "Note", layout);
    manager.sliceLength = &fact(info, "sliceLength", "Slice", layout);
    manager.skipCount = &fact(info, "skipCount", "Skip", layout);
    buildStrip(info, manager, layout);

    // Created on the root beside the info panel, not inside it, so the message is no part of what
    // manager.noteInfo holds. It starts empty and inactive.
    Text& failed = DesignKit::label(root, "loadFailedText", "", theme::ink);
    failed.object().setActive(false);
    manager.loadFailedText = &failed;
    layout.loadFailed = &failed.object();
}

// The returned group has no buttons yet: they need its object as their parent, so buildControls()
// creates them afterwards and fills the list.
MusicEditorLayout::Group group(Object& controls, const char* name, const char* caption,
                               int columns) {
    Object& object = controls.createChild(name);
    DesignKit::label(object, "caption", caption, theme::mutedInk, HorizontalAlign::Left, true);
    return {&object, {}, columns};
}

void buildControls(Object& root, MusicEditorManager& m, MusicEditorLayout& layout) {
    Object& controls = root.createChild("controls");
    controls.rect = RectTransform::fill();
    using M = MusicEditorManager;
    layout.playback = group(controls, "playback", "Playback", 3);
    Object& p = *layout.playback.group;
    // A braced list is evaluated from left to right, so the buttons are created in the order
    // written. Seven of them in three columns need three rows.
    layout.playback.buttons = {
        &actionButton(p, m, "actionPlay", "Play", &M::actionPlay, true),
        &actionButton(p, m, "actionStop", "Stop", &M::actionStop),
        &actionButton(p, m, "actionFromBegin", "To start", &M::actionFromBegin),
        &actionButton(p, m, "actionPrev", "\u25c0 Back", &M::actionPrev),
        &actionButton(p, m, "actionNext", "Next \u25b6", &M::actionNext, true),
        &actionButton(p, m, "actionPlaySkip", "Hear skip", &M::actionPlaySkip),
        &actionButton(p, m, "actionNext7Notes", "Hear 7", &M::actionNext7Notes)};

    layout.slices = group(controls, "slices", "Slices", 2);
    Object& s = *layout.slices.group;
    layout.slices.buttons = {
        &actionButton(s, m, "actionPrevSlice", "\u25c0 Slice", &M::actionPrevSlice),
        &actionButton(s, m, "actionNextSlice", "Slice \u25b6", &M::actionNextSlice),
        &actionButton(s, m, "actionAddSlice", "Break", &M::actionAddSlice),
        &actionButton(s, m, "actionPlaySlice", "Play slice", &M::actionPlaySlice, true)};

    layout.skips = group(controls, "skips", "Skip", 1);
    Object& k = *layout.skips.group;
    layout.skips.buttons = {
        &actionButton(k, m, "actionIncreaseSkip", "+1", &M::actionIncreaseSkip),
        &actionButton(k, m, "actionDecreaseSkip", "\u22121", &M::actionDecreaseSkip)};
}

void buildExportDialog(Object& root, MusicEditorManager& manager, MusicEditorLayout& layout,
                       const ScreenContext& context) {
    Object& dialog = DesignKit::dialog(root, "exportDialog");
    Object& card = *dialog.find("card");
    DesignKit::label(card, "title", "Upload", theme::ink, HorizontalAlign::Left, true);
    // The piece's text is long: it scrolls, and a click selects all of it.
    Object& view = card.createChild("exportView");
    DesignKit::panel(view, theme::background);
    auto& scroll = view.addComponent<ScrollList>();
    Object& rows = view.createChild("rows");
    scroll.content = &rows;
    Text& text = DesignKit::label(rows, "exportText", "", theme::ink, HorizontalAlign::Left);
    // The text starts at the top of the scrolled rows, and without wrapping a long line of the
    // piece stays one line.
    text.verticalAlign = VerticalAlign::Top;
    text.wrap = false;
    text.object().addComponent<TextHeight>().text = &text;
    auto& field = text.object().addComponent<InputField>();
    field.textComponent = &text;
    field.clipboard = context.clipboard;
    manager.exportText = &field;
    // field is itself a reference, so the capture refers to the component and stays valid after
    // this function returns. Selecting comes first because the copy is meant to take the whole
    // text, whatever the user had selected before.
    DesignKit::button(card, "copyExport", "Copy", theme::card, theme::ink, [&field] {
        field.selectAll();
        field.copy();
    });
    DesignKit::button(card, "actionCloseExportDialog", "Close", theme::calm, theme::white,
                      [&manager] { manager.actionCloseExportDialog(); });
    manager.exportDialog = &dialog;
    layout.dialog = &dialog;
}

// Asked on leaving with changes not uploaded.
void buildLeaveQuestion(Object& root, MusicEditorManager& manager, MusicEditorLayout& layout) {
    // Neither answer hides the dialog here. Both only call the manager, which is given the dialog
    // through leaveDialog for that reason.
    Object& dialog = DesignKit::dialog(root, "leaveDialog");
    Object& card = *dialog.find("card");
    DesignKit::label(card, "question", "Leave without uploading?", theme::ink,
                     HorizontalAlign::Left, true);
    DesignKit::label(card, "keptNote", "Your changes stay here until the app closes.",
                     theme::mutedInk, HorizontalAlign::Left);
    // On the white card the plain answer needs a fill of its own.
    actionButton(card, manager, "actionLeaveEditor", "Leave",
                 &MusicEditorManager::actionLeaveEditor)
        .getComponent<Image>()
        ->color = theme::background;
    actionButton(card, manager, "actionStayInEditor", "Stay",
                 &MusicEditorManager::actionStayInEditor, true);
    manager.leaveDialog = &dialog;
    layout.leaveQuestion = &dialog;
}

void buildSound(Object& root, MusicEditorManager& manager, const ScreenContext& context) {
    Object& sound = root.createChild("piano");
    auto& piano = sound.addComponent<Piano>();
    // get() waits here for whatever is left of the decoding, so building this screen can take that
    // long. After a failed decoding the list is empty and the screen is built all the same.
    piano.notes = context.pianoSamples.get();
    manager.piano = &piano;
    manager.pianoPlayer = &sound.addComponent<PianoPlayer>();
}

} // namespace

void MusicEditorScreen::build(Object& root, const ScreenContext& context) {
    DesignKit::panel(root, theme::background);
    auto& manager = root.createChild("musicEditorManager").addComponent<MusicEditorManager>();
    manager.catalogueBaseUrl = context.deployment.catalogueUrl;

    MusicEditorLayout layout;
    buildTopBar(root, manager, layout);
    buildNoteInfo(root, manager, layout);
    buildControls(root, manager, layout);
    buildSound(root, manager, context);
    buildExportDialog(root, manager, layout, context);
    buildLeaveQuestion(root, manager, layout);
    // The local layout ends with build(), hence the capture by value; the objects its pointers
    // name belong to the root's tree. The engine is held by reference, and its text metrics are
    // asked for anew at each arrangement.
    root.addComponent<ScreenArrangement>().arrange =
        [layout, &engine = root.engine()](const ScreenMetrics& screen) {
            layout.apply(screen, engine.textMetrics());
        };
}

} // namespace ks
