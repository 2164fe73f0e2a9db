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

constexpr float gap = 8.0f;

// Shapes grow with the screen up to a tablet's; touch targets and texts stop
// shrinking at their smallest sizes.
float scaleOf(const UnitLayout& u) {
    const float shortSide = std::min(u.width(), u.height());
    const float longSide = std::max(u.width(), u.height());
    return std::clamp(std::min(shortSide / 400.0f, longSide / 880.0f), 0.8f, 1.5f);
}

float buttonHeight(float k) {
    return theme::touch(56.0f * k);
}

float captionHeight(float k) {
    return 1.5f * theme::fontOf(18.0f * k);
}

// The widest the screen's content grows: a desktop's buttons stay a hand's width.
float contentWidth(const UnitLayout& u, float k) {
    return std::min(u.width() - 2.0f * 16.0f * k, 1100.0f * k);
}

// The height in units of the label's text wrapped in the width, as the renderer lays it out.
float wrappedHeight(const UnitLayout& u, TextMetrics& metrics, const Text& label, float width) {
    return metrics.wrappedSize(label.text, label.fontSize, label.bold, u.pixels(width)).y /
           u.pixels(1.0f);
}

} // namespace

void MusicEditorLayout::apply(const ScreenMetrics& screen, TextMetrics& text) const {
    const UnitLayout u(screen);
    const float k = scaleOf(u);
    const float margin = 16.0f * k;
    const float width = contentWidth(u, k);
    const float left = (u.width() - width) / 2.0f;
    const float infoTop = placeBar(u, k) + margin;
    float top = u.portrait() ? placeInfoPortrait(u, k, infoTop) : placeInfoLandscape(u, k, infoTop);
    // The message of a piece that cannot be read takes the note's place.
    u.place(*loadFailed, {0.5f, 0.0f}, {width - 2.0f * margin, top - infoTop}, {0.0f, infoTop});
    u.font(DesignKit::textOf(*loadFailed), theme::fontOf(18.0f * k));

    top += margin;
    const float spacing = 2.0f * margin;
    if (u.portrait()) {
        // Playback over a row of the slice and skip groups.
        const float button = (width - 2.0f * gap) / 3.0f;
        top += placeGroup(u, k, playback, button, left, top) + margin;
        placeGroup(u, k, slices, button, left, top);
        placeGroup(u, k, skips, button, left + 2.0f * (button + gap), top);
    } else {
        const int columns = playback.columns + slices.columns + skips.columns;
        const float button = (width - 2.0f * spacing - static_cast<float>(columns - 3) * gap) /
                             static_cast<float>(columns);
        // The three groups side by side, further apart than their buttons.
        const std::array<const Group*, 3> groups{&playback, &slices, &skips};
        std::vector<float> widths;
        for (const Group* g : groups) {
            widths.push_back(static_cast<float>(g->columns) * (button + gap) - gap);
        }
        const std::vector<Rect> places = Arrange::row({left, top, width, 0.0f}, widths, spacing);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            placeGroup(u, k, *groups[i], button, places[i].x, top);
        }
    }
    placeDialog(u, k);
    placeQuestion(u, k, text);
}

float MusicEditorLayout::placeBar(const UnitLayout& u, float k) const {
    const float height = buttonHeight(k);
    const float barHeight = height + 2.0f * 12.0f * k;
    const float width = contentWidth(u, k);
    const float inset = (u.width() - width) / 2.0f;
    const float y = (barHeight - height) / 2.0f;
    const float buttonWidth = std::min(150.0f * std::max(k, 1.0f), width / 3.0f - 8.0f);
    u.place(*topBar, {0.0f, 0.0f}, {u.width(), barHeight});
    u.placeButton(*back, {0.0f, 0.0f}, {buttonWidth, height}, {inset, y}, theme::fontOf(18.0f * k));
    u.placeButton(*upload, {1.0f, 0.0f}, {buttonWidth, height}, {-inset, y},
                  theme::fontOf(18.0f * k));
    u.place(*title, {0.5f, 0.0f}, {width - 2.0f * buttonWidth - 2.0f * gap, height}, {0.0f, y});
    u.font(DesignKit::textOf(*title), theme::fontOf(24.0f * k));
    return barHeight;
}

