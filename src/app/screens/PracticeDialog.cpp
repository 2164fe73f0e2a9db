/*
 * Builds the practice dialog and, separately, places it. build() creates the labels and buttons
 * once, wires them to PracticeOptions and hands it the buttons to mark. place() fits the card to
 * the room given: measure() settles the scales and the number of rows, cardSize() sums them up,
 * and the rows are then placed from the top down, each returning where the next starts. The two
 * halves meet only in the children's names, so a name changed in build() must change in the
 * placing too.
 */
#include "app/screens/PracticeDialog.h"

#include "app/screens/DesignKit.h"
#include "app/screens/ListenSetupDialog.h"
#include "app/screens/UnitLayout.h"
#include "lesson/PracticeOptions.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/OutsideTap.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ks {

namespace {

// Design sizes, in units at scale 1.
constexpr float pad = 24.0f;
constexpr float gap = 12.0f;
constexpr float captionWidth = 150.0f;
// Two of these and a gap make 412. Three speeds of (400 − 12) / 3 ≈ 129.3 with two gaps make 388 +
// 24 = 412 as well.
constexpr float keyNamesWidth = 200.0f;
// The two rows of choices end at the same edge.
constexpr float tempoWidth = (2.0f * keyNamesWidth - gap) / 3.0f;
constexpr float doneWidth = 160.0f;
constexpr float buttonFont = 28.0f;
constexpr float captionFont = 26.0f;
constexpr float titleFont = 32.0f;

void showChosen(Object& button, bool chosen) {
    button.getComponent<Image>()->color = chosen ? theme::accent : theme::background;
    button.find("caption")->getComponent<Text>()->color = chosen ? theme::white : theme::ink;
}

// Starts in the colours showChosen() gives a choice that is not chosen, so the card is right
// before anything is marked.
Object& choice(Object& card, const std::string& name, const std::string& caption,
               std::function<void()> action) {
    return DesignKit::button(card, name, caption, theme::background, theme::ink, std::move(action))
        .object();
}

Text& textOf(Object& card, const std::string& name) {
    return DesignKit::textOf(*card.find(name));
}

// 80 gives "setTempo80". build() and place() both go through here, so the names agree.
std::string tempoButtonName(int percent) {
    return "setTempo" + std::to_string(percent);
}

// The widest row of choices: three speeds or two label styles.
constexpr float choicesWidth = 2.0f * keyNamesWidth + gap;
constexpr float designRow = 84.0f;

// The card's scales and rows for a room: r for shapes, t for what carries
// text (no smaller than the least text size).
struct Metrics {
    float r;
    float t;
    // The row's height in units, already scaled and passed through touch(); it is not to be
    // multiplied by r or t again.
    float row;
    // The caption's own line above its choices, or 0 beside them.
    float captionRow;
    // The gap around and between the rows, in units and already scaled.
    float space;
    bool beside;
    // Rows of choices below the title's row: three, or two where the room
    // is too low, the listening choice then taking the title's place.
    float choiceRows;
};

constexpr float allChoiceRows = 3.0f;
constexpr float leastSpace = 4.0f;

// The title's row and the rows of choices, each of the latter with its caption line; the gaps are
// left out. There are choiceRows + 2 of those: three choices and the title make four rows, with
// five gaps above, between and below.
float rowsHeight(const Metrics& m) {
    return (m.choiceRows + 1.0f) * m.row + m.choiceRows * m.captionRow;
}

// The steps build on each other: t needs r, beside needs t, the caption line needs beside, and the
// gap needs the final number of rows.
Metrics measure(const Rect& room) {
    Metrics m{};
    m.choiceRows = allChoiceRows;
    // As far as the screen's other parts grow on a large screen.
    m.r = std::min({1.5f, room.width / (2.0f * pad + captionWidth + gap + choicesWidth),
                    room.height / (5.0f * pad + 3.0f * designRow)});
    m.t = theme::textScale(m.r, captionFont);
    // With t equal to r this is the width that r was derived from: at scale 1, 48 + 562 + 12 =
    // 622. Where textScale() gives a t well above r in a narrow room, the sum outgrows the room
    // and the captions move above their choices.
    m.beside = 2.0f * pad * m.r + (captionWidth + choicesWidth) * m.t + gap * m.r <= room.width;
    m.row = theme::touch(designRow * m.r);
    m.captionRow = m.beside ? 0.0f : 1.3f * captionFont * m.t;
    // A row goes only if even the least gaps do not fit. With rows of 60 and captions beside, 4 ×
    // 60 + 5 × 4 = 260, so a room 250 high keeps three rows. The 70 left over would make four gaps
    // of 17.5, which the clamp below cuts to pad * r, about 16.1 when r is 250 / 372.
    if (rowsHeight(m) + (m.choiceRows + 2.0f) * leastSpace > room.height) {
        m.choiceRows -= 1.0f;
    }
    // Rows no lower than a finger needs: the gaps give way first.
    m.space =
        std::clamp((room.height - rowsHeight(m)) / (m.choiceRows + 2.0f), leastSpace, pad * m.r);
    return m;
}

bool compact(const Metrics& m) {
    return m.choiceRows < allChoiceRows;
}

// The caption's share of the width is the same sum that placeChoices() indents the buttons by; the
// two must change together.
Vec2 cardSize(const Metrics& m, const Rect& room) {
    const float captions = m.beside ? captionWidth * m.t + gap * m.r : 0.0f;
    return {std::min(room.width, 2.0f * m.space + choicesWidth * m.t + captions),
            rowsHeight(m) + (m.choiceRows + 2.0f) * m.space};
}

void placeTitleRow(const UnitLayout& u, Object& card, const Metrics& m, float width) {
    const float font = theme::fontOf(titleFont * m.t);
    const float height = 1.3f * font;
    // What Done leaves free, less the gaps at both edges and between the two: a card 622 wide with
    // gaps of 24 and t = 1 leaves 622 − 72 − 160 = 390.
    const float left = width - 3.0f * m.space - doneWidth * m.t;
    u.placeTopLeft(*card.find("title"), {left, height},
                   {m.space, m.space + (m.row - height) / 2.0f});
    u.font(textOf(card, "title"), font);
    // Set at each placing and not just when compact, so the title and caption come back once the
    // room is high enough again.
    card.find("title")->setActive(!compact(m));
    card.find("listenCaption")->setActive(!compact(m));
    if (compact(m)) {
        u.placeButton(*card.find("setListening"), {0.0f, 0.0f}, {left, m.row}, {m.space, m.space},
                      buttonFont * m.t);
    }
    u.placeButton(*card.find("hidePracticeDialog"), {1.0f, 0.0f}, {doneWidth * m.t, m.row},
                  {-m.space, m.space}, buttonFont * m.t);
}

// A caption and its row of choices from the top given; returns where the
// next row starts.
float placeChoices(const UnitLayout& u, Object& card, const Metrics& m, const char* caption,
                   const std::vector<std::string>& names, float buttonWidth, float top) {
    const float captionHeight = 1.3f * captionFont * m.t;
    // Beside the choices the caption is centred on the row's height; above them it starts at the
    // top and the buttons move down by captionRow.
    u.placeTopLeft(*card.find(caption),
                   {(m.beside ? captionWidth : choicesWidth) * m.t, captionHeight},
                   {m.space, m.beside ? top + (m.row - captionHeight) / 2.0f : top});
    u.font(textOf(card, caption), captionFont * m.t);
    const float left = m.space + (m.beside ? captionWidth * m.t + gap * m.r : 0.0f);
    const float buttonsTop = top + m.captionRow;
    // The gaps scale with t here, as the buttons do, so a full row is choicesWidth * t wide, just
    // what cardSize() allows for.
    for (std::size_t i = 0; i < names.size(); ++i) {
        u.placeButton(*card.find(names[i]), {0.0f, 0.0f}, {buttonWidth * m.t, m.row},
                      {left + static_cast<float>(i) * (buttonWidth + gap) * m.t, buttonsTop},
                      buttonFont * m.t);
    }
    return buttonsTop + m.row + m.space;
}

} // namespace

