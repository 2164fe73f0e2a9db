/*
 * Assembles the library screen and wires its parts together; what they do at run time lies in the
 * components. The music manager and the hint manager are created first, since the builders connect
 * buttons, cards and rows to them through pointers and callbacks. Each builder also records its
 * objects in one LibraryLayout, which is copied into two arranging functions at the end and so
 * must be complete by then. The order of building matters too: what is built later lies over what
 * was built before.
 */
#include "app/screens/ServerMusicScreen.h"

#include "app/screens/DesignKit.h"
#include "app/screens/LayoutWatch.h"
#include "app/screens/LessonHandOver.h"
#include "app/screens/LibraryLayout.h"
#include "app/screens/MidiFileChooser.h"
#include "app/screens/MidiImportCard.h"
#include "app/screens/MidiImportDialogs.h"
#include "app/screens/MusicRowFit.h"
#include "app/screens/MyMusicImport.h"
#include "app/screens/PianoSamples.h"
#include "app/screens/PreviewIndicator.h"
#include "app/screens/ScreenContext.h"
#include "data/ScreenNames.h"
#include "library/HintManager.h"
#include "library/LessonRequest.h"
#include "library/PieceFetch.h"
#include "library/PieceRemoval.h"
#include "library/ServerMusicManager.h"
#include "library/UIList.h"
#include "library/UIServerHeaderItem.h"
#include "library/UIServerMusicItem.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollList.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"
#include "widgets/ScreenArrangement.h"

#include <functional>

