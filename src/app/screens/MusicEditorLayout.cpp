/*
 * Computes the music editor's whole layout for a given screen and writes it into objects that
 * already exist; it creates none. apply is the entry: it derives one scale, then works down the
 * screen, with the bar, the note's facts and the controls each starting where the one before
 * ended. Portrait and landscape differ in how the facts and the button groups are arranged. Most
 * of the arithmetic is done on rectangles in units, first for a block and then for its parts from
 * the block's own corner. Text heights are measured instead of assumed, so boxes follow the font.
 */
#include "app/screens/MusicEditorLayout.h"

#include "app/screens/DesignKit.h"
#include "app/screens/UnitLayout.h"
#include "platform/Object.h"
#include "platform/TextMetrics.h"
#include "platform/ui/Arrange.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ks {

namespace {

// In units and not multiplied by the scale, so the space between buttons stays the same while the
// buttons grow.
constexpr float gap = 8.0f;

// Shapes grow with the screen up to a tablet's; touch targets and texts stop
// shrinking at their smallest sizes.
float scaleOf(const UnitLayout& u) {
    // Uses the short and long sides, so turning the device keeps the scale. A 390 by 844 screen
    // gives min(0.975, 0.959) = 0.959, 800 by 1280 gives 1.45, and 360 by 640 would give 0.727 but
    // is held at 0.8.
    const float shortSide = std::min(u.width(), u.height());
    const float longSide = std::max(u.width(), u.height());
    return std::clamp(std::min(shortSide / 400.0f, longSide / 880.0f), 0.8f, 1.5f);
}

// Shared by the bar, the groups and both dialogs, so their buttons are equally high. Use it
// wherever room for a button is reserved.
float buttonHeight(float k) {
    return theme::touch(56.0f * k);
}

// The texts' sizes: buttons and captions, titles, the smallest (the facts'
// captions, the piece's text), the facts' values.
float buttonFont(float k) {
    return theme::fontOf(18.0f * k);
}
float titleFont(float k) {
    return theme::fontOf(24.0f * k);
}
float smallFont(float k) {
    return theme::fontOf(16.0f * k);
}
// Side by side, the value has a line to itself under its caption and can be larger; stacked, it
// shares the line with the caption.
float factFont(float k, bool inRow) {
    return theme::fontOf(inRow ? 22.0f * k : 20.0f * k);
}

// The lengths of `count` boxes of the same size.
std::vector<float> equal(int count, float size) {
    // The count must not be negative: the cast to an unsigned size would turn it into a huge
    // length.
    return std::vector<float>(static_cast<std::size_t>(count), size);
}

} // namespace

// Measures at the real pixel size and converts back to units. At 2 pixels a unit, a font of 18 is
// measured at 36, and a line of 44 pixels comes back as 22 units.
float MusicEditorLayout::Measure::line(float fontUnits, bool bold) const {
    return text.lineHeight(u.pixels(fontUnits), bold) / u.pixels(1.0f);
}

// Reads the text, weight and size from the label itself, so the label's font must be set before
// this is called. The size is already in pixels and only the width is converted.
float MusicEditorLayout::Measure::wrapped(const Text& label, float width) const {
    return text.wrappedSize(label.text, label.fontSize, label.bold, u.pixels(width)).y /
           u.pixels(1.0f);
}

void MusicEditorLayout::apply(const ScreenMetrics& screen, TextMetrics& text) const {
    const UnitLayout u(screen);
    const Measure m{u, scaleOf(u), text};
    const float margin = 16.0f * m.k;
    // The widest the screen's content grows: a desktop's buttons stay a hand's width.
    const float width = std::min(u.width() - 2.0f * margin, 1100.0f * m.k);
    // Centres the content when its width limit applies. On a screen 2000 wide at k = 1.5 the width
    // is 1650, not 1952, and x is 175.
    const Rect content{(u.width() - width) / 2.0f, 0.0f, width, u.height()};
    const float infoTop = placeBar(m, content) + margin;
    // The height is left at zero because it is a result: the two info functions work it out from
    // their texts and return the bottom edge.
    const Rect infoRoom{content.x, infoTop, width, 0.0f};
    const float infoBottom =
        u.portrait() ? placeInfoPortrait(m, infoRoom) : placeInfoLandscape(m, infoRoom);
    // The message of a piece that cannot be read takes the note's place.
    u.placeTopLeft(*loadFailed,
                   Arrange::inset({content.x, infoTop, width, infoBottom - infoTop}, margin, 0.0f));
    u.font(DesignKit::textOf(*loadFailed), buttonFont(m.k));
    // Starts from the returned bottom edge, so the info block must have been placed first. The
    // height is again open.
    placeControls(m, {content.x, infoBottom + margin, width, 0.0f});
    // The dialogs depend on the screen alone, not on the blocks above, and are placed on every
    // call whether they are on show or not.
    placeDialog(m);
    placeQuestion(m);
}

