#include "app/screens/GameLayout.h"

#include "app/screens/DesignKit.h"
#include "app/screens/PracticeDialog.h"
#include "app/screens/UnitLayout.h"
#include "keyboard/UIEdgeMarker.h"
#include "platform/Object.h"
#include "platform/TextMetrics.h"
#include "platform/ui/Arrange.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ks {

namespace {

// Where the fingertips lie on the hand picture, as fractions of its size
// (thumb first: the right hand as the learner sees it over the keys).
constexpr std::array<Vec2, 5> fingertips{
    {{0.155f, 0.546f}, {0.310f, 0.229f}, {0.510f, 0.146f}, {0.705f, 0.208f}, {0.850f, 0.358f}}};

// The upper part's design size in each arrangement, and how far it may grow
// on a large screen.
constexpr Vec2 landscapeDesign{1280.0f, 464.0f};
constexpr Vec2 portraitDesign{480.0f, 696.0f};
constexpr float largest = 1.5f;
// The design sizes of the texts that set how far their boxes may shrink.
constexpr float captionFont = 28.0f;

// The screen's parts at their design size (a landscape tablet), in units.
namespace design {
// The top bar: the back button at its start, the mode button and its caption
// at its end, the title between them.
constexpr float barHeight = 104.0f;
constexpr float barInset = 24.0f;
constexpr Vec2 back{200.0f, 68.0f};
constexpr float mode = 80.0f;
constexpr Vec2 modeCaption{120.0f, 40.0f};
constexpr float captionGap = 8.0f;
constexpr float titleFont = 32.0f;
constexpr float noticeFont = 20.0f;
constexpr float modeFont = 20.0f;
// The band: the speaker and the chips in a row, the count under them, the
// lesson's buttons at the foot.
constexpr float row = 112.0f;
constexpr float side = 40.0f;
constexpr float chipsWidth = 624.0f;
constexpr float chipStep = 104.0f;
constexpr float nextChip = 104.0f;
constexpr float chip = 88.0f;
constexpr float countHeight = 44.0f;
constexpr Vec2 countRow{180.0f, 220.0f};
constexpr float countGap = 16.0f;
constexpr float progressThickness = 8.0f;
constexpr float control = 260.0f;
constexpr float controlGap = 24.0f;
constexpr float practice = 170.0f;
constexpr Vec2 hand{170.0f, 204.0f};
// Over the keyboard: the MIDI badge, the edge markers beside it, the
// countdown card in the keys' place, at most this share of the keyboard.
constexpr Vec2 badge{64.0f, 28.0f};
constexpr Vec2 edgeMarker{100.0f, 40.0f};
constexpr Vec2 countdown{420.0f, 200.0f};
constexpr float countdownFont = 120.0f;
constexpr float keyboardShare = 0.8f;
} // namespace design

// The ready dialog's card over the keyboard: its parts one under the other,
// or on a low keyboard the texts beside the button.
namespace ready {
constexpr float margin = 16.0f;
constexpr float keyboardMargin = 12.0f;
constexpr Vec2 stacked{620.0f, 340.0f};
constexpr float top = 36.0f;
constexpr float textBox = 80.0f;
constexpr float hintInset = 40.0f;
constexpr float stackedButton = 300.0f;
constexpr float foot = 32.0f;
constexpr float stackedTitleFont = 44.0f;
constexpr float stackedHintFont = 26.0f;
constexpr Vec2 side{800.0f, 220.0f};
constexpr float pad = 32.0f;
constexpr float sideInset = 16.0f;
constexpr float sideButton = 260.0f;
constexpr float sideTitleBox = 56.0f;
constexpr float sideTitleFont = 40.0f;
constexpr float sideHintFont = 24.0f;
} // namespace ready

Object& child(Object& parent, const char* name) {
    return *parent.find(name);
}

// The countdown's scale in the keyboard's area of that height.
float countdownScale(const UnitLayout& u, float height) {
    return std::min({1.0f, height * design::keyboardShare / design::countdown.y,
                     u.width() * design::keyboardShare / design::countdown.x});
}

Rect centred(const Rect& box, Vec2 size) {
    return Arrange::row(Arrange::column(box, {size.y}, 0.0f, 0.5f)[0], {size.x}, 0.0f, 0.5f)[0];
}

// The keyboard's area at the screen's foot, in units.
Rect keyboardBox(const UnitLayout& u, float height) {
    return {0.0f, u.height() - height, u.width(), height};
}

} // namespace