namespace ks {

namespace {

// A button with an empty caption whose own image carries the picture. The action may be empty, as
// it is for the buttons of a music row.
Button& pictureButton(Object& parent, const std::string& name, const std::string& picture,
                      std::function<void()> action) {
    Button& button =
        DesignKit::button(parent, name, "", theme::white, theme::ink, std::move(action));
    button.object().getComponent<Image>()->picture = picture;
    return button;
}

// Makes one blank row for the list. Texts are empty and buttons have no action here; the item
// component receives pointers to all of them, so the row can be filled without searching it by
// name.
Object& musicRow(Object& parent, ServerMusicManager& manager) {
    Object& row = parent.createChild("UIServerMusicItem");
    DesignKit::panel(row, theme::card);
    auto& item = row.addComponent<UIServerMusicItem>();
    Text& name = DesignKit::label(row, "nameText", "", theme::ink, HorizontalAlign::Left);
    name.ellipsis = true;
    item.nameText = &name;

    Button& open = pictureButton(row, "openButton", "pictures/preview-play.png", {});
    // The indicator's update() insists on its manager, row and image, so all three are set as soon
    // as it is added.
    auto& preview = row.addComponent<PreviewIndicator>();
    preview.manager = &manager;
    preview.row = &item;
    preview.image = open.object().getComponent<Image>();
    preview.playPicture = "pictures/preview-play.png";
    preview.stopPicture = "pictures/preview-stop.png";
    item.openButton = &open;
    item.secondButton = &pictureButton(row, "secondButton", "pictures/lesson.png", {});
    // This button, the remove button, the progress text and the progress bar start hidden: a new
    // row shows only its name and the two picture buttons.
    item.test = &DesignKit::button(row, "test", "Edit", theme::accentSoft, theme::ink, {});
    item.test->object().setActive(false);
    item.removeButton =
        &DesignKit::button(row, "removeButton", "\u2715", theme::background, theme::mutedInk, {});
    item.removeButton->object().setActive(false);
    item.progressText =
        &DesignKit::label(row, "progressText", "", theme::mutedInk, HorizontalAlign::Left);
    item.progressText->object().setActive(false);
    Object& bar = row.createChild("progressBar");
    DesignKit::panel(bar, theme::background);
    Object& fill = bar.createChild("progressFill");
    DesignKit::panel(fill, theme::success);
    fill.rect = RectTransform::fill();
    bar.setActive(false);
    item.progressBar = &bar;
    item.progressFill = &fill;
    // It is given the three parts beside the name that start hidden, and so can change the room
    // the name has.
    auto& fit = row.addComponent<MusicRowFit>();
    fit.test = &item.test->object();
    fit.remove = &item.removeButton->object();
    fit.progress = &item.progressText->object();
    // The list asks for rows whenever it needs them, so each is placed for the current screen as
    // it is made and does not wait for the next arrangement.
    LibraryLayout::placeRow(row.engine().screen(), row);
    return row;
}

// Built like a music row but with a single bold label; it too is placed at once.
Object& headerRow(Object& parent) {
    Object& row = parent.createChild("UIServerHeaderItem");
    auto& header = row.addComponent<UIServerHeaderItem>();
    header.nameText =
        &DesignKit::label(row, "nameText", "", theme::mutedInk, HorizontalAlign::Left, true);
    LibraryLayout::placeRow(row.engine().screen(), row);
    return row;
}

void buildTopBar(Object& root, HintManager& hints, LibraryLayout& layout) {
    Object& bar = root.createChild("topBar");
    DesignKit::panel(bar, theme::card);
    layout.topBar = &bar;
    // The title is the test-mode control: it looks like a title.
    layout.title =
        &DesignKit::button(bar, "onTestMode", "Keysprout", theme::card, theme::ink, [&hints] {
             hints.onTestMode();
         }).object();
    // The address is copied into the actions below, which run after this function has returned.
    Object* rootObject = &root;
    // The buttons, left to right.
    layout.barButtons.push_back(
        &pictureButton(bar, "showProgress", "pictures/progress.png", [rootObject] {
             rootObject->engine().loadScreen(screens::progress);
         }).object());
    layout.barButtons.push_back(
        &DesignKit::button(bar, "freePlay", "Free play", theme::calm, theme::white, [rootObject] {
             rootObject->engine().loadScreen(screens::freePlay);
         }).object());
    layout.barButtons.push_back(
        &pictureButton(bar, "showEmailDialog", "pictures/info.png", [&hints] {
             hints.showEmailDialog();
         }).object());
}

// Builds the scrolling list and the status strip, and gives the manager its view of both. The
// manager reaches the rows through UIList, which makes them with the two templates set here.
void buildList(Object& root, ServerMusicManager& manager, LibraryLayout& layout) {
    Object& list = root.createChild("content");
    // Invisible, so the screen's background shows between the rows.
    list.addComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.0f};
    auto& scroll = list.addComponent<ScrollList>();
    Object& rows = list.createChild("rows");
    scroll.content = &rows;
    // Created after the rows, so it lies over them; it is kept out of raycasts so that it does not
    // catch taps meant for a row.
    Object& indicator = list.createChild("scrollIndicator");
    DesignKit::panel(indicator, theme::mutedInk).raycastTarget = false;
    scroll.indicator = &indicator;
    auto& view = list.addComponent<UIList>();
    view.scrollList = &scroll;
    manager.content = &view;
    layout.list = &list;

    // The template is called long after this function returns, so it keeps the manager's address.
    ServerMusicManager* controller = &manager;
    view.serverMusicItemTemplate = [controller](Object& parent) -> Object& {
        return musicRow(parent, *controller);
    };
    view.serverHeaderItemTemplate = [](Object& parent) -> Object& { return headerRow(parent); };

