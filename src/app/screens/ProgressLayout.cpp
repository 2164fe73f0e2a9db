/*
 * Works out where each part of the progress screen goes, from the screen's metrics alone. Data
 * flows downwards: apply() derives the scale k, the bar's height gives the figures' top, and the
 * height placeFigures() returns gives the top of the chart and the pieces. Those two cards must be
 * placed before placeChart() and placePieces() run, because both read their card's size back from
 * the object. Nothing is remembered between calls, so apply() can run again for new metrics. Parts
 * inside the cards are found by the names the screen's builder gave them.
 */
#include "app/screens/ProgressLayout.h"

#include "app/screens/DesignKit.h"
#include "app/screens/UnitLayout.h"
#include "platform/Object.h"
#include "platform/ui/ScrollList.h"

#include <algorithm>

namespace ks {

namespace {

// The widest the screen's content grows: beyond, it would read as two
// screens side by side.
constexpr float widestContent = 1400.0f;
// A figure narrower than this could not hold "days in a row".
constexpr float narrowestFigure = 150.0f;

// The name must be one the builder created under this parent: the result of find() is dereferenced
// as it is.
Object& child(const Object& parent, const char* name) {
    return *parent.find(name);
}

// The object's rectangle in units, as the layout placed it.
Rect placedBox(const UnitLayout& u, const Object& object) {
    // The rectangle is stored in pixels, so dividing by the pixels of one unit gives units back:
    // at 2 pixels a unit, a width of 600 reads as 300.
    const float perUnit = u.pixels(1.0f);
    return {object.rect.anchoredPosition.x / perUnit, object.rect.anchoredPosition.y / perUnit,
            object.rect.sizeDelta.x / perUnit, object.rect.sizeDelta.y / perUnit};
}

} // namespace

void ProgressLayout::apply(const ScreenMetrics& screen) const {
    const UnitLayout u(screen);
    const float k = theme::screenScale(u.width(), u.height());
    const float margin = 16.0f * k;
    // placeBar() takes the same touch height for its button, so the extra 24k leaves 12k above and
    // 12k below it.
    const float barHeight = theme::touch(64.0f * k) + 24.0f * k;
    // With k at 1, a screen 1920 units wide gives min(1888, 1400) = 1400, and the content starts
    // at 260; one 800 wide gives 768, starting at 16.
    const float width = std::min(u.width() - 2.0f * margin, widestContent * k);
    const float left = (u.width() - width) / 2.0f;
    // The way back lines up with the content.
    placeBar(u, k, barHeight, left);
    const float top = barHeight + margin;
    // The figures take one row or two, so their height is known only once they are placed.
    const float figures = placeFigures(u, k, top, width);
    const float below = top + figures + margin;
    const float rest = u.height() - below - margin;
    if (!u.portrait()) {
        // The gap comes off before the split, so the two cards and the gap fill the width exactly:
        // 1400 with a margin of 16 gives 830.4 for the chart and 553.6 for the pieces.
        const float chartWidth = (width - margin) * 0.6f;
        u.placeTopLeft(*chart, {left, below, chartWidth, rest});
        u.placeTopLeft(*pieces,
                       {left + chartWidth + margin, below, width - chartWidth - margin, rest});
    } else {
        // Half the remaining height, kept between 160k and 360k. With k at 1, a rest of 1000 gives
        // the chart 360 and the pieces 624; a rest of 300 gives 160 and 124.
        const float chartHeight = std::clamp(rest * 0.5f, 160.0f * k, 360.0f * k);
        u.placeTopLeft(*chart, {left, below, width, chartHeight});
        u.placeTopLeft(*pieces,
                       {left, below + chartHeight + margin, width, rest - chartHeight - margin});
    }
    // Both read their card's box, so they come after the placing above in either orientation.
    placeChart(u, k);
    placePieces(u, k);
}

void ProgressLayout::placeBar(const UnitLayout& u, float k, float barHeight, float inset) const {
    const float margin = 16.0f * k;
    const float height = theme::touch(64.0f * k);
    // The button's width and its font grow by the same factor, which keeps the label's share of
    // the button steady.
    const float t = theme::textScale(k, 22.0f);
    const float backWidth = 150.0f * t;
    u.placeTopLeft(*topBar, {u.width(), barHeight}, {0.0f, 0.0f});
    const float y = (barHeight - height) / 2.0f;
    u.placeButton(*back, {inset, y, backWidth, height}, 22.0f * t);
    // Centred on the screen, clear of the way back on both sides; on a
    // narrow screen in what the way back leaves.
    const float beside = inset + margin + backWidth;
    // Twice the room beside the button comes off, so the title's middle is the screen's middle.
    // With k and t at 1 and an inset of 16, beside is 182: a width of 800 leaves 436 and the title
    // is centred, while 500 leaves only 136, under the 180 needed, so the title takes the 302
    // units right of the button.
    const float centred = u.width() - 2.0f * beside;
    const Rect room = centred >= 180.0f * k ? Rect{beside, y, centred, height}
                                            : Rect{beside, y, u.width() - beside - inset, height};
    u.placeTopLeft(*title, room);
    u.font(DesignKit::textOf(*title), theme::fontOf(28.0f * k));
}

float ProgressLayout::placeFigures(const UnitLayout& u, float k, float top, float width) const {
    const float margin = 16.0f * k;
    const float pad = 8.0f * k;
    const float valueFont = theme::fontOf(30.0f * k);
    const float captionFont = theme::fontOf(18.0f * k);
    // One line of the value, one of the caption and the padding above and below; the two labels
    // are placed with these same factors, so they fill the card exactly.
    const float height = 1.3f * valueFont + 1.4f * captionFont + 2.0f * pad;
    const std::size_t count = figures.size();
    // All in one row if each figure keeps its least width, else half of them a row. With k at 1,
    // four figures need 4 * 150 + 3 * 16 = 648 units; below that they stand two by two.
    const std::size_t perRow =
        width >= count * narrowestFigure * k + (count - 1) * margin ? count : count / 2;
    // Only the gaps between figures come off, so the row's outer edges meet the content's: 500
    // units with two a row gives (500 - 16) / 2 = 242 each.
    const float figureWidth =
        (width - static_cast<float>(perRow - 1) * margin) / static_cast<float>(perRow);
    const float left = (u.width() - width) / 2.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // The remainder is the column and the quotient the row: with two a row, figure 3 stands in
        // column 1 of row 1.
        const float x = left + static_cast<float>(i % perRow) * (figureWidth + margin);
        const float y = top + static_cast<float>(i / perRow) * (height + margin);
        Object& card = *figures[i];
        u.placeTopLeft(card, {x, y, figureWidth, height});
        u.corners(card, theme::cornerRadius * k);
        Object& value = child(card, "value");
        u.placeTopLeft(value, {pad, pad, figureWidth - 2.0f * pad, 1.3f * valueFont});
        u.font(DesignKit::textOf(value), valueFont);
        Object& caption = child(card, "caption");
        u.placeTopLeft(caption,
                       {pad, pad + 1.3f * valueFont, figureWidth - 2.0f * pad, 1.4f * captionFont});
        u.font(DesignKit::textOf(caption), captionFont);
    }
    // Division rounded up: four figures at two a row make (4 + 1) / 2 = 2 rows. The height
    // returned holds the gap between the rows but none below the last, which apply() adds itself.
    const std::size_t rowCount = (count + perRow - 1) / perRow;
    return static_cast<float>(rowCount) * height + static_cast<float>(rowCount - 1) * margin;
}