int GameLayout::keyboardPercent(const ScreenMetrics& screen) {
    return screen.heightPixels > screen.widthPixels ? 34 : 42;
}

void GameLayout::apply(const ScreenMetrics& screen) const {
    const UnitLayout u(screen);
    const int percent = keyboardPercent(screen);
    const float keyboardHeight = static_cast<float>(screen.heightPixels) *
                                 static_cast<float>(percent) / 100.0f / u.pixels(1.0f);
    const float upper = u.height() - keyboardHeight;
    const Rect doneRoom = u.portrait() ? arrangePortrait(u, upper) : arrangeLandscape(u, upper);
    sizeKeyboardArea(*keyboardArea, screen);
    placeEdgeMarkers(u);
    placeCountdown(u, keyboardHeight);
    placeLoadingNotice(u, keyboardHeight);
    placeReadyDialog(u, keyboardHeight, percent);
    // The done card keeps two lines under its message free for what the
    // session came to.
    placeMessageCard(u, *doneDialog, doneRoom, 2);
    placeMessageCard(u, *pieceProblem, doneRoom, 2);
    // The practice card covers all above the keys, which stay in reach.
    PracticeDialog::place(u, *practiceDialog, {0.0f, 0.0f, u.width(), upper});
}

// It grows with the screen as the band's parts do, up to half as large again.
Vec2 GameLayout::midiBadgeSize(const UnitLayout& u) {
    const float k = std::clamp(u.width() / (u.portrait() ? 480.0f : 1280.0f), 1.0f, 1.5f);
    return {design::badge.x * k, design::badge.y * k};
}

float GameLayout::midiBadgeStrip(const UnitLayout& u) {
    return midiBadgeSize(u).y * 9.0f / 7.0f;
}

// Its place is given from the keyboard's top left (landscape: beside the
// speaker, before the chips) or top right (portrait: the
// strip the hand's column leaves above the keys).
void GameLayout::placeMidiIndicator(const UnitLayout& u, Vec2 anchor, Vec2 position) const {
    const Vec2 size = midiBadgeSize(u);
    u.place(*midiIndicator, anchor, size, position);
    u.corners(*midiIndicator, size.y / 2.0f);
    u.font(DesignKit::textOf(*midiIndicator->find("text")),
           theme::minFontSize * size.y / design::badge.y);
    if (micIndicator) {
        const float inward = anchor.x == 0.0f ? 1.0f : -1.0f;
        u.place(*micIndicator, anchor, size,
                {position.x + inward * (size.x + size.y / 3.0f), position.y});
        u.corners(*micIndicator, size.y / 2.0f);
        u.font(DesignKit::textOf(*micIndicator->find("text")),
               theme::minFontSize * size.y / design::badge.y);
    }
}

void GameLayout::placeEdgeMarkers(const UnitLayout& u) const {
    const float k = midiBadgeSize(u).y / design::badge.y;
    const Vec2 size{design::edgeMarker.x * k, design::edgeMarker.y * k};
    for (UIEdgeMarker* marker : edgeMarkers) {
        const bool low = marker->side == UIEdgeMarker::Side::Low;
        u.place(marker->object(), {low ? 0.0f : 1.0f, 0.0f}, size,
                {(low ? 6.0f : -6.0f) * k, 10.0f * k});
        u.corners(marker->object(), 8.0f * k);
        u.font(*marker->label, theme::minFontSize * 1.4f * k);
    }
}

