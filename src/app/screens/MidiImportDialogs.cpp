/*
 * Builds the object trees of the two dialogs for taking in a MIDI file, ties their buttons to the
 * MidiImportCard and MidiFileChooser components, and lays both out. Building sets names, looks and
 * handlers; sizes and positions come from the place functions, which a ScreenArrangement on each
 * dialog calls with the screen's metrics. Those functions find the objects again by name, so a
 * name given while building must match the one looked up while placing. List rows come later from
 * the template functions, and each is placed once when made and again whenever its dialog is
 * arranged.
 */
#include "app/screens/MidiImportDialogs.h"

#include "app/screens/DesignKit.h"
#include "app/screens/MidiFileChooser.h"
#include "app/screens/MidiImportCard.h"
#include "app/screens/UnitLayout.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "sound/PianoPlayer.h"
#include "widgets/ScreenArrangement.h"

#include <algorithm>
#include <cmath>

namespace ks {

namespace {

// Design sizes, in units at scale 1: the cards grow with the screen up to a
// tablet's and shrink on a phone held sideways.
constexpr float widest = 640.0f;
// An upper bound, as the width above is: placeCardOf takes the smaller of this and what the screen
// leaves inside its margins.
constexpr float tallest = 720.0f;
constexpr float pad = 20.0f;

// The layouts must use this result and not 56 * k, since theme::touch has the last word on the
// height; everything stacked above the buttons is measured from it.
float buttonHeight(float k) {
    return theme::touch(56.0f * k);
}

float textFont(float k) {
    return theme::fontOf(20.0f * k);
}

float smallFont(float k) {
    return theme::fontOf(17.0f * k);
}

// The card in the middle of its shade, and its size.
Vec2 placeCardOf(const UnitLayout& u, float k, Object& dialog) {
    // The margin counts on both sides. At k = 1 a screen 400 units wide gives a card of 400 - 32 =
    // 368, and one 1000 wide gives the full 640.
    const float margin = 16.0f * k;
    const Vec2 size{std::min(u.width() - 2.0f * margin, widest * k),
                    std::min(u.height() - 2.0f * margin, tallest * k)};
    // The dialog object itself is the shade and fills the screen; its child "card" is centred on
    // it and carries the controls.
    u.place(dialog, RectTransform::fill());
    Object& card = *dialog.find("card");
    u.place(card, {0.5f, 0.5f}, size);
    u.corners(card, 1.5f * theme::cornerRadius * k);
    return size;
}

// A scrolling list of rows with a content object of its own.
ScrollList& scrollingList(Object& parent, const std::string& name, const std::string& rowsName) {
    // The outer object is the visible window with the background; the inner one holds the rows and
    // is what the ScrollList moves. Rows must therefore be added to scroll.content, not to the
    // list object.
    Object& list = parent.createChild(name);
    list.addComponent<Image>().color = theme::background;
    auto& scroll = list.addComponent<ScrollList>();
    scroll.content = &list.createChild(rowsName);
    return scroll;
}

// Text starts at the top of its box, so a message shorter than the box stays next to what is above
// it. The transposition label is set back to the middle after it is made, to line up with its
// buttons.
Text& wrappedLabel(Object& parent, const std::string& name, const Color& ink) {
    Text& text = DesignKit::label(parent, name, "", ink, HorizontalAlign::Left);
    text.verticalAlign = VerticalAlign::Top;
    return text;
}

} // namespace

// The component sits on an object of its own beside the dialog and reaches the dialog's parts
// through the pointers filled in here. They are plain pointers into the tree under root, so that
// tree must outlive their use.
MidiImportCard& MidiImportDialogs::buildCard(Object& root, ServerMusicManager& manager) {
    auto& import = root.createChild("midiImport").addComponent<MidiImportCard>();
    import.serverMusicManager = &manager;
    Object& dialog = DesignKit::dialog(root, "importCard");
    // DesignKit::dialog has to supply a child named "card"; the result is dereferenced unchecked
    // here and in the placing code.
    Object& card = *dialog.find("card");
    import.dialog = &dialog;
    import.title =
        &DesignKit::label(card, "importTitle", "", theme::ink, HorizontalAlign::Left, true);
    import.title->ellipsis = true;
    import.status = &wrappedLabel(card, "importStatus", theme::ink);

    // The controls that need a readable file share one parent, so they can be shown or hidden
    // together. It fills the card, which lets placeCard give its children positions measured from
    // the card's own corner.
    Object& choices = card.createChild("importChoices");
    choices.rect = RectTransform::fill();
    import.choices = &choices;
    ScrollList& tracks = scrollingList(choices, "importTracks", "importTrackRows");
    import.trackRows = tracks.content;
    import.trackRowTemplate = &trackRow;
    // The handlers run long after this function has returned, so they copy a pointer to the
    // component. The component must live as long as the buttons do.
    MidiImportCard* self = &import;
    // The label is the minus sign U+2212, not a hyphen. One press asks for a semitone down from
    // the transposition in use, so presses add up.
    DesignKit::button(choices, "transposeDown", "\u2212", theme::accentSoft, theme::ink,
                      [self] { self->transposeBy(-1); });
    import.transposition = &wrappedLabel(choices, "importTransposition", theme::ink);
    import.transposition->verticalAlign = VerticalAlign::Middle;
    DesignKit::button(choices, "transposeUp", "+", theme::accentSoft, theme::ink,
                      [self] { self->transposeBy(1); });
    // Hands the choice of transposition back to the automatic one, where the two buttons beside it
    // step by hand.
    DesignKit::button(choices, "transposeAuto", "Auto", theme::accentSoft, theme::ink,
                      [self] { self->transposeAutomatically(); });
    // Only the strip's empty box is made here; what it shows depends on the chosen piece. It is
    // there to look at, so its panel is kept from taking touches.
    Object& strip = choices.createChild("importStrip");
    DesignKit::panel(strip, theme::background).raycastTarget = false;
    import.strip = &strip;
    import.slices = &wrappedLabel(choices, "importSlices", theme::mutedInk);
    import.problem = &wrappedLabel(choices, "importProblem", theme::ink);

    import.preview = &DesignKit::button(card, "importPreview", "Play", theme::accentSoft,
                                        theme::ink, [self] { self->togglePreview();
});
    import.cancel = &DesignKit::button(card, "importCancel", "Cancel", theme::accentSoft,
                                       theme::ink, [self] { self->close();
    } // namespace ks
);
    import.add = &DesignKit::button(card, "importAdd", "Add", theme::calm, theme::white,
                                    [self] { self->confirm();
    });
    import.player = &dialog.addComponent<PianoPlayer>();
    // The callback is stored in a component of the very dialog it points to, so the pointer stays
    // valid for as long as the callback exists.
    Object* shade = &dialog;
    dialog.addComponent<ScreenArrangement>().arrange = [shade](const ScreenMetrics& screen) {
        placeCard(screen, *shade);
    };
    return import;
    }