float MusicEditorLayout::placeInfoLandscape(const UnitLayout& u, float k, float top) const {
    const float pad = 12.0f * k;
    const float width = contentWidth(u, k);
    const float height = captionHeight(k) + 1.4f * theme::fontOf(22.0f * k) + 2.0f * pad;
    u.place(*noteInfo, {0.5f, 0.0f}, {width, height}, {0.0f, top});
    u.corners(*noteInfo, theme::cornerRadius * k);
    // Note, slice and skip in a row; the strip takes the rest.
    const float widths[] = {120.0f * k, 230.0f * k, 70.0f * k};
    float x = pad;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        placeFact(u, k, *facts[i], widths[i], true);
        u.placeTopLeft(*facts[i], {widths[i], height - 2.0f * pad}, {x, pad});
        x += widths[i] + pad;
    }
    const float stripWidth = width - x - pad;
    u.place(*strip, {1.0f, 0.5f}, {stripWidth, height - 2.0f * pad}, {-pad, 0.0f});
    placeStrip(u, k, stripWidth);
    return top + height;
}

float MusicEditorLayout::placeInfoPortrait(const UnitLayout& u, float k, float top) const {
    const float pad = 12.0f * k;
    const float width = contentWidth(u, k);
    const float row = 1.4f * theme::fontOf(20.0f * k);
    const float stripHeight = 48.0f * k;
    const float height = 3.0f * row + stripHeight + 3.0f * pad;
    u.place(*noteInfo, {0.5f, 0.0f}, {width, height}, {0.0f, top});
    u.corners(*noteInfo, theme::cornerRadius * k);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        placeFact(u, k, *facts[i], width - 2.0f * pad, false);
        u.placeTopLeft(*facts[i], {width - 2.0f * pad, row},
                       {pad, pad + static_cast<float>(i) * row});
    }
    u.place(*strip, {0.5f, 1.0f}, {width - 2.0f * pad, stripHeight}, {0.0f, -pad});
    placeStrip(u, k, width - 2.0f * pad);
    return top + height;
}

// In a row: the caption over the value. Stacked: the caption left of the value.
void MusicEditorLayout::placeFact(const UnitLayout& u, float k, Object& fact, float width,
                                  bool inRow) const {
    Object& caption = *fact.find("caption");
    Object& value = *fact.children().back();
    const float captionFont = theme::fontOf(16.0f * k);
    const float valueFont = theme::fontOf(inRow ? 22.0f * k : 20.0f * k);
    u.font(DesignKit::textOf(caption), captionFont);
    u.font(DesignKit::textOf(value), valueFont);
    if (inRow) {
        u.placeTopLeft(caption, {width, captionHeight(k)}, {0.0f, 0.0f});
        u.placeTopLeft(value, {width, 1.4f * valueFont}, {0.0f, captionHeight(k)});
    } else {
        const float captionWidth = 70.0f * std::max(k, 1.0f);
        const float height = 1.4f * valueFont;
        u.placeTopLeft(caption, {captionWidth, height}, {0.0f, 0.0f});
        u.placeTopLeft(value, {width - captionWidth, height}, {captionWidth, 0.0f});
    }
}

void MusicEditorLayout::placeStrip(const UnitLayout& u, float k, float width) const {
    const auto& cells = strip->children();
    const float cell = width / static_cast<float>(cells.size());
    const float mark = 4.0f * k;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Object& object = *cells[i];
        // Cells sit edge to edge: a break mark lies between two notes.
        RectTransform rect;
        rect.anchorMin = {0.0f, 0.0f};
        rect.anchorMax = {0.0f, 1.0f};
        rect.pivot = {0.0f, 0.5f};
        rect.sizeDelta = {cell - 2.0f, 0.0f};
        rect.anchoredPosition = {static_cast<float>(i) * cell + 1.0f, 0.0f};
        u.place(object, rect);
        u.corners(object, 6.0f * k);
        RectTransform bar = rect;
        bar.sizeDelta = {mark, 0.0f};
        bar.anchoredPosition = {0.0f, 0.0f};
        u.place(*object.find("breakMark"), bar);
        u.font(DesignKit::textOf(*object.find("name")), theme::fontOf(18.0f * k));
    }
}

float MusicEditorLayout::placeGroup(const UnitLayout& u, float k, const Group& g, float buttonWidth,
                                    float left, float top) const {
    const float height = buttonHeight(k);
    const int rows = (static_cast<int>(g.buttons.size()) + g.columns - 1) / g.columns;
    const float total = captionHeight(k) + static_cast<float>(rows) * (height + gap);
    const float width = static_cast<float>(g.columns) * (buttonWidth + gap) - gap;
    u.placeTopLeft(*g.group, {width, total}, {left, top});
    Object& caption = *g.group->find("caption");
    u.placeTopLeft(caption, {width, captionHeight(k)}, {0.0f, 0.0f});
    u.font(DesignKit::textOf(caption), theme::fontOf(18.0f * k));
    for (std::size_t i = 0; i < g.buttons.size(); ++i) {
        const auto column = static_cast<float>(static_cast<int>(i) % g.columns);
        const auto row = static_cast<float>(static_cast<int>(i) / g.columns);
        u.placeButton(*g.buttons[i], {0.0f, 0.0f}, {buttonWidth, height},
                      {column * (buttonWidth + gap), captionHeight(k) + row * (height + gap)},
                      theme::fontOf(18.0f * k));
    }
    return total;
}