void GameLayout::placeBarButtons(const UnitLayout& u, Scale s, float rowHeight) const {
    const Rect bar =
        Arrange::inset({0.0f, 0.0f, u.width(), rowHeight}, design::barInset * s.k, 0.0f);
    const float backHeight = theme::touch(design::back.y * s.k);
    u.placeButton(*toMenu,
                  Arrange::column(Arrange::row(bar, {design::back.x * s.text}, 0.0f)[0],
                                  {backHeight}, 0.0f, 0.5f)[0],
                  captionFont * s.text);
    // The mode's caption and button end the bar, each in the bar's middle.
    const float mode = theme::touch(design::mode * s.k);
    const Vec2 caption{design::modeCaption.x * s.text, design::modeCaption.y * s.text};
    const std::vector<Rect> end =
        Arrange::row(bar, {caption.x, mode}, design::captionGap * s.k, 1.0f);
    u.placeTopLeft(*modeCaption, Arrange::column(end[0], {caption.y}, 0.0f, 0.5f)[0]);
    u.placeTopLeft(*modeButton, Arrange::column(end[1], {mode}, 0.0f, 0.5f)[0]);
    u.font(DesignKit::textOf(*modeCaption), theme::fontOf(design::modeFont * s.text));
}

Rect GameLayout::arrangeLandscape(const UnitLayout& u, float upper) const {
    const float k = std::min({largest, upper / landscapeDesign.y, u.width() / landscapeDesign.x});
    const Scale s{k, theme::textScale(k, captionFont)};
    const float barHeight = std::max(design::barHeight * k, theme::minTouchHeight + 16.0f);
    u.place(*topBar, {0.0f, 0.0f}, {u.width(), barHeight});
    placeBarButtons(u, s, barHeight);
    // The title keeps as far from both ends as the wider end's buttons reach.
    const float sideLeft = design::barInset * k + design::back.x * s.text;
    const float sideRight = (design::barInset + design::captionGap) * k +
                            theme::touch(design::mode * k) + design::modeCaption.x * s.text;
    const float side = std::max(sideLeft, sideRight) + 16.0f * k;
    // The notice's line under the title is kept free whether it shows or not;
    // the title stays in the bar's middle.
    const float noticeFont = theme::fontOf(design::noticeFont * k);
    const float noticeHeight = linesHeight(u, noticeFont, false);
    const Rect titleBox =
        Arrange::inset({0.0f, 0.0f, u.width(), barHeight}, side, 4.0f + noticeHeight);
    u.place(*title, {0.5f, 0.5f}, {titleBox.width, titleBox.height});
    u.font(DesignKit::textOf(*title), theme::fontOf(design::titleFont * k));
    u.placeTopLeft(*progressNotice,
                   {titleBox.x, titleBox.y + titleBox.height, titleBox.width, noticeHeight});
    u.font(DesignKit::textOf(*progressNotice), noticeFont);

    placeBand(u, barHeight, upper);
    const float bandHeight = upper - barHeight;
    const float rowHeight = design::row * k;
    const float countHeight = design::countHeight * s.text;
    const float buttonHeight = theme::touch(theme::buttonHeight * k);
    // The spare height is shared out as the tablet design spaces its rows.
    const float spare =
        std::max(0.0f, bandHeight - rowHeight - countHeight - buttonHeight) / 120.0f;
    const float rowTop = 44.0f * spare;
    const float countTop = rowTop + rowHeight + 13.0f * spare;
    const float controlsTop = countTop + countHeight + 47.0f * spare;

    u.place(*nextNotesRow, {0.5f, 0.0f}, {design::chipsWidth * k, rowHeight}, {0.0f, rowTop});
    placeChips(u, k);
    u.place(*showPlaying, {0.0f, 0.0f}, {rowHeight, rowHeight}, {design::side * k, rowTop});
    // The part's count and the piece's bar side by side in the middle.
    const std::vector<Rect> countRow =
        Arrange::row({0.0f, countTop, u.width(), countHeight},
                     {design::countRow.x * s.text, design::countRow.y * s.text},
                     design::countGap * s.text, 0.5f);
    u.placeTopLeft(*noteCount, countRow[0]);
    u.font(DesignKit::textOf(*noteCount), theme::fontOf(captionFont * k));
    placePieceProgress(u, countRow[1], k);
    // Beside the speaker, before the chips begin.
    placeMidiIndicator(u, {0.0f, 0.0f},
                       {48.0f * k + rowHeight,
                        barHeight + rowTop + (rowHeight - midiBadgeSize(u).y) / 2.0f - upper});
    const float handMiddle = (rowTop + rowHeight / 2.0f + countTop + countHeight / 2.0f) / 2.0f;
    // As large as the room above the controls lets it be.
    const float halfHand = design::hand.y / 2.0f;
    const float hand = std::min(k, std::min(handMiddle, controlsTop - handMiddle) / halfHand);
    placeHand(u, hand, design::side * k, handMiddle - halfHand * hand);
    // The practice button ends the row of controls, all in the middle.
    const float controlWidth = design::control * s.text;
    const float controlGap = design::controlGap * s.text;
    const float controlsWidth =
        Arrange::span(std::vector(buttons.size(), controlWidth), controlGap);
    const std::vector<Rect> row =
        Arrange::row({0.0f, controlsTop, u.width(), buttonHeight},
                     {controlsWidth, design::practice * s.text}, controlGap, 0.5f);
    u.placeTopLeft(*controls, row[0]);
    placeControls(u, s, controlWidth, controlGap, false);
    u.placeButton(*practiceButton, row[1], captionFont * s.text);
    // Over the band's pictures and labels, and on a low screen up into the
    // bar between its buttons, where the title gives way to the card.
    const float gap = 8.0f * k;
    return {side, gap, u.width() - 2.0f * side, barHeight + controlsTop - 2.0f * gap};
}