// From the top: the title (two lines where the chart is narrow), the scale,
// the bars between the scale's line and the axis, the first and last dates.
void ProgressLayout::placeChart(const UnitLayout& u, float k) const {
    const Rect box = placedBox(u, *chart);
    const float pad = 16.0f * k;
    const float titleFont = theme::fontOf(22.0f * k);
    const float small = theme::fontOf(16.0f * k);
    const float inner = box.width - 2.0f * pad;
    u.corners(*chart, theme::cornerRadius * k);
    // The title runs about 21 times its font's size wide.
    const float titleHeight = (inner < 21.0f * titleFont ? 2.6f : 1.4f) * titleFont;
    Object& heading = child(*chart, "chartTitle");
    u.placeTopLeft(heading, {pad, pad, inner, titleHeight});
    u.font(DesignKit::textOf(heading), titleFont);
    const float scaleTop = pad + titleHeight;
    const float line = 1.4f * small;
    Object& scale = child(*chart, "chartScale");
    u.placeTopLeft(scale, {pad, scaleTop, inner, line});
    u.font(DesignKit::textOf(scale), small);
    const float barsTop = scaleTop + line;
    // What is left after the dates' line and two paddings: half a padding separates the axis from
    // the dates, and one and a half stay below them. On a very low card the bars shrink to zero
    // height instead of a negative one.
    const float barsHeight = std::max(0.0f, box.height - barsTop - line - 2.0f * pad);
    const float rule = std::max(1.0f, 2.0f * k);
    u.placeTopLeft(child(*chart, "chartTop"), {pad, barsTop, inner, rule / 2.0f});
    // The bars inside are anchored to fractions of this rectangle, so they need no placing of
    // their own.
    u.placeTopLeft(child(*chart, "bars"), {pad, barsTop, inner, barsHeight});
    u.placeTopLeft(child(*chart, "chartAxis"), {pad, barsTop + barsHeight, inner, rule});
    const float datesTop = barsTop + barsHeight + pad / 2.0f;
    // Both dates get the same rectangle; the builder aligned one left and the other right, so they
    // end up at opposite ends of the axis.
    for (const char* name : {"chartStart", "chartEnd"}) {
        Object& date = child(*chart, name);
        u.placeTopLeft(date, {pad, datesTop, inner, line});
        u.font(DesignKit::textOf(date), small);
    }
}