// Back, the title and the upload in a row across the content.
float MusicEditorLayout::placeBar(const Measure& m, const Rect& content) const {
    const float height = buttonHeight(m.k);
    const float pad = 12.0f * m.k;
    const Rect bar =
        Arrange::inset({content.x, 0.0f, content.width, height + 2.0f * pad}, 0.0f, pad);
    // The limit leaves the title at least a third of the content. At 360 wide each button gets 120
    // - 8 = 112 and the title 360 - 224 - 16 = 120. The width does not shrink with k below 1.
    const float buttonWidth = std::min(150.0f * std::max(m.k, 1.0f), content.width / 3.0f - gap);
    const std::vector<Rect> parts = Arrange::row(
        bar, {buttonWidth, bar.width - 2.0f * buttonWidth - 2.0f * gap, buttonWidth}, gap);
    // The bar's own object spans the screen from edge to edge, while its contents keep to the
    // centred column.
    m.u.place(*topBar, {0.0f, 0.0f}, {m.u.width(), height + 2.0f * pad});
    m.u.placeButton(*back, parts[0], buttonFont(m.k));
    m.u.placeTopLeft(*title, parts[1]);
    m.u.font(DesignKit::textOf(*title), titleFont(m.k));
    m.u.placeButton(*upload, parts[2], buttonFont(m.k));
    // The bar starts at zero, so its height is also its lower edge, from which apply goes on.
    return height + 2.0f * pad;
}

// Note, slice and skip in a row, each its caption over its value; the strip takes the rest.
float MusicEditorLayout::placeInfoLandscape(const Measure& m, const Rect& content) const {
    const float pad = 12.0f * m.k;
    // Must add up the same fonts and weights that placeFact uses for its two lines, or the value
    // would not fit its box.
    const float height =
        m.line(smallFont(m.k), false) + m.line(factFont(m.k, true), true) + 2.0f * pad;
    m.u.placeTopLeft(*noteInfo, {content.x, content.y, content.width, height});
    m.u.corners(*noteInfo, theme::cornerRadius * m.k);
    // From here on positions are relative to noteInfo's corner, hence the origin at zero and not
    // at content.
    const Rect inner = Arrange::inset({0.0f, 0.0f, content.width, height}, pad);
    // One width for each fact, in the order of the facts array, and the strip's last. The boxes
    // are matched by index, so adding or moving a fact means changing this list too.
    std::vector<float> widths{120.0f * m.k, 230.0f * m.k, 70.0f * m.k};
    // What remains after the facts and one more gap. At k = 1 and an inner width of 1076 the facts
    // span 420 + 24 = 444, which leaves the strip 1076 - 444 - 12 = 620.
    widths.push_back(inner.width - Arrange::span(widths, pad) - pad);
    const std::vector<Rect> boxes = Arrange::row(inner, widths, pad);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        placeFact(m, *facts[i], boxes[i], true);
    }
    m.u.placeTopLeft(*strip, boxes.back());
    placeStrip(m, {boxes.back().width, boxes.back().height});
    return content.y + height;
}