Rect GameLayout::arrangePortrait(const UnitLayout& u, float upper) const {
    const float k = std::min({largest, upper / portraitDesign.y, u.width() / portraitDesign.x});
    const Scale s{k, theme::textScale(k, captionFont)};
    const float margin = 16.0f * k;
    const float rowHeight = std::max(design::barHeight * k, theme::minTouchHeight + 16.0f);
    const float titleFont = theme::fontOf(design::titleFont * s.text);
    const float titleHeight = linesHeight(u, titleFont, true, 2);
    const float barHeight = rowHeight + titleHeight + 8.0f * k;
    u.place(*topBar, {0.0f, 0.0f}, {u.width(), barHeight});
    placeBarButtons(u, s, rowHeight);
    u.place(*title, {0.5f, 0.0f}, {u.width() - 3.0f * margin, titleHeight}, {0.0f, rowHeight});
    u.font(DesignKit::textOf(*title), titleFont);

    placeBand(u, barHeight, upper);
    const float countHeight = design::countHeight * s.text;
    const float buttonHeight = theme::touch(theme::buttonHeight * k);
    const float gap = margin;
    const float controlsHeight = Arrange::span(std::vector(buttons.size(), buttonHeight), gap);
    // The speaker and the chips take what the stacked buttons leave of the height.
    // Under the speaker: the count with the piece's bar under it, then the buttons.
    const float countGap = 8.0f * k;
    const float progressRoom = 12.0f * k;
    const float controlsGap = 16.0f * k;
    const float countColumn = countGap + countHeight + progressRoom + controlsGap;
    const float left = upper - barHeight - 2.0f * margin - countColumn - controlsHeight;
    const float speaker = std::min(design::row * k, left);
    u.place(*showPlaying, {0.0f, 0.0f}, {speaker, speaker}, {margin, margin});
    // The chips share what is left of the width beside the speaker.
    const float c = std::min(
        {k, speaker / design::row, (u.width() - 3.0f * margin - speaker) / design::chipsWidth});
    u.place(*nextNotesRow, {1.0f, 0.0f}, {design::chipsWidth * c, design::row * c},
            {-margin, margin + (speaker - design::row * c) / 2.0f});
    placeChips(u, c);
    const float rowBottom = margin + speaker;
    // The count under the speaker, the notice beside it.
    const float countWidth = std::max(speaker, 160.0f * s.text);
    const std::vector<Rect> countRows = Arrange::column(
        {margin, rowBottom + countGap, countWidth, 0.0f}, {countHeight, progressRoom}, 0.0f);
    u.placeTopLeft(*noteCount, countRows[0]);
    u.font(DesignKit::textOf(*noteCount), theme::fontOf(captionFont * k));
    placePieceProgress(u, countRows[1], k);
    u.placeTopLeft(*progressNotice, {u.width() - 3.0f * margin - countWidth, countHeight},
                   {2.0f * margin + countWidth, barHeight + countRows[0].y});
    u.font(DesignKit::textOf(*progressNotice), theme::fontOf(design::noticeFont * k));

    const float controlsTop = rowBottom + countColumn;
    const float handWidth = design::hand.x * k;
    // The practice button heads the hand's column; the hand takes what is left.
    u.placeButton(*practiceButton, {1.0f, 0.0f}, {handWidth, buttonHeight}, {-margin, controlsTop},
                  captionFont * s.text);
    const float strip = midiBadgeStrip(u);
    const float handRoom = controlsHeight - buttonHeight - gap - strip;
    placeMidiIndicator(u, {1.0f, 0.0f}, {-(strip - midiBadgeSize(u).y), -strip});
    const float hand = std::min(k, handRoom / design::hand.y);
    placeHand(u, hand, margin,
              controlsTop + buttonHeight + gap + (handRoom - design::hand.y * hand) / 2.0f);
    // The buttons in the middle of what the hand's column leaves.
    const Rect room{margin, controlsTop, u.width() - 3.0f * margin - handWidth, controlsHeight};
    const float width = std::min(400.0f * s.text, room.width);
    u.placeTopLeft(*controls, Arrange::row(room, {width}, 0.0f, 0.5f)[0]);
    placeControls(u, s, width, gap, true);
    // The title gives way to the card: it sits under the bar's buttons.
    return {margin, rowHeight + gap / 2.0f, u.width() - 2.0f * margin,
            barHeight + controlsTop - rowHeight - gap};
}