    MidiFileChooser& MidiImportDialogs::buildChooser(Object& root) {
        auto& chooser = root.createChild("midiFileChooser").addComponent<MidiFileChooser>();
        Object& dialog = DesignKit::dialog(root, "fileChooser");
        Object& panel = *dialog.find("card");
        chooser.dialog = &dialog;
        // Copied into the handlers as in buildCard, with the same condition on its lifetime.
        MidiFileChooser* self = &chooser;
        DesignKit::button(panel, "chooserUp", "Up", theme::accentSoft, theme::ink,
                          [self] { self->up(); });
        chooser.folderText =
            &DesignKit::label(panel, "chooserFolder", "", theme::ink, HorizontalAlign::Left, true);
        chooser.folderText->ellipsis = true;
        // The chooser keeps both objects: the ScrollList for scrolling and its content as the
        // parent of the entry rows.
        ScrollList& list = scrollingList(panel, "chooserList", "chooserRows");
        chooser.list = &list;
        chooser.rows = list.content;
        chooser.emptyLabel = &wrappedLabel(panel, "chooserEmpty", theme::mutedInk);
        // Called for each entry row needed; the row arrives styled and placed but with a blank
        // caption and an empty handler.
        chooser.rowTemplate = &entryRow;
        DesignKit::button(panel, "chooserCancel", "Cancel", theme::accentSoft, theme::ink,
                          [self] { self->close(); });
        Object* shade = &dialog;
        dialog.addComponent<ScreenArrangement>().arrange = [shade](const ScreenMetrics& screen) {
            placeChooser(screen, *shade);
        };
        return chooser;
    }

