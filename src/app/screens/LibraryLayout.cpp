#include "app/screens/LibraryLayout.h"

#include "app/screens/DesignKit.h"
#include "app/screens/MusicRowFit.h"
#include "app/screens/UnitLayout.h"
#include "library/ServerMusicManager.h"
#include "library/UIServerHeaderItem.h"
#include "platform/Object.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

namespace {

// The widest list that still reads as one column.
constexpr float widestList = 960.0f;

// Shapes grow with the screen up to a tablet's and shrink on a small one; the
// touch targets and texts stop shrinking at their smallest sizes.
float scaleOf(const UnitLayout& u) {
    return std::clamp(std::min(u.width() / 480.0f, u.height() / 720.0f), 0.8f, 1.5f);
}

// A button that is all picture: the picture is its shape.
void placePicture(const UnitLayout& u, Object& button, Vec2 anchor, float size, Vec2 position) {
    u.place(button, anchor, {size, size}, position);
}

// Spans the parent's width less the insets, centred at the height given.
RectTransform band(float left, float right, float height, float y = 0.0f) {
    RectTransform rect;
    rect.anchorMin = {0.0f, 0.5f};
    rect.anchorMax = {1.0f, 0.5f};
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = {-(left + right), height};
    rect.anchoredPosition = {(left - right) / 2.0f, y};
    return rect;
}

} // namespace

void LibraryLayout::apply(const ScreenMetrics& screen) const {
    const UnitLayout u(screen);
    const float k = scaleOf(u);
    const float margin = 16.0f * k;
    const float barHeight = theme::touch(64.0f * k) + 2.0f * 12.0f * k;
    const float width = std::min(u.width() - 2.0f * margin, widestList * k);
    u.place(*topBar, {0.0f, 0.0f}, {u.width(), barHeight});
    // The bar's contents line up with the list's column.
    placeBar(u, k, barHeight, (u.width() - width) / 2.0f);

    const bool notice = manager && !manager->storeNotice().empty();
    const float footer = (notice ? 4.2f : 1.6f) * theme::fontOf(20.0f * k) + 16.0f * k;
    u.place(*indicator, {0.5f, 1.0f}, {width, footer}, {0.0f, -margin / 2.0f});
    u.corners(*indicator, theme::cornerRadius * k);
    u.font(DesignKit::textOf(*indicator->find("downloadStateText")), theme::fontOf(20.0f * k));
    u.place(*indicator->find("downloadStateText"), band(margin, margin, footer));

    const float top = barHeight + margin / 2.0f;
    u.place(*list, {0.5f, 0.0f}, {width, u.height() - top - footer - margin}, {0.0f, top});
    list->getComponent<ScrollList>()->spacing = u.pixels(10.0f * k);
    list->getComponent<ScrollList>()->wheelStep = u.pixels(48.0f * k);
    // Every row object, also those that show no row now.
    for (const auto& row : list->children().front()->children()) {
        placeRow(screen, *row);
    }
    placeDialog(u, k);
    placeFetching(u, k);
}

void LibraryLayout::placeBar(const UnitLayout& u, float k, float barHeight, float inset) const {
    const float margin = 16.0f * k;
    const float height = theme::touch(64.0f * k);
    const float y = (barHeight - height) / 2.0f;
    const float t = theme::textScale(k, 22.0f);
    placePicture(u, *info, {1.0f, 0.0f}, height, {-inset, y});
    const float freeWidth = 150.0f * t;
    u.placeButton(*freePlay, {1.0f, 0.0f}, {freeWidth, height}, {-(inset + margin + height), y},
                  22.0f * t);
    // The title's text is about 5.8 of its font sizes wide; where it and the
    // button to add a MIDI file do not fit, the button shows only "+" and
    // the title's text shrinks as far as it must.
    const float room = u.width() - 2.0f * inset - 3.0f * margin - height - freeWidth;
    const bool narrow = room - 210.0f * t < 5.8f * theme::fontOf(28.0f * k);
    const float addWidth = narrow ? height : 210.0f * t;
    DesignKit::textOf(*addMidiFile->find("caption")).text = narrow ? "+" : "Add a MIDI file";
    u.placeButton(*addMidiFile, {1.0f, 0.0f}, {addWidth, height},
                  {-(inset + 2.0f * margin + height + freeWidth), y}, (narrow ? 36.0f : 22.0f) * t);
    // The title takes what the buttons leave, up to its own width.
    const float titleWidth = std::min(300.0f * t, room - addWidth);
    u.placeButton(*title, {0.0f, 0.0f}, {titleWidth, height}, {inset, y},
                  theme::fontOf(std::min(28.0f * k, titleWidth / 5.8f)));
    DesignKit::textOf(*title->find("caption")).horizontalAlign = HorizontalAlign::Left;
}

