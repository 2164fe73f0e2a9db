/*
 * Builds the list of bundled pieces with a free-play button below it, and arranges them for the
 * screen's size. Pressing a row's button fills GameManager's hand-over fields and loads the lesson
 * screen; free play loads its own screen without them. HomeLayout collects the objects while they
 * are built, and a copy of it does the placing whenever the screen is arranged.
 */
#include "app/screens/HomeScreen.h"

#include "app/screens/BundledPieces.h"
#include "app/screens/DesignKit.h"
#include "app/screens/UnitLayout.h"
#include "data/FileParser.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "widgets/ScreenArrangement.h"

#include <algorithm>
#include <cmath>

namespace ks {

namespace {

// The home screen's objects and their arrangement: a title, one row per
// piece, the free-play button at the bottom; rows and buttons shrink on a
// small screen down to the smallest touch target and text.
struct HomeLayout {
    Object* title = nullptr;
    Object* list = nullptr;
    std::vector<Object*> rows;
    Object* freePlay = nullptr;

    void apply(const ScreenMetrics& screen) const {
        const UnitLayout u(screen);
        // Spaces scale by k, texts by t. A screen of 540 by 960 units gives k = min(1.25, 0.5,
        // 1.33) = 0.5. There t may stay larger than k, so that a 22-unit text never falls below
        // the smallest font size.
        const float k = std::min({1.25f, u.width() / 1080.0f, u.height() / 720.0f});
        const float t = std::max(k, theme::minFontSize / 22.0f);
        u.place(*title, {0.5f, 0.0f}, {std::min(880.0f, u.width() - 32.0f), 120.0f * t},
                {0.0f, 24.0f * k});
        u.font(*title->getComponent<Text>(), 48.0f * t);
        const float buttonHeight = std::max(theme::minTouchHeight, theme::buttonHeight * k);
        RectTransform list = RectTransform::fill();
        list.anchorMin = {0.0f, 0.0f};
        list.pivot = {0.5f, 0.0f};
        list.anchoredPosition = {0.0f, 160.0f * k};
        // The list starts 160k from the top and is 200k plus the button's height shorter than the
        // screen, so it ends 40k plus that height above the bottom, exactly where the free-play
        // button begins.
        list.sizeDelta = {0.0f, -(200.0f * k + buttonHeight)};
        u.place(*this->list, list);
        float top = 0.0f;
        for (Object* row : rows) {
            top += placeRow(u, *row, k, t, std::min(1000.0f, u.width() - 32.0f), top) + 16.0f * k;
        }
        u.placeButton(*freePlay, {0.5f, 1.0f}, {320.0f * t, buttonHeight}, {0.0f, -40.0f * k},
                      28.0f * t);
    }

    // Places a row at the top given, as wide as given; returns its height,
    // which leaves room for as many lines as the name seems to need.
    static float placeRow(const UnitLayout& u, Object& row, float k, float t, float width,
                          float top) {
        const float openWidth = 160.0f * t;
        // The name gets what is left after the margins (32k at the left, 24k at the right), the
        // button and a gap of 16.
        const float textWidth = width - 56.0f * k - openWidth - 16.0f;
        Object& name = *row.find("nameText");
        Text& nameText = *name.getComponent<Text>();
        const float nameFont = 28.0f * t;
        // A bold glyph of this font is about 0.65 of its size wide on average,
        // and wrapping at spaces leaves some of each line empty.
        const float lines =
            std::ceil(static_cast<float>(nameText.text.size()) * 0.75f * nameFont / textWidth);
        // With k and t at 1 and a row 1000 wide, a name of 40 characters needs 840 of the 768
        // units there are, so it gets two lines and a height of 72.8. An empty name still gets one
        // line, a very long one no more than four.
        const float nameHeight = (1.2f * std::clamp(lines, 1.0f, 4.0f) + 0.2f) * nameFont;
        const float progressHeight = 30.0f * t;
        const float height = std::max(96.0f * k, nameHeight + progressHeight + 16.0f * k);
        u.place(row, {0.5f, 0.0f}, {width, height}, {0.0f, top});
        u.corners(row, theme::cornerRadius);
        u.placeTopLeft(name, {textWidth, nameHeight},
                       {32.0f * k, (height - nameHeight - progressHeight) / 2.0f});
        u.font(nameText, nameFont);
        // The progress starts where the name's box ends, so the two are centred in the row as one
        // block.
        Object& progress = *row.find("progressText");
        u.placeTopLeft(progress, {textWidth, progressHeight},
                       {32.0f * k, (height + nameHeight - progressHeight) / 2.0f});
        u.font(*progress.getComponent<Text>(), 22.0f * t);
        u.placeButton(*row.find("openButton"), {1.0f, 0.5f},
                      {openWidth, std::max(theme::minTouchHeight, 72.0f * k)}, {-24.0f * k, 0.0f},
                      28.0f * t);
        return height;
    }
};

Object& addRow(Object& list, const BundledPiece& piece) {
    Object& row = list.createChild("pieceRow");
    DesignKit::panel(row, theme::card);
    const MusicMeta meta = FileParser::loadMeta(piece.metaFile);
    DesignKit::label(row, "nameText", piece.displayName, theme::ink, HorizontalAlign::Left, true);
    DesignKit::label(row, "progressText", meta.isDone ? "Learned" : "", theme::success,
                     HorizontalAlign::Left);
    Object* rowObject = &row;
    // The piece is captured by value, since the button outlives the list that build loops over.
    DesignKit::button(row, "openButton", "Lesson", theme::accent, theme::white, [rowObject, piece] {
        // The fields must be filled before the screen is loaded, because the lesson reads its
        // piece from them.
        GameManager::init(piece.musicFile, piece.metaFile, piece.displayName);
        rowObject->engine().loadScreen("Game");
    });
    return row;
}

} // namespace

void HomeScreen::build(Object& root, const std::string& musicDirectory,
                       const std::string& dataDirectory) {
    DesignKit::panel(root, theme::background);
    HomeLayout layout;
    layout.title = &DesignKit::label(root, "title", "Choose a piece", theme::ink,
                                     HorizontalAlign::Center, true)
                        .object();
    layout.list = &root.createChild("pieces");
    for (const BundledPiece& piece : BundledPiece::list(musicDirectory, dataDirectory)) {
        layout.rows.push_back(&addRow(*layout.list, piece));
    }
    Object* rootObject = &root;
    layout.freePlay =
        &DesignKit::button(root, "freePlay", "Free play", theme::calm, theme::white, [rootObject] {
             rootObject->engine().loadScreen("FreePlay");
         }).object();
    root.addComponent<ScreenArrangement>().arrange = [layout](const ScreenMetrics& screen) {
        layout.apply(screen);
    };
}

} // namespace ks