// The buttons' actions hold options by reference, so it must outlive the dialog. Its
// listenUnavailable is read once, here, and has to be set beforehand.
Object& PracticeDialog::build(Object& parent, PracticeOptions& options) {
    Object& dialog = DesignKit::dialog(parent, "practiceDialog");
    Object& card = *dialog.find("card");
    // A tap beside the card closes it as Done does; not while the listening's
    // set-up holds the card's place.
    dialog.addComponent<OutsideTap>().action = [&options, &card] {
        if (card.activeSelf()) {
            options.hidePracticeDialog();
        }
    };
    DesignKit::label(card, "title", "Practice", theme::ink, HorizontalAlign::Left, true);
    DesignKit::button(card, "hidePracticeDialog", "Done", theme::calm, theme::white,
                      [&options] { options.hidePracticeDialog(); });
    DesignKit::label(card, "tempoCaption", "Speed", theme::mutedInk, HorizontalAlign::Left);
    for (std::size_t i = 0; i < PracticeOptions::tempos.size(); ++i) {
        const int percent = PracticeOptions::tempos[i];
        // tempoButtons[i] belongs to tempos[i]; the shared index is what ties a button to its
        // speed.
        options.tempoButtons[i] =
            &choice(card, tempoButtonName(percent), std::to_string(percent) + " %",
                    [&options, percent] { options.setTempo(percent); });
    }
    DesignKit::label(card, "keyNamesCaption", "Keys", theme::mutedInk, HorizontalAlign::Left);
    options.keyNamesButtons = {
        &choice(card, "setKeyNamesNumbers", "Numbers",
                [&options] { options.setKeyNames(UIPiano::KeyNames::Numbers); }),
        &choice(card, "setKeyNamesLetters", "Note names",
                [&options] { options.setKeyNames(UIPiano::KeyNames::Letters); })};
    // Greyed, saying why, where the app cannot listen.
    const bool canListen = options.listenUnavailable.empty();
    DesignKit::label(card, "listenCaption", "Piano", theme::mutedInk, HorizontalAlign::Left);
    Object& listen =
        choice(card, "setListening", canListen ? "Listen to my piano" : "No microphone found",
               [&options] { options.setListening(!options.listening); });
    if (!canListen) {
        listen.getComponent<Button>()->interactable = false;
        listen.find("caption")->getComponent<Text>()->color = theme::mutedInk;
    }
    options.listenButton = &listen;
    options.dialog = &dialog;
    options.showChosen = showChosen;
    return dialog;
}