    // A voice's row: a button with its name and what it holds on two lines.
    Object& MidiImportDialogs::trackRow(Object& parent) {
        // The button's own caption stays empty because the two labels below carry the text. The
        // handler is empty too: the template gives the row its look and place, not its action.
        Object& row =
            DesignKit::button(parent, "importTrack", "", theme::card, theme::ink, {}).object();
        DesignKit::label(row, "trackName", "", theme::ink, HorizontalAlign::Left, true).ellipsis =
            true;
        DesignKit::label(row, "trackFacts", "", theme::mutedInk, HorizontalAlign::Left).ellipsis =
            true;
        // placeCard goes over the rows that exist when it runs, so a row made afterwards would
        // have no size until the next arrangement if it were not placed here.
        placeTrackRow(row.engine().screen(), row);
        return row;
    }

    // A folder's or a file's row: a button with its name on the left.
    Object& MidiImportDialogs::entryRow(Object& parent) {
        Object& row =
            DesignKit::button(parent, "chooserEntry", " ", theme::card, theme::ink, {}).object();
        // Here the button's own caption is the row's text, so its style is changed from a button's
        // to a list entry's. Long file names are cut with an ellipsis.
        Text& caption = DesignKit::textOf(*row.find("caption"));
        caption.horizontalAlign = HorizontalAlign::Left;
        caption.bold = false;
        caption.ellipsis = true;
        placeEntryRow(row.engine().screen(), row);
        return row;
    }