    Object& footer = root.createChild("objectToHideOnDownload");
    DesignKit::panel(footer, theme::accentSoft);
    // The strip only informs; it is no target for taps.
    footer.getComponent<Image>()->raycastTarget = false;
    manager.downloadStateText =
        &DesignKit::label(footer, "downloadStateText", "Loading the catalogue\u2026", theme::ink);
    manager.objectToHideOnDownload = &footer;
    layout.footer = &footer;
}

void buildDialog(Object& root, HintManager& hints, LibraryLayout& layout) {
    Object& dialog = DesignKit::dialog(root, "dialog");
    Object& card = *dialog.find("card");
    Text& message = DesignKit::label(card, "text", "", theme::ink, HorizontalAlign::Left);
    message.verticalAlign = VerticalAlign::Top;
    // The field wraps the label: the hint manager holds the field, while the label inside it is
    // what the layout watch follows at the end of build().
    hints.text = &message.object().addComponent<InputField>();
    hints.text->textComponent = &message;
    DesignKit::button(card, "onOk", "OK", theme::calm, theme::white, [&hints] { hints.onOk(); });
    hints.dialog = &dialog;
    layout.dialog = &dialog;
}

// Over the whole screen while a piece is fetched: the rows under it take no tap.
void buildFetchingPanel(Object& root, ServerMusicManager& manager, HintManager& hints,
                        LibraryLayout& layout) {
    // The component sits on an object of its own and not on the panel, so hiding the panel leaves
    // that object active.
    auto& fetch = root.createChild("pieceFetch").addComponent<PieceFetch>();
    Object& panel = DesignKit::dialog(root, "fetching");
    Object& card = *panel.find("card");
    fetch.text = &DesignKit::label(card, "fetchingText", "", theme::ink);
    fetch.text->ellipsis = true;
    // Goes through the manager and not straight to the fetch, so the manager knows of the
    // cancelling.
    DesignKit::button(card, "cancelFetch", "Cancel", theme::accentSoft, theme::ink,
                      [&manager] { manager.cancelFetch(); });
    fetch.panel = &panel;
    fetch.hintManager = &hints;
    manager.pieceFetch = &fetch;
    layout.fetching = &panel;
}

// The card that asks before a piece is removed, and the bar that undoes it.
void buildRemoval(Object& root, ServerMusicManager& manager, HintManager& hints,
                  LibraryLayout& layout) {
    // As with the fetch, the component lives outside the card and the bar it controls, so hiding
    // either does not switch it off.
    auto& removal = root.createChild("pieceRemoval").addComponent<PieceRemoval>();
    removal.hintManager = &hints;
    // A function and not a pointer: the store is asked of the manager at each use, so the removal
    // holds no copy that could go stale.
    removal.store = [&manager] { return manager.store(); };
    removal.changed = [&manager] { manager.refreshMyMusics(); };
    manager.removal = &removal;

    Object& card = DesignKit::dialog(root, "confirmRemoval");
    Object& inner = *card.find("card");
    removal.confirmText = &DesignKit::label(inner, "confirmText", "", theme::ink);
    DesignKit::button(inner, "cancelRemove", "Cancel", theme::accentSoft, theme::ink,
                      [&removal] { removal.cancel(); });
    DesignKit::button(inner, "confirmRemove", "Remove", theme::accent, theme::white,
                      [&removal] { removal.confirm(); });
    removal.confirmCard = &card;
    layout.confirmRemoval = &card;

    // A bar apart from the card, because it is needed after the card has closed: confirming comes
    // first, undoing later.
    Object& bar = root.createChild("undoBar");
    DesignKit::panel(bar, theme::ink);
    removal.undoText = &DesignKit::label(bar, "undoText", "", theme::white, HorizontalAlign::Left);
    removal.undoText->ellipsis = true;
    DesignKit::button(bar, "undoRemove", "Undo", theme::calm, theme::white,
                      [&removal] { removal.undo(); });
    // Shown by a removal only, not on the screen's first frame.
    bar.setActive(false);
    removal.undoBar = &bar;
    layout.undoBar = &bar;
}

// Call only once the samples are ready; both callers check or wait for that. Until then this
// screen has given the manager no piano.
void addPiano(Object& sound, ServerMusicManager& manager, const PianoSamples& samples) {
    auto& piano = sound.addComponent<Piano>(samples.get());
    manager.piano = &piano;
}

// The home screen shows without waiting for the samples' decoding; its piano
// comes with them.
Routine addPianoWhenDecoded(Object& sound, ServerMusicManager& manager,
                            const PianoSamples& samples) {
    // The routine keeps references across the wait, not copies, so the sound object, the manager
    // and the samples must all outlive it. The samples do, being loaded for the whole run.
    co_await until([&samples] { return samples.isReady(); });
    addPiano(sound, manager, samples);
}

void buildSound(Object& root, ServerMusicManager& manager, const ScreenContext& context) {
    Object& sound = root.createChild("piano");
    // Samples already decoded, as on a later visit to the screen, give the piano at once and
    // without a routine.
    if (context.pianoSamples.isReady()) {
        addPiano(sound, manager, context.pianoSamples);
    } else {
        // The routine is started on the manager, the very component that receives the piano.
        manager.startRoutine(addPianoWhenDecoded(sound, manager, context.pianoSamples));
    }
    // The player does not depend on the decoding, so it is there from the start in both cases.
    manager.pianoPlayer = &root.createChild("pianoPlayer").addComponent<PianoPlayer>();
}

} // namespace