void LibraryLayout::placeDialog(const UnitLayout& u, float k) const {
    const float margin = 16.0f * k;
    const float font = theme::fontOf(22.0f * k);
    const float pad = 24.0f * k;
    const float button = theme::touch(64.0f * k);
    // Room for five lines of message: the contact message on a small phone.
    const float textHeight = 5.0f * 1.25f * font;
    const Vec2 size{std::min(u.width() - 2.0f * margin, 560.0f * k),
                    textHeight + button + 3.0f * pad};
    u.place(*dialog, RectTransform::fill());
    Object& card = *dialog->find("card");
    u.place(card, {0.5f, 0.5f}, size);
    u.corners(card, 1.5f * theme::cornerRadius * k);
    Object& text = *card.find("text");
    u.placeTopLeft(text, {size.x - 2.0f * pad, textHeight}, {pad, pad});
    u.font(DesignKit::textOf(text), font);
    u.placeButton(*card.find("onOk"), {0.5f, 1.0f}, {160.0f * k, button}, {0.0f, -pad},
                  theme::fontOf(24.0f * k));
}

void LibraryLayout::placeFetching(const UnitLayout& u, float k) const {
    const float margin = 16.0f * k;
    const float font = theme::fontOf(22.0f * k);
    const float pad = 24.0f * k;
    const float button = theme::touch(64.0f * k);
    const float textHeight = 1.5f * font;
    const Vec2 size{std::min(u.width() - 2.0f * margin, 560.0f * k),
                    textHeight + button + 3.0f * pad};
    u.place(*fetching, RectTransform::fill());
    Object& card = *fetching->find("card");
    u.place(card, {0.5f, 0.5f}, size);
    u.corners(card, 1.5f * theme::cornerRadius * k);
    Object& text = *card.find("fetchingText");
    u.placeTopLeft(text, {size.x - 2.0f * pad, textHeight}, {pad, pad});
    u.font(DesignKit::textOf(text), font);
    u.placeButton(*card.find("cancelFetch"), {0.5f, 1.0f}, {160.0f * k, button}, {0.0f, -pad},
                  theme::fontOf(24.0f * k));
}

void LibraryLayout::placeRow(const ScreenMetrics& screen, Object& row) {
    const UnitLayout u(screen);
    const float k = scaleOf(u);
    // The list places its rows one below the other: a row keeps its place.
    const RectTransform placed = row.rect;
    if (row.getComponent<UIServerHeaderItem>()) {
        placeHeaderRow(u, k, row);
    } else {
        placeMusicRow(u, k, row);
    }
    row.rect.anchorMin.y = placed.anchorMin.y;
    row.rect.anchorMax.y = placed.anchorMax.y;
    row.rect.pivot.y = placed.pivot.y;
    row.rect.anchoredPosition.y = placed.anchoredPosition.y;
}

void LibraryLayout::placeHeaderRow(const UnitLayout& u, float k, Object& row) {
    const float font = theme::fontOf(22.0f * k);
    u.place(row, band(0.0f, 0.0f, 1.8f * font + 8.0f * k));
    Object& name = *row.find("nameText");
    u.place(name, band(8.0f * k, 8.0f * k, 1.4f * font, 4.0f * k));
    u.font(DesignKit::textOf(name), font);
}

void LibraryLayout::placeMusicRow(const UnitLayout& u, float k, Object& row) {
    const float pad = 12.0f * k;
    const float button = theme::touch(56.0f * k);
    const float t = theme::textScale(k, 22.0f);
    u.place(row, band(0.0f, 0.0f, button + 2.0f * pad));
    u.corners(row, theme::cornerRadius * k);
    placePicture(u, *row.find("openButton"), {0.0f, 0.5f}, button, {pad, 0.0f});
    placePicture(u, *row.find("secondButton"), {1.0f, 0.5f}, button, {-pad, 0.0f});
    const float editWidth = 96.0f * t;
    u.placeButton(*row.find("test"), {1.0f, 0.5f}, {editWidth, button},
                  {-(2.0f * pad + button), 0.0f}, 22.0f * t);
    const MusicRowFit* fit = row.getComponent<MusicRowFit>();
    const bool withEdit = fit && fit->withEdit.value_or(ServerMusicManager::isTestMode);
    const float right = 2.0f * pad + button + (withEdit ? editWidth + pad : 0.0f);
    const float font = theme::fontOf(22.0f * k);
    Object& name = *row.find("nameText");
    u.place(name, band(2.0f * pad + button, right, 1.5f * font));
    u.font(DesignKit::textOf(name), font);
}

} // namespace ks