    // Works in units from the card's top left corner. The title is measured from the top, the
    // buttons, message band and transposition row from the bottom upwards, and the track list gets
    // what is left, so each step needs the edge computed by the one before it.
    void MidiImportDialogs::placeCard(const ScreenMetrics& screen, Object& dialog) {
        const UnitLayout u(screen);
        const float k = theme::screenScale(u.width(), u.height());
        const Vec2 size = placeCardOf(u, k, dialog);
        const float p = pad * k;
        const float button = buttonHeight(k);
        const float t = theme::textScale(k, 22.0f);
        const float font = textFont(k);
        const float small = smallFont(k);
        const float inner = size.x - 2.0f * p;
        Object& card = *dialog.find("card");

        const float titleHeight = 1.5f * theme::fontOf(24.0f * k);
        Object& title = *card.find("importTitle");
        u.placeTopLeft(title, {inner, titleHeight}, {p, p});
        u.font(DesignKit::textOf(title), theme::fontOf(24.0f * k));
        // The upper edge of everything under the title. With p = 20 and a title font of 24 this is
        // 20 + 36 + 10 = 66; with a 720 high card and 56 high buttons, bottom is 720 - 20 - 56 =
        // 644.
        const float top = p + titleHeight + p / 2.0f;
        const float bottom = size.y - p - button;

        // Below: Play on the left, Cancel and Add on the right.
        const float wide = std::min(120.0f * t, (inner - 2.0f * p) / 3.0f);
        // Three buttons and two gaps must fit in the inner width. With p = 20 an inner width of
        // 328 allows (328 - 40) / 3 = 96 each, while 600 would allow 186 and the 120 * t limit
        // applies instead. The anchor is the card's bottom corner, so a negative y lifts the
        // button.
        u.placeButton(*card.find("importPreview"), {0.0f, 1.0f}, {wide, button}, {p, -p},
                      22.0f * t);
        u.placeButton(*card.find("importAdd"), {1.0f, 1.0f}, {wide, button}, {-p, -p}, 22.0f * t);
        // Shares Add's corner and is moved left by Add's width and one more gap: 20 + 120 + 20 =
        // 160 for buttons 120 wide.
        u.placeButton(*card.find("importCancel"), {1.0f, 1.0f}, {wide, button},
                      {-(2.0f * p + wide), -p}, 22.0f * t);

        // Covers the same space as the controls in importChoices, so the two are readable only in
        // turn.
        Object& status = *card.find("importStatus");
        u.placeTopLeft(status, {inner, bottom - p - top}, {p, top});
        u.font(DesignKit::textOf(status), font);

        // Above the buttons: the strip and its count, or what keeps the choice
        // from becoming a piece in their place: the importer's longest reason
        // runs to some 170 letters, about half a font size wide each.
        const float lines =
            std::clamp(std::ceil(170.0f * 0.52f * small / inner) + 1.0f, 3.0f, 6.0f);
        // For a font of 17 and an inner width of 600 the estimate is 1502.8 / 600, rounded up to
        // 3, plus one line for uneven word breaks: 4 lines, or 88.4 units. At 328 wide it reaches
        // the limit of 6.
        const float band = lines * 1.3f * small;
        const float bandTop = bottom - p / 2.0f - band;
        Object& problem = *card.find("importProblem");
        u.placeTopLeft(problem, {inner, band}, {p, bandTop});
        u.font(DesignKit::textOf(problem), small);
        const float stripHeight = 14.0f * k;
        u.placeTopLeft(*card.find("importStrip"), {inner, stripHeight}, {p, bandTop});
        Object& slices = *card.find("importSlices");
        // The count gets the band less the strip and a gap of 4 * k. The band has at least three
        // lines, which keeps room for it under the strip.
        u.placeTopLeft(slices, {inner, band - stripHeight - 4.0f * k},
                       {p, bandTop + stripHeight + 4.0f * k});
        u.font(DesignKit::textOf(slices), small);

        // The transposition: down, up, automatic, and what it gives beside them,
        // or on a narrow card on two lines above them.
        const float rowTop = bandTop - p / 2.0f - button;
        const float autoWidth = 96.0f * t;
        // Two square buttons, Auto, and the two gaps between them. With p = 20, button = 56 and
        // Auto 96 wide this is 248: an inner width of 600 leaves 332 for the text, so it goes
        // beside them; 328 leaves 60, so it goes above.
        const float buttonsWidth = 2.0f * button + autoWidth + 2.0f * p;
        const bool beside = inner - buttonsWidth - p >= 200.0f * k;
        // Above the buttons the text gets 2.6 line heights, a little more than its two lines need.
        const float textHeight = beside ? button : 2.6f * 1.3f * small;
        const float textTop = beside ? rowTop : rowTop - textHeight;
        u.placeButton(*card.find("transposeDown"), Rect{p, rowTop, button, button},
                      theme::fontOf(28.0f * k));
        u.placeButton(*card.find("transposeUp"), Rect{2.0f * p + button, rowTop, button, button},
                      theme::fontOf(28.0f * k));
        u.placeButton(*card.find("transposeAuto"),
                      Rect{3.0f * p + 2.0f * button, rowTop, autoWidth, button}, 22.0f * t);
        Object& transposition = *card.find("importTransposition");
        // Beside the buttons the text begins one gap after Auto's right edge, 20 + 248 + 20 = 288
        // in the example above, and ends at the card's right padding in both arrangements.
        const float textLeft = beside ? p + buttonsWidth + p : p;
        u.placeTopLeft(transposition, Rect{textLeft, textTop, size.x - p - textLeft, textHeight});
        u.font(DesignKit::textOf(transposition), small);
        const float listBottom = textTop - p / 2.0f;

        Object& tracks = *card.find("importTracks");
        u.placeTopLeft(tracks, {inner, listBottom - top}, {p, top});
        u.corners(tracks, theme::cornerRadius * k);
        // ScrollList takes pixels while the UnitLayout calls take units, so values written
        // straight into its fields are converted first.
        tracks.getComponent<ScrollList>()->spacing = u.pixels(6.0f * k);
        tracks.getComponent<ScrollList>()->wheelStep = u.pixels(48.0f * k);
        // Rows already in the list hold sizes for the previous screen and must be laid out again
        // with the card.
        for (const auto& row : card.find("importTrackRows")->children()) {
            placeTrackRow(screen, *row);
        }
    }