void ServerMusicScreen::build(Object& root, const ScreenContext& context) {
    DesignKit::panel(root, theme::background);
    Object& controller = root.createChild("serverMusicManager");
    auto& manager = controller.addComponent<ServerMusicManager>();
    manager.catalogueBaseUrl = context.deployment.catalogueUrl;
    manager.prepareStore();
    // The root is captured by reference, which holds because the manager lives on a child of it.
    manager.lessonOpener = [&root](const LessonRequest& request) {
        LessonHandOver::openLesson(root.engine(), request);
    };
    // The two managers point at each other, so both must exist before either link is set, and both
    // links are set before any builder uses them.
    auto& hints = root.createChild("hintManager").addComponent<HintManager>();
    hints.serverMusicManager = &manager;
    hints.contactAddress = context.deployment.contactAddress;
    hints.testModePressCount = context.deployment.testModePresses;
    manager.hintManager = &hints;

    // Filled step by step by the builders below; the top bar comes first because a button is added
    // to it further down.
    LibraryLayout layout;
    buildTopBar(root, hints, layout);
    buildList(root, manager, layout);
    buildSound(root, manager, context);
    buildFetchingPanel(root, manager, hints, layout);
    buildRemoval(root, manager, hints, layout);
    // Built after the fetching panel and the removal card, so a message lies over either of them.
    buildDialog(root, hints, layout);
    // The card over the chooser: a file dropped while it shows comes first.
    MidiFileChooser& chooser = MidiImportDialogs::buildChooser(root);
    MidiImportCard& card = MidiImportDialogs::buildCard(root, manager);
    // The chooser is built first to lie underneath, so it can be given its card only now.
    chooser.card = &card;
    // First after the title: the chooser it opens is built after the bar.
    layout.barButtons.insert(layout.barButtons.begin(),
                             &DesignKit::button(*layout.topBar, "addMidiFile", "Add a MIDI file",
                                                theme::accentSoft, theme::ink,
                                                [&chooser] { chooser.open(); })
                                  .object());
    // Started after the dialog's manager, which hides the dialog as it starts.
    auto& import = root.createChild("myMusicImport").addComponent<MyMusicImport>();
    import.serverMusicManager = &manager;
    import.hintManager = &hints;
    import.card = &card;
    // A copy of the finished layout, since the local one ends with this function; every pointer in
    // it must be set by now.
    root.addComponent<ScreenArrangement>().arrange = [layout](const ScreenMetrics& screen) {
        layout.apply(screen);
    };
    // Cards grow with their messages; the list gives room to the bars below it.
    auto& watch = root.createChild("layoutWatch").addComponent<LayoutWatch>();
    // These texts come from the list, fetching, removal and dialog builders, and the pointers are
    // followed right here, so this must stay after all four.
    watch.texts = {hints.text->textComponent, manager.downloadStateText, manager.pieceFetch->text,
                   manager.removal->confirmText};
    watch.shown = {layout.footer, layout.undoBar};
    // A second copy of the same layout: a changed text or bar leads to the same full arrangement
    // as a changed screen.
    watch.arrange = [layout](const ScreenMetrics& screen) { layout.apply(screen); };
}

} // namespace ks