void GameLayout::placeBand(const UnitLayout& u, float top, float upper) const {
    RectTransform rect;
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 0.0f};
    rect.pivot = {0.5f, 0.0f};
    rect.anchoredPosition = {0.0f, top};
    rect.sizeDelta = {0.0f, upper - top};
    u.place(*band, rect);
}

void GameLayout::placePieceProgress(const UnitLayout& u, const Rect& room, float k) const {
    const float thickness = std::min(room.height, design::progressThickness * k);
    const Rect bar = Arrange::inset(room, 0.0f, (room.height - thickness) / 2.0f);
    u.placeTopLeft(*pieceProgress, bar);
    u.corners(*pieceProgress, thickness / 2.0f);
    u.corners(*pieceProgress->find("pieceProgressFill"), thickness / 2.0f);
}

void GameLayout::placeChips(const UnitLayout& u, float c) const {
    // The next note's chip is the largest; each chip in the middle of its step.
    const std::vector<Rect> steps = Arrange::row(
        {0.0f, 0.0f, 0.0f, design::row * c}, std::vector(chips.size(), design::chipStep * c), 0.0f);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const bool next = i == 0;
        const float size = (next ? design::nextChip : design::chip) * c;
        u.placeTopLeft(*chips[i], centred(steps[i], {size, size}));
        u.corners(*chips[i], size / 2.0f);
        u.font(DesignKit::textOf(child(*chips[i], ("nextNotes" + std::to_string(i)).c_str())),
               theme::fontOf((next ? 44.0f : 34.0f) * c));
    }
}