void MusicEditorLayout::placeDialog(const UnitLayout& u, float k) const {
    const float margin = 16.0f * k;
    const float pad = 20.0f * k;
    const float button = buttonHeight(k);
    const Vec2 size{std::min(u.width() - 2.0f * margin, 720.0f * k),
                    std::min(u.height() - 2.0f * margin, 640.0f * k)};
    u.place(*dialog, RectTransform::fill());
    Object& card = *dialog->find("card");
    u.place(card, {0.5f, 0.5f}, size);
    u.corners(card, 1.5f * theme::cornerRadius * k);
    const float titleHeight = 1.5f * theme::fontOf(24.0f * k);
    Object& title = *card.find("title");
    u.placeTopLeft(title, {size.x - 2.0f * pad, titleHeight}, {pad, pad});
    u.font(DesignKit::textOf(title), theme::fontOf(24.0f * k));
    Object& view = *card.find("exportView");
    u.placeTopLeft(view,
                   {size.x - 2.0f * pad, size.y - titleHeight - button - 4.0f * pad / 1.5f - pad},
                   {pad, pad + titleHeight + pad / 2.0f});
    view.getComponent<ScrollList>()->wheelStep = u.pixels(48.0f * k);
    Object& text = *view.find("exportText");
    u.font(DesignKit::textOf(text), theme::fontOf(16.0f * k));
    // The list stacks it from its top and gives it its lines' height.
    RectTransform row;
    row.anchorMin = {0.0f, 0.0f};
    row.anchorMax = {1.0f, 0.0f};
    row.pivot = {0.0f, 0.0f};
    row.sizeDelta = {-2.0f * gap * k, 0.0f};
    row.anchoredPosition = {gap * k, 0.0f};
    u.place(text, row);
    const float buttonWidth = 140.0f * std::max(k, 1.0f);
    u.placeButton(*card.find("actionCloseExportDialog"), {1.0f, 1.0f}, {buttonWidth, button},
                  {-pad, -pad}, theme::fontOf(20.0f * k));
    u.placeButton(*card.find("copyExport"), {1.0f, 1.0f}, {buttonWidth, button},
                  {-(2.0f * pad + buttonWidth), -pad}, theme::fontOf(20.0f * k));
}

void MusicEditorLayout::placeQuestion(const UnitLayout& u, float k, TextMetrics& text) const {
    const float margin = 16.0f * k;
    const float pad = 20.0f * k;
    const float width = std::min(u.width() - 2.0f * margin, 560.0f * k);
    const float inner = width - 2.0f * pad;
    Object& card = *leaveQuestion->find("card");
    Object& question = *card.find("question");
    Object& note = *card.find("keptNote");
    Text& questionText = DesignKit::textOf(question);
    Text& noteText = DesignKit::textOf(note);
    u.font(questionText, theme::fontOf(24.0f * k));
    u.font(noteText, theme::fontOf(18.0f * k));
    const std::vector<float> heights{wrappedHeight(u, text, questionText, inner),
                                     wrappedHeight(u, text, noteText, inner), buttonHeight(k)};
    const Vec2 size{width, Arrange::span(heights, pad) + 2.0f * pad};
    u.place(*leaveQuestion, RectTransform::fill());
    u.place(card, {0.5f, 0.5f}, size);
    u.corners(card, 1.5f * theme::cornerRadius * k);
    const std::vector<Rect> rows =
        Arrange::column(Arrange::inset({0.0f, 0.0f, size.x, size.y}, pad), heights, pad);
    u.placeTopLeft(question, rows[0]);
    u.placeTopLeft(note, rows[1]);
    // Stay, the answer that loses nothing, where the eye ends: at the right.
    const float buttonWidth = 140.0f * std::max(k, 1.0f);
    const std::vector<Rect> answers = Arrange::row(rows[2], {buttonWidth, buttonWidth}, pad, 1.0f);
    u.placeButton(*card.find("actionLeaveEditor"), answers[0], theme::fontOf(20.0f * k));
    u.placeButton(*card.find("actionStayInEditor"), answers[1], theme::fontOf(20.0f * k));
}

} // namespace ks
