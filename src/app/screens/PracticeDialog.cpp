#include "app/screens/PracticeDialog.h"

#include "app/screens/DesignKit.h"
#include "app/screens/UnitLayout.h"
#include "lesson/PracticeOptions.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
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

Object& choice(Object& card, const std::string& name, const std::string& caption,
               std::function<void()> action) {
    return DesignKit::button(card, name, caption, theme::background, theme::ink, std::move(action))
        .object();
}

Text& textOf(Object& card, const char* name) {
    return *card.find(name)->getComponent<Text>();
}

} // namespace

Object& PracticeDialog::build(Object& parent, PracticeOptions& options) {
    Object& dialog = DesignKit::dialog(parent, "practiceDialog");
    Object& card = *dialog.find("card");
    DesignKit::label(card, "title", "Practice", theme::ink, HorizontalAlign::Left, true);
    DesignKit::button(card, "hidePracticeDialog", "Done", theme::calm, theme::white,
                      [&options] { options.hidePracticeDialog(); });
    DesignKit::label(card, "tempoCaption", "Speed", theme::mutedInk, HorizontalAlign::Left);
    for (std::size_t i = 0; i < PracticeOptions::tempos.size(); ++i) {
        const int percent = PracticeOptions::tempos[i];
        options.tempoButtons[i] =
            &choice(card, "setTempo" + std::to_string(percent), std::to_string(percent) + " %",
                    [&options, percent] { options.setTempo(percent); });
    }
    DesignKit::label(card, "keyNamesCaption", "Keys", theme::mutedInk, HorizontalAlign::Left);
    options.keyNamesButtons = {
        &choice(card, "setKeyNamesNumbers", "Numbers",
                [&options] { options.setKeyNames(UIPiano::KeyNames::Numbers); }),
        &choice(card, "setKeyNamesLetters", "Note names",
                [&options] { options.setKeyNames(UIPiano::KeyNames::Letters); })};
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
    Object& card = *dialog.find("card");
    constexpr float margin = 8.0f;
    const Rect room{margin, margin, shade.width - 2.0f * margin, shade.height - 2.0f * margin};
    const float touch = theme::minTouchHeight;
    const float choicesWidth = std::max(3.0f * tempoWidth + 2.0f * gap, 2.0f * keyNamesWidth + gap);
    // The scale that fits the design's width, and its height of three rows.
    // As far as the screen's other parts grow on a large screen.
    const float r = std::min({1.5f, room.width / (2.0f * pad + captionWidth + gap + choicesWidth),
                              room.height / (5.0f * pad + 3.0f * 84.0f)});
    const float t = std::max(r, theme::minFontSize / captionFont);
    const bool beside = 2.0f * pad * r + (captionWidth + choicesWidth) * t + gap * r <= room.width;
    const float row = std::max(touch, 84.0f * r);
    const float captionRow = beside ? 0.0f : 1.3f * captionFont * t;
    // Rows no lower than a finger needs: the gaps give way first.
    const float rowsHeight = 3.0f * row + 2.0f * captionRow;
    const float space = std::clamp((room.height - rowsHeight) / 4.0f, 4.0f, pad * r);
    const float width = std::min(room.width, 2.0f * space + choicesWidth * t +
                                                 (beside ? captionWidth * t + gap * r : 0.0f));
    const float height = rowsHeight + 4.0f * space;
    u.placeTopLeft(card, {width, height},
                   {room.x + (room.width - width) / 2.0f, room.y + (room.height - height) / 2.0f});
    u.corners(card, 1.5f * theme::cornerRadius * r);

    // The title and the card's button.
    const float titleHeight = 1.3f * std::max(theme::minFontSize, titleFont * t);
    u.placeTopLeft(*card.find("title"), {width - 3.0f * space - doneWidth * t, titleHeight},
                   {space, space + (row - titleHeight) / 2.0f});
    u.font(textOf(card, "title"), std::max(theme::minFontSize, titleFont * t));
    u.placeButton(*card.find("hidePracticeDialog"), {1.0f, 0.0f}, {doneWidth * t, row},
                  {-space, space}, buttonFont * t);

    // Each row of choices with its caption.
    const float choicesLeft = space + (beside ? captionWidth * t + gap * r : 0.0f);
    const auto placeRow = [&](const char* caption, const std::vector<std::string>& names,
                              float buttonWidth, float top) {
        const float captionTop = beside ? top + (row - 1.3f * captionFont * t) / 2.0f : top;
        u.placeTopLeft(*card.find(caption),
                       {beside ? captionWidth * t : choicesWidth * t, 1.3f * captionFont * t},
                       {space, captionTop});
        u.font(textOf(card, caption), captionFont * t);
        const float buttonsTop = top + captionRow;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const float x = choicesLeft + static_cast<float>(i) * (buttonWidth + gap) * t;
            u.placeButton(*card.find(names[i]), {0.0f, 0.0f}, {buttonWidth * t, row},
                          {x, buttonsTop}, buttonFont * t);
        }
        return buttonsTop + row + space;
    };
    const float tempoTop = 2.0f * space + row;
    const float keyNamesTop =
        placeRow("tempoCaption", {"setTempo50", "setTempo75", "setTempo100"}, tempoWidth, tempoTop);
    placeRow("keyNamesCaption", {"setKeyNamesNumbers", "setKeyNamesLetters"}, keyNamesWidth,
             keyNamesTop);
}

} // namespace ks