// Each row: the title, and under it the state on the left and the accuracy line on the right.
void ProgressLayout::placePieces(const UnitLayout& u, float k) const {
    const Rect box = placedBox(u, *pieces);
    const float pad = 16.0f * k;
    const float titleFont = theme::fontOf(22.0f * k);
    const float nameFont = theme::fontOf(20.0f * k);
    const float stateFont = theme::fontOf(16.0f * k);
    const float inner = box.width - 2.0f * pad;
    u.corners(*pieces, theme::cornerRadius * k);
    Object& heading = child(*pieces, "piecesTitle");
    u.placeTopLeft(heading, {pad, pad, inner, 1.4f * titleFont});
    u.font(DesignKit::textOf(heading), titleFont);
    const float listTop = pad + 1.4f * titleFont + pad / 2.0f;
    // Zero at the least, for a card too low to hold more than its title.
    const float listHeight = std::max(0.0f, box.height - listTop - pad);
    Object& list = child(*pieces, "pieceList");
    u.placeTopLeft(list, {pad, listTop, inner, listHeight});
    // Set directly and not through a placing call, so the conversion to pixels is made here.
    list.getComponent<ScrollList>()->spacing = u.pixels(8.0f * k);
    // The message shares the list's top edge and takes up to three lines, cut to the list's
    // height. It is placed even while hidden, so it is right whenever it shows.
    Object& empty = child(*pieces, "emptyText");
    u.placeTopLeft(empty, {pad, listTop, inner, std::min(listHeight, 3.0f * 1.3f * nameFont)});
    u.font(DesignKit::textOf(empty), nameFont);

    const float rowPad = 8.0f * k;
    const float nameHeight = 1.4f * nameFont;
    // At least 32k high, since the accuracy line shares this strip and needs height for its dots
    // even where the state's font is small.
    const float lineHeight = std::max(1.4f * stateFont, 32.0f * k);
    const float rowHeight = nameHeight + lineHeight + 2.0f * rowPad;
    // Three paddings come off first: left, between and right. With an inner width of 524 and a
    // padding of 8, the state gets 310 and the accuracy line the remaining 190.
    const float stateWidth = (inner - 3.0f * rowPad) * 0.62f;
    const float dot = 7.0f * k;
    for (Object* row : rows) {
        // Anchored to both sides of its parent with no width of its own, the row follows the
        // parent's width; only its height is given, in pixels.
        RectTransform rect;
        rect.anchorMin = {0.0f, 0.0f};
        rect.anchorMax = {1.0f, 0.0f};
        rect.pivot = {0.5f, 0.0f};
        rect.sizeDelta = {0.0f, u.pixels(rowHeight)};
        row->rect = rect;
        u.corners(*row, theme::cornerRadius * k / 2.0f);
        Object& name = child(*row, "nameText");
        u.placeTopLeft(name, {rowPad, rowPad, inner - 2.0f * rowPad, nameHeight});
        u.font(DesignKit::textOf(name), nameFont);
        Object& state = child(*row, "stateText");
        u.placeTopLeft(state, {rowPad, rowPad + nameHeight, stateWidth, lineHeight});
        u.font(DesignKit::textOf(state), stateFont);
        Object& line = child(*row, "accuracyLine");
        u.placeTopLeft(line, {2.0f * rowPad + stateWidth, rowPad + nameHeight,
                              inner - 3.0f * rowPad - stateWidth, lineHeight});
        u.corners(line, dot / 2.0f);
        // Only the size is set here: each dot's place comes from the anchors it was built with.
        // Corners of half its size make it round.
        for (const auto& point : line.children()) {
            point->rect.sizeDelta = {u.pixels(dot), u.pixels(dot)};
            u.corners(*point, dot / 2.0f);
        }
    }
}

} // namespace ks
