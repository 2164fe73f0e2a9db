#include "app/screens/LibraryLayout.h"

#include "app/screens/DesignKit.h"
#include "app/screens/MusicRowFit.h"
#include "app/screens/UnitLayout.h"
#include "library/UIServerHeaderItem.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/TextMetrics.h"
#include "platform/ui/Arrange.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ks {

namespace {

// The widest list that still reads as one column.
constexpr float widestList = 960.0f;
// Lines of a row's title before it is cut.
constexpr float titleLines = 2.0f;

// The sizes shared by the screen's parts at one scale.
struct Sizes {
    explicit Sizes(const UnitLayout& u)
        : k(theme::screenScale(u.width(), u.height())), margin(16.0f * k), pad(12.0f * k),
          gap(4.0f * k), text(theme::fontOf(22.0f * k)), small(theme::fontOf(16.0f * k)),
          rowButton(theme::touch(56.0f * k)), barButton(theme::touch(64.0f * k)),
          cardButton(theme::touch(64.0f * k)),
          listWidth(std::min(u.width() - 2.0f * margin, widestList * k)) {}
    float k, margin, pad, gap, text, small, rowButton, barButton, cardButton, listWidth;
};

// Text measured by the renderer's metrics, in units.
class Measure {
public:
    Measure(const UnitLayout& u, TextMetrics& metrics) : u_(u), metrics_(metrics) {}
    float line(float font, bool bold = false) const {
        return metrics_.lineHeight(u_.pixels(font), bold) / u_.pixels(1.0f);
    }
    float width(std::string_view text, float font, bool bold) const {
        return metrics_.lineSize(text, u_.pixels(font), bold).x / u_.pixels(1.0f);
    }
    float width(const Text& text, float font) const { return width(text.text, font, text.bold); }
    float wrappedHeight(const Text& text, float font, float width) const {
        const float lines =
            metrics_.wrappedSize(text.text, u_.pixels(font), text.bold, u_.pixels(width)).y;
        return std::max(lines / u_.pixels(1.0f), line(font, text.bold));
    }

private:
    const UnitLayout& u_;
    TextMetrics& metrics_;
};

// Spans the parent's width, centred at the height given.
RectTransform band(float height) {
    RectTransform rect;
    rect.anchorMin = {0.0f, 0.5f};
    rect.anchorMax = {1.0f, 0.5f};
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = {0.0f, height};
    return rect;
}

// A box of the size in the middle of the room.
Rect centred(const Rect& room, Vec2 size) {
    return {room.x + (room.width - size.x) / 2.0f, room.y + (room.height - size.y) / 2.0f, size.x,
            size.y};
}

// Pieces side by side in the box, gap apart, the one at `flexible` taking
// what the others leave.
std::vector<Rect> rowWithFlexible(const Rect& box, std::vector<float> widths, std::size_t flexible,
                                  float gap) {
    widths[flexible] = 0.0f;
    widths[flexible] = std::max(0.0f, box.width - Arrange::span(widths, gap));
    return Arrange::row(box, widths, gap);
}

Text& captionOf(Object& button) {
    return DesignKit::textOf(*button.find("caption"));
}

// A button with a caption is as wide as its caption with a margin each side,
// and no narrower than `least`; a picture button is a square of `least`.
float buttonWidth(const Sizes& s, const Measure& m, Object& button, float font, float least) {
    Object* caption = button.find("caption");
    return caption ? std::max(least, m.width(DesignKit::textOf(*caption), font) + 2.0f * s.margin)
                   : least;
}

// A card of a message over a row of buttons, as high as its message wraps.
void placeCard(const UnitLayout& u, const Sizes& s, const Measure& m, Object& shade,
               Object& message, const std::vector<Object*>& buttons) {
    const float pad = 24.0f * s.k;
    const float width = std::min(u.width() - 2.0f * s.margin, 560.0f * s.k);
    const float textWidth = width - 2.0f * pad;
    Text& text = DesignKit::textOf(message);
    u.font(text, s.text);
    // The card grows with its message, up to the screen's height.
    const float room = u.height() - 2.0f * s.margin - s.cardButton - 3.0f * pad;
    const float textHeight = std::min(room, m.wrappedHeight(text, s.text, textWidth) + 1.0f);
    const Rect card{0.0f, 0.0f, width, textHeight + s.cardButton + 3.0f * pad};
    u.place(shade, RectTransform::fill());
    Object& cardObject = *shade.find("card");
    u.place(cardObject, {0.5f, 0.5f}, {card.width, card.height});
    u.corners(cardObject, 1.5f * theme::cornerRadius * s.k);
    const std::vector<Rect> parts =
        Arrange::column(Arrange::inset(card, pad), {textHeight, s.cardButton}, pad);
    u.placeTopLeft(message, parts[0]);
    // The buttons alike, as wide as the widest caption needs.
    const float font = theme::fontOf(24.0f * s.k);
    float widest = 2.0f * s.cardButton;
    for (Object* button : buttons) {
        widest = std::max(widest, buttonWidth(s, m, *button, font, widest));
    }
    const std::vector<Rect> row =
        Arrange::row(parts[1], std::vector<float>(buttons.size(), widest), s.margin, 0.5f);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        u.placeButton(*buttons[i], row[i], font);
    }
}