void GameLayout::placeHand(const UnitLayout& u, float scale, float right, float top) const {
    u.place(*hand, {1.0f, 0.0f}, {design::hand.x * scale, design::hand.y * scale}, {-right, top});
    // Only one marker shows at a time, so they may be larger than the gaps
    // between the fingertips.
    const float marker = std::max(28.0f, 44.0f * scale);
    for (std::size_t i = 0; i < fingers.size(); ++i) {
        RectTransform rect = RectTransform::at(fingertips[i], {marker, marker});
        rect.pivot = {0.5f, 0.5f};
        u.place(*fingers[i], rect);
        u.corners(*fingers[i], marker / 2.0f);
        u.font(DesignKit::textOf(child(*fingers[i], "number")), theme::fontOf(24.0f * scale));
    }
}

void GameLayout::placeControls(const UnitLayout& u, Scale s, float width, float gap,
                               bool stacked) const {
    const float height = theme::touch(theme::buttonHeight * s.k);
    const std::vector<Rect> places =
        stacked
            ? Arrange::column({0.0f, 0.0f, width, 0.0f}, std::vector(buttons.size(), height), gap)
            : Arrange::row({0.0f, 0.0f, 0.0f, height}, std::vector(buttons.size(), width), gap);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        u.placeButton(*buttons[i], places[i], captionFont * s.text);
    }
}

void GameLayout::sizeKeyboardArea(Object& area, const ScreenMetrics& screen) {
    const float height = static_cast<float>(screen.heightPixels) *
                         static_cast<float>(keyboardPercent(screen)) / 100.0f;
    area.rect = RectTransform::at({0.0f, 1.0f}, {static_cast<float>(screen.widthPixels), height});
}

// In the middle of the keyboard's area, which it stands in for while the keys hide.
void GameLayout::placeCountdown(const UnitLayout& u, float height) const {
    const float k = countdownScale(u, height);
    u.placeTopLeft(*countdown, centred(keyboardBox(u, height),
                                       {design::countdown.x * k, design::countdown.y * k}));
    u.corners(*countdown, 2.0f * theme::cornerRadius * k);
    u.font(DesignKit::textOf(child(*countdown, "text")), theme::fontOf(design::countdownFont * k));
}

// Where the countdown shows, one line of caption text.
void GameLayout::placeLoadingNotice(const UnitLayout& u, float height) const {
    const float k = countdownScale(u, height);
    const float font = theme::fontOf(captionFont * k);
    // Its line with half a line above and below.
    u.placeTopLeft(*loadingNotice,
                   centred(keyboardBox(u, height), {std::max(design::countdown.x * k, 12.0f * font),
                                                    2.0f * linesHeight(u, font, true)}));
    u.corners(*loadingNotice, theme::cornerRadius * k);
    u.font(DesignKit::textOf(child(*loadingNotice, "text")), font);
}