Object& PracticeDialog::buildOpenButton(Object& parent, PracticeOptions& options) {
    return DesignKit::button(parent, "showPracticeDialog", "Practice", theme::card, theme::ink,
                             [&options] { options.showPracticeDialog(); })
        .object();
}

void PracticeDialog::place(const UnitLayout& u, Object& dialog, const Rect& shade) {
    u.placeTopLeft(dialog, {shade.width, shade.height}, {shade.x, shade.y});
    constexpr float margin = 8.0f;
    // In the dialog's own coordinates, as the dialog is already placed at the shade's corner;
    // adding shade.x and shade.y again would shift the card. A shade of 400 × 300 gives a room of
    // 384 × 284.
    const Rect room{margin, margin, shade.width - 2.0f * margin, shade.height - 2.0f * margin};
    if (Object* setup = dialog.find("listenSetupCard")) {
        ListenSetupDialog::place(u, *setup, room);
    }
    const Metrics m = measure(room);
    Object& card = *dialog.find("card");
    const Vec2 size = cardSize(m, room);
    u.placeTopLeft(card, size,
                   {room.x + (room.width - size.x) / 2.0f, room.y + (room.height - size.y) / 2.0f});
    u.corners(card, 1.5f * theme::cornerRadius * m.r);
    placeTitleRow(u, card, m, size.x);
    std::vector<std::string> tempos;
    for (const int percent : PracticeOptions::tempos) {
        tempos.push_back(tempoButtonName(percent));
    }
    // The first row of choices starts below the top gap, the title's row and one more gap.
    const float keyNamesTop =
        placeChoices(u, card, m, "tempoCaption", tempos, tempoWidth, 2.0f * m.space + m.row);
    const float listenTop =
        placeChoices(u, card, m, "keyNamesCaption", {"setKeyNamesNumbers", "setKeyNamesLetters"},
                     keyNamesWidth, keyNamesTop);
    // When compact, placeTitleRow() has already put the listening button in the title's place, and
    // placing it here would move it below the card's last row.
    if (!compact(m)) {
        placeChoices(u, card, m, "listenCaption", {"setListening"}, choicesWidth, listenTop);
    }
}

} // namespace ks