// The title, then the buttons, on as many lines as they need: a line ends
// where the next piece would not fit. The title takes what the first line's
// buttons leave (up to its own width); the other lines lie at the right.
void placeBar(const UnitLayout& u, const Sizes& s, const Measure& m, const LibraryLayout& l) {
    const float font = 22.0f * theme::textScale(s.k, 22.0f);
    const float titleFont = theme::fontOf(28.0f * s.k);
    const float titleWidth = m.width(captionOf(*l.title), titleFont) + s.margin;
    std::vector<std::vector<float>> lines{{titleWidth}};
    for (Object* button : l.barButtons) {
        const float width = buttonWidth(s, m, *button, font, s.barButton);
        if (Arrange::span(lines.back(), s.margin) + s.margin + width > s.listWidth) {
            lines.emplace_back();
        }
        lines.back().push_back(width);
    }
    const auto count = static_cast<float>(lines.size());
    const float height = count * s.barButton + (count + 1.0f) * s.pad;
    u.place(*l.topBar, {0.0f, 0.0f}, {u.width(), height});
    // The bar's contents line up with the list's column.
    const Rect inner =
        Arrange::inset({0.0f, 0.0f, u.width(), height}, (u.width() - s.listWidth) / 2.0f, s.pad);
    const std::vector<Rect> rows =
        Arrange::column(inner, std::vector<float>(lines.size(), s.barButton), s.pad);
    std::vector<Rect> places = rowWithFlexible(rows[0], lines[0], 0, s.margin);
    places[0].width = std::min(places[0].width, titleWidth);
    for (std::size_t line = 1; line < lines.size(); ++line) {
        for (const Rect& place : Arrange::row(rows[line], lines[line], s.margin, 1.0f)) {
            places.push_back(place);
        }
    }
    u.placeButton(*l.title, places[0], titleFont);
    captionOf(*l.title).horizontalAlign = HorizontalAlign::Left;
    for (std::size_t i = 0; i < l.barButtons.size(); ++i) {
        Object& button = *l.barButtons[i];
        if (button.find("caption")) {
            u.placeButton(button, places[i + 1], font);
        } else {
            u.placeTopLeft(button, places[i + 1]);
        }
    }
}

// As high as the footer's text wraps in it.
float footerHeight(const Sizes& s, const Measure& m, const Object& footer) {
    const Text& text = DesignKit::textOf(*footer.find("downloadStateText"));
    return m.wrappedHeight(text, theme::fontOf(20.0f * s.k), s.listWidth - 2.0f * s.margin) +
           2.0f * s.margin;
}