void GameLayout::placeReadyDialog(const UnitLayout& u, float keyboardHeight, int percent) const {
    // The shade covers the keyboard only: the keys wait for the button, and
    // the buttons above stay in reach.
    RectTransform shade;
    shade.anchorMin = {0.0f, 1.0f - static_cast<float>(percent) / 100.0f};
    shade.anchorMax = {1.0f, 1.0f};
    shade.sizeDelta = {};
    u.place(*readyDialog, shade);
    Object& card = child(*readyDialog, "card");
    Object& title = child(card, "title");
    Object& hint = child(card, "hint");
    Object& button = child(card, "actionReadyToPlay");
    const float room = u.width() - 2.0f * ready::margin;
    const float height = keyboardHeight - 2.0f * ready::keyboardMargin;
    if (u.portrait() || height >= ready::stacked.y) {
        // Title, hint and button one under the other.
        const float r = std::min({1.0f, room / ready::stacked.x, height / ready::stacked.y});
        const float t = theme::textScale(r, ready::stackedHintFont);
        u.place(card, {0.5f, 0.5f}, {ready::stacked.x * r, ready::stacked.y * r});
        u.placeTopLeft(title, {ready::stacked.x * r, ready::textBox * t}, {0.0f, ready::top * r});
        u.placeTopLeft(hint, {(ready::stacked.x - 2.0f * ready::hintInset) * r, ready::textBox * t},
                       {ready::hintInset * r, (ready::top + ready::textBox) * r});
        u.placeButton(button, {0.5f, 1.0f},
                      {ready::stackedButton * t, theme::touch(theme::buttonHeight * r)},
                      {0.0f, -ready::foot * r}, captionFont * t);
        u.font(DesignKit::textOf(title), theme::fontOf(ready::stackedTitleFont * t));
        u.font(DesignKit::textOf(hint), theme::fontOf(ready::stackedHintFont * t));
        u.corners(card, 1.5f * theme::cornerRadius * r);
        return;
    }
    // A low keyboard: the texts beside the button.
    const float r = std::min({1.0f, room / ready::side.x, height / ready::side.y});
    const float t = theme::textScale(r, ready::sideHintFont);
    const Vec2 size{ready::side.x * r, ready::side.y * r};
    const float pad = ready::pad * r;
    const float buttonWidth = ready::sideButton * t;
    const float textWidth = size.x - 3.0f * pad - buttonWidth;
    const float titleHeight = ready::sideTitleBox * t;
    u.place(card, {0.5f, 0.5f}, size);
    const std::vector<Rect> row =
        Arrange::row(Arrange::inset({0.0f, 0.0f, size.x, size.y}, pad, ready::sideInset * r),
                     {textWidth, buttonWidth}, pad);
    const std::vector<Rect> texts =
        Arrange::column(row[0], {titleHeight, row[0].height - titleHeight}, 0.0f);
    u.placeTopLeft(title, texts[0]);
    u.placeTopLeft(hint, texts[1]);
    u.placeButton(button,
                  Arrange::column(row[1], {theme::touch(theme::buttonHeight * r)}, 0.0f, 0.5f)[0],
                  captionFont * t);
    u.font(DesignKit::textOf(title), theme::fontOf(ready::sideTitleFont * t));
    u.font(DesignKit::textOf(hint), theme::fontOf(ready::sideHintFont * t));
    u.corners(card, 1.5f * theme::cornerRadius * r);
}

float GameLayout::linesHeight(const UnitLayout& u, float font, bool bold, int lines) const {
    // As the renderer draws that many lines, one under the other.
    std::string text = "Ag";
    for (int i = 1; i < lines; ++i) {
        text += "\nAg";
    }
    return metrics->wrappedSize(text, u.pixels(font), bold, u.pixels(u.width())).y / u.pixels(1.0f);
}