    void MidiImportDialogs::placeTrackRow(const ScreenMetrics& screen, Object& row) {
        const UnitLayout u(screen);
        const float k = theme::screenScale(u.width(), u.height());
        const float font = smallFont(k);
        const float inset = 12.0f * k;
        const float line = 1.3f * font;
        // Two lines and half an inset above and below. A font of 17 gives 44.2 + 12 = 56.2 before
        // theme::touch has its say.
        const float height = theme::touch(2.0f * line + 2.0f * inset / 2.0f);
        // The list stacks its rows: only their height and width are the row's own.
        u.place(row, {0.0f, 0.0f}, {0.0f, height});
        // Stretches the row to the list's width, since its own width is zero. This has to follow
        // u.place, which sets the row's rectangle.
        row.rect.anchorMax.x = 1.0f;
        u.corners(row, theme::cornerRadius * k / 2.0f);
        Object& name = *row.find("trackName");
        Object& facts = *row.find("trackFacts");
        for (Object* text : {&name, &facts}) {
            u.font(DesignKit::textOf(*text), font);
        }
        // Centres the pair of lines, also when the touch size makes the row higher than they need.
        const float top = (height - 2.0f * line) / 2.0f;
        u.placeTopLeft(name, {0.0f, line}, {inset, top});
        u.placeTopLeft(facts, {0.0f, line}, {inset, top + line});
        // Both labels stretch with the row. Anchored to both sides with the pivot at the left,
        // they start at the inset and are two insets narrower than the row: at k = 1 a row 300
        // wide has text from 12 to 288. The width is written directly, hence in pixels.
        for (Object* text : {&name, &facts}) {
            text->rect.anchorMax.x = 1.0f;
            text->rect.sizeDelta.x = -u.pixels(2.0f * inset);
            text->rect.pivot.x = 0.0f;
        }
    }

    void MidiImportDialogs::placeChooser(const ScreenMetrics& screen, Object& dialog) {
        const UnitLayout u(screen);
        const float k = theme::screenScale(u.width(), u.height());
        const Vec2 size = placeCardOf(u, k, dialog);
        const float p = pad * k;
        const float button = buttonHeight(k);
        const float t = theme::textScale(k, 22.0f);
        const float inner = size.x - 2.0f * p;
        Object& card = *dialog.find("card");

        const float upWidth = 96.0f * t;
        u.placeButton(*card.find("chooserUp"), Rect{p, p, upWidth, button}, 22.0f * t);
        Object& folder = *card.find("chooserFolder");
        // Takes the rest of the line after Up. With p = 20, Up 96 wide and a card of 640 it starts
        // at 136, is 484 wide and ends at 620, the right padding.
        u.placeTopLeft(folder, Rect{2.0f * p + upWidth, p, inner - p - upWidth, button});
        u.font(DesignKit::textOf(folder), smallFont(k));

        const float top = 1.5f * p + button;
        const float bottom = size.y - p - button;
        // The list fills the space between the top line and Cancel, with half a padding free on
        // either side of it.
        const Rect listBox{p, top, inner, bottom - p / 2.0f - top};
        Object& list = *card.find("chooserList");
        u.placeTopLeft(list, listBox);
        u.corners(list, theme::cornerRadius * k);
        list.getComponent<ScrollList>()->spacing = u.pixels(4.0f * k);
        list.getComponent<ScrollList>()->wheelStep = u.pixels(48.0f * k);
        Object& empty = *card.find("chooserEmpty");
        // Lies inside the list's box, one padding in from each edge, because it is shown in place
        // of rows. It is a child of the card, so the position is still the card's.
        u.placeTopLeft(empty, Rect{2.0f * p, top + p, inner - 2.0f * p, listBox.height - 2.0f * p});
        u.font(DesignKit::textOf(empty), textFont(k));
        u.placeButton(*card.find("chooserCancel"), {1.0f, 1.0f}, {120.0f * t, button}, {-p, -p},
                      22.0f * t);
        // As for the tracks, existing rows are refitted; new ones are placed by entryRow.
        for (const auto& row : card.find("chooserRows")->children()) {
            placeEntryRow(screen, *row);
        }
    }

    void MidiImportDialogs::placeEntryRow(const ScreenMetrics& screen, Object& row) {
        const UnitLayout u(screen);
        const float k = theme::screenScale(u.width(), u.height());
        const float inset = 12.0f * k;
        u.place(row, {0.0f, 0.0f}, {0.0f, theme::touch(52.0f * k)});
        row.rect.anchorMax.x = 1.0f;
        u.corners(row, theme::cornerRadius * k / 2.0f);
        Object& caption = *row.find("caption");
        // The order matters: assigning the whole rectangle afterwards would undo the narrowing by
        // two insets that keeps the name off the row's edges.
        caption.rect = RectTransform::fill();
        caption.rect.sizeDelta.x = -u.pixels(2.0f * inset);
        u.font(DesignKit::textOf(caption), textFont(k));
    }

    } // namespace ks