// A bar at the bottom of the list's column: its label, then its buttons.
void placeBottomBar(const UnitLayout& u, const Sizes& s, const Measure& m, Object& bar,
                    float height, float above, const char* labelName) {
    u.place(bar, {0.5f, 1.0f}, {s.listWidth, height}, {0.0f, -(s.margin / 2.0f + above)});
    u.corners(bar, theme::cornerRadius * s.k);
    Object& label = *bar.find(labelName);
    const float font = theme::fontOf(20.0f * s.k);
    u.font(DesignKit::textOf(label), font);
    std::vector<float> widths{0.0f};
    std::vector<Object*> buttons;
    for (const auto& child : bar.children()) {
        if (child->find("caption")) {
            buttons.push_back(child.get());
            widths.push_back(buttonWidth(s, m, *child, font, 2.0f * s.cardButton));
        }
    }
    const Rect inner = Arrange::inset({0.0f, 0.0f, s.listWidth, height}, s.margin, s.pad / 2.0f);
    const std::vector<Rect> places = rowWithFlexible(inner, widths, 0, s.margin);
    u.placeTopLeft(label, places[0]);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        u.placeButton(*buttons[i], places[i + 1], font);
    }
}

} // namespace

void LibraryLayout::apply(const ScreenMetrics& screen) const {
    const UnitLayout u(screen);
    const Sizes s(u);
    const Measure m(u, topBar->engine().textMetrics());
    placeBar(u, s, m, *this);

    // The footer and the undo bar take the list's bottom only while they show.
    const float footerSize = footerHeight(s, m, *footer);
    placeBottomBar(u, s, m, *footer, footerSize, 0.0f, "downloadStateText");
    const float below = footer->activeSelf() ? footerSize + s.margin / 2.0f : 0.0f;
    const float undo = std::max(s.cardButton, m.line(theme::fontOf(20.0f * s.k))) + s.pad;
    placeBottomBar(u, s, m, *undoBar, undo, below, "undoText");
    const float bottom = below + (undoBar->activeSelf() ? undo + s.margin / 2.0f : 0.0f);

    const float top = topBar->rect.sizeDelta.y / u.pixels(1.0f) + s.margin / 2.0f;
    u.place(*list, {0.5f, 0.0f}, {s.listWidth, u.height() - top - bottom - s.margin / 2.0f},
            {0.0f, top});
    auto& scroll = *list->getComponent<ScrollList>();
    scroll.spacing = u.pixels(10.0f * s.k);
    scroll.wheelStep = u.pixels(48.0f * s.k);
    u.place(*scroll.indicator, {1.0f, 0.0f}, {4.0f * s.k, 0.0f}, {-2.0f * s.k, 0.0f});
    u.corners(*scroll.indicator, 2.0f * s.k);
    // Every row object, also those that show no row now.
    for (const auto& row : scroll.content->children()) {
        placeRow(screen, *row);
    }
    placeCard(u, s, m, *dialog, *dialog->find("text"), {dialog->find("onOk")});
    placeCard(u, s, m, *fetching, *fetching->find("fetchingText"), {fetching->find("cancelFetch")});
    placeCard(u, s, m, *confirmRemoval, *confirmRemoval->find("confirmText"),
              {confirmRemoval->find("cancelRemove"), confirmRemoval->find("confirmRemove")});
}