// The texts beside the buttons (stacked, or in a row), or, where the room is
// too narrow for that, above them; the first that the room's height holds.
// The gaps give way first on a low screen.
void GameLayout::placeMessageCard(const UnitLayout& u, Object& card, const Rect& room,
                                  int messageLines) const {
    Object& title = child(card, "title");
    Object& message = child(card, "message");
    std::vector<Object*> choices{&child(card, "toMenu")};
    if (Object* again = card.find("practiceAgain")) {
        choices.push_back(again);
    }
    const std::size_t count = choices.size();
    const float r = std::min({1.0f, room.width / 760.0f, room.height / 240.0f});
    const float t = theme::textScale(r, captionFont);
    const Vec2 button{260.0f * t, theme::touch(theme::buttonHeight * r)};
    const float titleFont = theme::fontOf(40.0f * r);
    const float messageFont = theme::fontOf(26.0f * r);
    const float titleHeight = linesHeight(u, titleFont, true);
    // The message's lines are spaced more loosely than the font's own line
    // skip: the wrapped lines of a paragraph may draw a pixel taller.
    const float messageHeight = 1.3f * messageFont * static_cast<float>(messageLines);
    // The done card's session summary under the message, on up to three lines.
    Object* summary = card.find("summary");
    const float summaryFont = theme::fontOf(18.0f * r);
    const float summaryHeight = summary ? 3.0f * 1.3f * summaryFont : 0.0f;
    const float textsHeight = titleHeight + messageHeight + summaryHeight;
    const float widest = 440.0f * t;
    const float narrowest = 240.0f * t;

    struct Plan {
        Vec2 size;
        Rect texts;
        std::vector<Rect> buttons;
    };
    const auto beside = [&](bool stacked, float pad) -> std::optional<Plan> {
        const std::vector<float> lengths(count, stacked ? button.y : button.x);
        const Vec2 buttons = stacked ? Vec2{button.x, Arrange::span(lengths, pad)}
                                     : Vec2{Arrange::span(lengths, pad), button.y};
        const float textWidth = std::min(room.width - buttons.x - 3.0f * pad, widest);
        const Vec2 size{textWidth + buttons.x + 3.0f * pad,
                        std::max(buttons.y, textsHeight) + 2.0f * pad};
        if (textWidth < narrowest || size.y > room.height) {
            return std::nullopt;
        }
        const Rect first{2.0f * pad + textWidth, (size.y - buttons.y) / 2.0f, button.x, button.y};
        return Plan{size,
                    {pad, (size.y - textsHeight) / 2.0f, textWidth, textsHeight},
                    stacked ? Arrange::column(first, lengths, pad)
                            : Arrange::row(first, lengths, pad)};
    };
    const auto above = [&](float pad) {
        const float rowWidth = Arrange::span(std::vector(count, button.x), pad);
        const float gap = std::clamp((room.height - textsHeight - button.y) / 3.0f, 4.0f, pad);
        const Vec2 size{std::min(room.width, rowWidth + 2.0f * pad),
                        textsHeight + button.y + 3.0f * gap};
        const Rect first{(size.x - rowWidth) / 2.0f, 2.0f * gap + textsHeight, button.x, button.y};
        return Plan{size,
                    {pad, gap, size.x - 2.0f * pad, textsHeight},
                    Arrange::row(first, std::vector(count, button.x), pad)};
    };
    const float pad = std::max(6.0f, 24.0f * r);
    const float lowPad = std::clamp((room.height - textsHeight) / 2.0f, 4.0f, pad);
    std::optional<Plan> plan = beside(true, pad);
    for (const float tried : {lowPad, 4.0f}) {
        plan = plan ? plan : beside(true, tried);
    }
    plan = plan ? plan : beside(false, pad);
    plan = plan ? plan : above(pad);

    // Low in its room, so that a tall room leaves the title in sight.
    u.placeTopLeft(
        card, plan->size,
        {room.x + (room.width - plan->size.x) / 2.0f, room.y + room.height - plan->size.y});
    u.corners(card, 1.5f * theme::cornerRadius * r);
    const std::vector<Rect> texts = Arrange::column(
        plan->texts, {titleHeight, messageHeight, plan->texts.height - titleHeight - messageHeight},
        0.0f);
    u.placeTopLeft(title, texts[0]);
    u.placeTopLeft(message, texts[1]);
    if (summary) {
        u.placeTopLeft(*summary, texts[2]);
        u.font(DesignKit::textOf(*summary), summaryFont);
    }
    u.font(DesignKit::textOf(title), titleFont);
    u.font(DesignKit::textOf(message), messageFont);
    for (std::size_t i = 0; i < count; ++i) {
        u.placeButton(*choices[i], plan->buttons[i], captionFont * t);
    }
}

} // namespace ks