// The facts stacked, each its caption left of its value, over the strip.
float MusicEditorLayout::placeInfoPortrait(const Measure& m, const Rect& content) const {
    const float pad = 12.0f * m.k;
    // The value's font is the larger of the two on the line, so it sets the row's height.
    const float row = m.line(factFont(m.k, false), true);
    const float stripHeight = 48.0f * m.k;
    const std::vector<float> heights{static_cast<float>(facts.size()) * row, stripHeight};
    // Facts, a gap and the strip, with padding around them. At k = 1, three rows of 26 give 78 +
    // 12 + 48 = 138, and 162 with the padding.
    const float height = Arrange::span(heights, pad) + 2.0f * pad;
    m.u.placeTopLeft(*noteInfo, {content.x, content.y, content.width, height});
    m.u.corners(*noteInfo, theme::cornerRadius * m.k);
    const std::vector<Rect> parts =
        Arrange::column(Arrange::inset({0.0f, 0.0f, content.width, height}, pad), heights, pad);
    // The first part was made exactly as high as the rows together, so they fill it without gaps.
    const std::vector<Rect> rows =
        Arrange::column(parts[0], equal(static_cast<int>(facts.size()), row), 0.0f);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        placeFact(m, *facts[i], rows[i], false);
    }
    m.u.placeTopLeft(*strip, parts[1]);
    placeStrip(m, {parts[1].width, parts[1].height});
    return content.y + height;
}

void MusicEditorLayout::placeFact(const Measure& m, Object& fact, const Rect& box,
                                  bool inRow) const {
    Object& caption = *fact.find("caption");
    // The caption is found by name but the value by position: it has to stay the fact's last
    // child, and a child added after it would be taken for the value.
    Object& value = *fact.children().back();
    m.u.font(DesignKit::textOf(caption), smallFont(m.k));
    m.u.font(DesignKit::textOf(value), factFont(m.k, inRow));
    m.u.placeTopLeft(fact, box);
    // The parts are children of the fact, so they are laid out from its own corner, whatever box
    // it was given.
    const Rect inside{0.0f, 0.0f, box.width, box.height};
    // In a row, caption over value. Otherwise the caption has a fixed column on the left, so the
    // values of stacked facts line up; the column keeps its 70 units when k is below 1, as small
    // texts stop shrinking too.
    const std::vector<Rect> parts =
        inRow ? Arrange::column(inside,
                                {m.line(smallFont(m.k), false), m.line(factFont(m.k, inRow), true)},
                                0.0f)
              : Arrange::row(inside,
                             {70.0f * std::max(m.k, 1.0f), box.width - 70.0f * std::max(m.k, 1.0f)},
                             0.0f);
    m.u.placeTopLeft(caption, parts[0]);
    m.u.placeTopLeft(value, parts[1]);
}

// Cells edge to edge but for a hairline: a break mark lies between two notes.
void MusicEditorLayout::placeStrip(const Measure& m, Vec2 size) const {
    const auto& cells = strip->children();
    // Each cell's share includes its part of the spacing: it is made 2 narrower, with 1 off each
    // end of the strip. For 8 cells in 620 the share is 77.5 and the boxes 75.5, and 8 * 75.5 + 7
    // * 2 fills the 618 left.
    const float cell = size.x / static_cast<float>(cells.size());
    const std::vector<Rect> boxes =
        Arrange::row(Arrange::inset({0.0f, 0.0f, size.x, size.y}, 1.0f, 0.0f),
                     equal(static_cast<int>(cells.size()), cell - 2.0f), 2.0f);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Object& object = *cells[i];
        m.u.placeTopLeft(object, boxes[i]);
        m.u.corners(object, 6.0f * m.k);
        // Sits at the cell's left edge, so a mark belongs to the boundary before its own cell.
        m.u.placeTopLeft(*object.find("breakMark"), {0.0f, 0.0f, 4.0f * m.k, size.y});
        m.u.font(DesignKit::textOf(*object.find("name")), buttonFont(m.k));
    }
}