namespace {

void placeHeaderRow(const UnitLayout& u, const Sizes& s, const Measure& m, Object& row) {
    const float line = m.line(s.text, true);
    u.place(row, band(line + 3.0f * s.gap));
    Object& name = *row.find("nameText");
    u.placeTopLeft(
        name, Arrange::inset({0.0f, 0.0f, s.listWidth, line + 3.0f * s.gap}, 2.0f * s.gap, s.gap));
    u.font(DesignKit::textOf(name), s.text);
}

// The title over the progress (its label, then its bar), both in the room
// between the row's buttons.
void placeTitleColumn(const UnitLayout& u, const Sizes& s, const Measure& m, Object& row,
                      const Rect& room, bool withProgress) {
    const float line = m.line(s.text);
    const float title = titleLines * line + 1.0f;
    const float status = m.line(s.small);
    const std::vector<float> heights =
        withProgress ? std::vector<float>{title, status} : std::vector<float>{title};
    const std::vector<Rect> parts = Arrange::column(room, heights, s.gap, 0.5f);
    Object& name = *row.find("nameText");
    u.placeTopLeft(name, parts[0]);
    u.font(DesignKit::textOf(name), s.text);
    if (!withProgress) {
        return;
    }
    Object& label = *row.find("progressText");
    Text& text = DesignKit::textOf(label);
    u.font(text, s.small);
    // As wide as the widest label, so that every row's bar starts alike.
    const float labelWidth = m.width("Learned", s.small, false) + s.gap;
    const std::vector<Rect> status_row = rowWithFlexible(parts[1], {labelWidth, 0.0f}, 1, s.pad);
    u.placeTopLeft(label, status_row[0]);
    Object& bar = *row.find("progressBar");
    u.placeTopLeft(bar, centred(status_row[1], {status_row[1].width, 6.0f * s.k}));
    u.corners(bar, 3.0f * s.k);
    u.corners(*bar.find("progressFill"), 3.0f * s.k);
}

// [preview] [title] [edit or remove] [lesson]: an own row may have the
// remove button, a catalogue row the edit button, never both. The buttons
// keep their places whether they show or not (they are shown before the
// row is placed again); the title takes what the shown ones leave.
void placeMusicRow(const UnitLayout& u, const Sizes& s, const Measure& m, Object& row) {
    const float column = titleLines * m.line(s.text) + 1.0f + s.gap + m.line(s.small);
    const float height = std::max(s.rowButton, column) + 2.0f * s.pad;
    u.place(row, band(height));
    u.corners(row, theme::cornerRadius * s.k);
    const MusicRowFit* fit = row.getComponent<MusicRowFit>();
    const MusicRowFit::Shape shape = fit ? fit->expected() : MusicRowFit::Shape{};
    const float editFont = 22.0f * theme::textScale(s.k, 22.0f);
    const float editWidth = buttonWidth(s, m, *row.find("test"), editFont, s.rowButton);
    const float slot = shape.edit ? editWidth : shape.remove ? s.rowButton : 0.0f;
    const std::vector<Rect> places = rowWithFlexible(
        Arrange::inset({0.0f, 0.0f, s.listWidth, height}, s.pad),
        {s.rowButton, 0.0f, std::max(editWidth, s.rowButton), s.rowButton}, 1, s.pad);
    const Vec2 square{s.rowButton, s.rowButton};
    u.placeTopLeft(*row.find("openButton"), centred(places[0], square));
    u.placeTopLeft(*row.find("secondButton"), centred(places[3], square));
    // Both buttons of the slot end at the lesson button's side.
    const auto inSlot = [&](float width) {
        const Rect& room = places[2];
        return Rect{room.x + room.width - width, room.y + (room.height - s.rowButton) / 2.0f, width,
                    s.rowButton};
    };
    u.placeButton(*row.find("test"), inSlot(editWidth), editFont);
    u.placeButton(*row.find("removeButton"), inSlot(s.rowButton), s.text);
    Rect title = places[1];
    title.width += places[2].width + s.pad - (slot > 0.0f ? slot + s.pad : 0.0f);
    placeTitleColumn(u, s, m, row, title, shape.progress);
}

} // namespace

void LibraryLayout::placeRow(const ScreenMetrics& screen, Object& row) {
    const UnitLayout u(screen);
    const Sizes s(u);
    const Measure m(u, row.engine().textMetrics());
    // The list places its rows one below the other: a row keeps its place.
    const RectTransform placed = row.rect;
    if (row.getComponent<UIServerHeaderItem>()) {
        placeHeaderRow(u, s, m, row);
    } else {
        placeMusicRow(u, s, m, row);
    }
    row.rect.anchorMin.y = placed.anchorMin.y;
    row.rect.anchorMax.y = placed.anchorMax.y;
    row.rect.pivot.y = placed.pivot.y;
    row.rect.anchoredPosition.y = placed.anchoredPosition.y;
}

} // namespace ks