// Portrait: playback over a row of the slice and skip groups. Landscape: the
// three groups side by side, further apart than their buttons.
void MusicEditorLayout::placeControls(const Measure& m, const Rect& content) const {
    const float margin = 16.0f * m.k;
    // The order here is the order from left to right in landscape.
    const std::array<const Group*, 3> groups{&playback, &slices, &skips};
    // A group's width for a given button width: its columns with a gap between neighbours.
    const auto widthOf = [](const Group& g, float button) {
        return Arrange::span(equal(g.columns, button), gap);
    };
    if (m.u.portrait()) {
        // A grid of three columns over the full width: 360 gives (360 - 16) / 3 = 114.67. The
        // lower two groups, one gap apart, fall on the same grid when their columns come to three.
        const float button = (content.width - 2.0f * gap) / 3.0f;
        // Uses the height that placeGroup returns, so the second row moves down by itself when
        // playback has more rows of buttons.
        const float below =
            content.y + placeGroup(m, playback, button, {content.x, content.y}) + margin;
        const std::vector<Rect> places =
            Arrange::row({content.x, below, content.width, 0.0f},
                         {widthOf(slices, button), widthOf(skips, button)}, gap);
        placeGroup(m, slices, button, {places[0].x, below});
        placeGroup(m, skips, button, {places[1].x, below});
        return;
    }
    const float spacing = 2.0f * margin;
    const int columns = playback.columns + slices.columns + skips.columns;
    // All groups share one button width. A group of n columns has n - 1 gaps, so three groups have
    // columns - 3 in total. Seven columns in 1100 at k = 1 give (1100 - 64 - 32) / 7 = 143.4.
    const float button = (content.width - 2.0f * spacing - static_cast<float>(columns - 3) * gap) /
                         static_cast<float>(columns);
    std::vector<float> widths;
    for (const Group* g : groups) {
        widths.push_back(widthOf(*g, button));
    }
    const std::vector<Rect> places = Arrange::row(content, widths, spacing);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        placeGroup(m, *groups[i], button, {places[i].x, content.y});
    }
}

// The caption over rows of buttons, `columns` a row, a gap apart.
float MusicEditorLayout::placeGroup(const Measure& m, const Group& g, float buttonWidth,
                                    Vec2 at) const {
    const float height = buttonHeight(m.k);
    const float caption = m.line(buttonFont(m.k), true);
    // Rounds up, so a last row that is not full still counts: 7 buttons in 3 columns give (7 + 2)
    // / 3 = 3. The number of columns must be above zero.
    const int rows = (static_cast<int>(g.buttons.size()) + g.columns - 1) / g.columns;
    const float width = Arrange::span(equal(g.columns, buttonWidth), gap);
    std::vector<float> heights = equal(rows, height);
    heights.insert(heights.begin(), caption);
    const float total = Arrange::span(heights, gap);
    m.u.placeTopLeft(*g.group, {at.x, at.y, width, total});
    // The caption's line, then the rows of buttons.
    const std::vector<Rect> lines = Arrange::column({0.0f, 0.0f, width, 0.0f}, heights, gap);
    Object& captionObject = *g.group->find("caption");
    m.u.placeTopLeft(captionObject, lines[0]);
    m.u.font(DesignKit::textOf(captionObject), buttonFont(m.k));
    const auto columns = static_cast<std::size_t>(g.columns);
    for (std::size_t i = 0; i < g.buttons.size(); ++i) {
        const Rect box =
            Arrange::row(lines[1 + i / columns], equal(g.columns, buttonWidth), gap)[i % columns];
        m.u.placeButton(*g.buttons[i], box, buttonFont(m.k));
    }
    // The height with the caption but without any space after it; the caller adds its own margin.
    return total;
}

// The title over the piece's text, Copy and Close under it at the right.
void MusicEditorLayout::placeDialog(const Measure& m) const {
    const float margin = 16.0f * m.k;
    const float pad = 20.0f * m.k;
    const float button = buttonHeight(m.k);
    const Vec2 size{std::min(m.u.width() - 2.0f * margin, 720.0f * m.k),
                    std::min(m.u.height() - 2.0f * margin, 640.0f * m.k)};
    m.u.place(*dialog, RectTransform::fill());
    Object& card = *dialog->find("card");
    m.u.place(card, {0.5f, 0.5f}, size);
    m.u.corners(card, 1.5f * theme::cornerRadius * m.k);
    const float titleHeight = m.line(titleFont(m.k), true);
    const Rect inner = Arrange::inset({0.0f, 0.0f, size.x, size.y}, pad);
    // Splits the inside into title and body so that nothing is left over. With an inner height of
    // 600 and a title of 30 at k = 1 the body gets 600 - 30 - 10 = 560.
    const std::vector<Rect> parts =
        Arrange::column(inner, {titleHeight, inner.height - titleHeight - pad / 2.0f}, pad / 2.0f);
    // The text view takes the body less the buttons and a gap: 560 - 56 - 20 = 484 for buttons 56
    // high.
    const std::vector<Rect> body =
        Arrange::column(parts[1], {parts[1].height - button - pad, button}, pad);
    Object& title = *card.find("title");
    m.u.placeTopLeft(title, parts[0]);
    m.u.font(DesignKit::textOf(title), titleFont(m.k));
    Object& view = *card.find("exportView");
    m.u.placeTopLeft(view, body[0]);
    view.getComponent<ScrollList>()->wheelStep = m.u.pixels(48.0f * m.k);
    Object& text = *view.find("exportText");
    m.u.font(DesignKit::textOf(text), smallFont(m.k));
    // The list stacks it from its top and gives it its lines' height.
    RectTransform row;
    // Anchored to both sides, the text follows the view's width. It is 2 * gap * k narrower and
    // shifted by half of that, which leaves equal space left and right. These values are in units,
    // since u.place receives the rectangle.
    row.anchorMin = {0.0f, 0.0f};
    row.anchorMax = {1.0f, 0.0f};
    row.pivot = {0.0f, 0.0f};
    row.sizeDelta = {-2.0f * gap * m.k, 0.0f};
    row.anchoredPosition = {gap * m.k, 0.0f};
    m.u.place(text, row);
    const float buttonWidth = 140.0f * std::max(m.k, 1.0f);
    // The last argument pushes the pair to the right end. In a width of 680, two buttons of 140
    // and a gap of 20 take 300 and start at 380.
    const std::vector<Rect> buttons = Arrange::row(body[1], equal(2, buttonWidth), pad, 1.0f);
    m.u.placeButton(*card.find("copyExport"), buttons[0], theme::fontOf(20.0f * m.k));
    m.u.placeButton(*card.find("actionCloseExportDialog"), buttons[1], theme::fontOf(20.0f * m.k));
}

void MusicEditorLayout::placeQuestion(const Measure& m) const {
    const float margin = 16.0f * m.k;
    const float pad = 20.0f * m.k;
    const float width = std::min(m.u.width() - 2.0f * margin, 560.0f * m.k);
    Object& card = *leaveQuestion->find("card");
    Object& question = *card.find("question");
    Object& note = *card.find("keptNote");
    Text& questionText = DesignKit::textOf(question);
    Text& noteText = DesignKit::textOf(note);
    // Both fonts are set before anything is measured, because wrapped reads the size from the
    // label; the other way round, the heights would belong to the previous screen's font.
    m.u.font(questionText, titleFont(m.k));
    m.u.font(noteText, buttonFont(m.k));
    const float inner = width - 2.0f * pad;
    // The card's height follows from its texts, so a longer question makes a higher card. Texts of
    // 60 and 44 over a button of 56 at k = 1 give 160 + 2 * 20 between them + 40 padding = 240.
    const std::vector<float> heights{m.wrapped(questionText, inner), m.wrapped(noteText, inner),
                                     buttonHeight(m.k)};
    const Vec2 size{width, Arrange::span(heights, pad) + 2.0f * pad};
    m.u.place(*leaveQuestion, RectTransform::fill());
    m.u.place(card, {0.5f, 0.5f}, size);
    m.u.corners(card, 1.5f * theme::cornerRadius * m.k);
    // Uses the same heights and padding as the size above, so the three rows fill the card's
    // inside exactly.
    const std::vector<Rect> rows =
        Arrange::column(Arrange::inset({0.0f, 0.0f, size.x, size.y}, pad), heights, pad);
    m.u.placeTopLeft(question, rows[0]);
    m.u.placeTopLeft(note, rows[1]);
    // Stay, the answer that loses nothing, where the eye ends: at the right.
    const std::vector<Rect> answers =
        Arrange::row(rows[2], equal(2, 140.0f * std::max(m.k, 1.0f)), pad, 1.0f);
    m.u.placeButton(*card.find("actionLeaveEditor"), answers[0], theme::fontOf(20.0f * m.k));
    m.u.placeButton(*card.find("actionStayInEditor"), answers[1], theme::fontOf(20.0f * m.k));
}

} // namespace ks
