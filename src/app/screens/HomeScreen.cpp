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
        const float design = 324.0f + 112.0f * static_cast<float>(rows.size());
        const float k = std::min({1.25f, u.width() / 1080.0f, u.height() / design});
        const float t = std::max(k, theme::minFontSize / 22.0f);
        u.place(*title, {0.5f, 0.0f}, {std::min(880.0f, u.width() - 32.0f), 120.0f * k},
                {0.0f, 24.0f * k});
        u.font(*title->getComponent<Text>(), std::max(theme::minFontSize, 48.0f * k));
        const float buttonHeight = std::max(theme::minTouchHeight, theme::buttonHeight * k);
        RectTransform list = RectTransform::fill();
        list.anchorMin = {0.0f, 0.0f};
        list.pivot = {0.5f, 0.0f};
        list.anchoredPosition = {0.0f, 160.0f * k};
        list.sizeDelta = {0.0f, -(200.0f * k + buttonHeight)};
        u.place(*this->list, list);
        const float rowStep = std::max(112.0f * k, 80.0f);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            placeRow(u, *rows[i], k, t, {std::min(1000.0f, u.width() - 32.0f), rowStep - 16.0f},
                     rowStep * static_cast<float>(i));
        }
        u.placeButton(*freePlay, {0.5f, 1.0f}, {320.0f * t, buttonHeight}, {0.0f, -40.0f * k},
                      28.0f * t);
    }

    static void placeRow(const UnitLayout& u, Object& row, float k, float t, Vec2 size, float top) {
        u.place(row, {0.5f, 0.0f}, size, {0.0f, top});
        u.corners(row, theme::cornerRadius);
        const float openWidth = 200.0f * t;
        const float textWidth = size.x - 56.0f * k - openWidth - 16.0f;
        Object& name = *row.find("nameText");
        u.place(name, {0.0f, 0.5f}, {textWidth, 40.0f * t}, {32.0f * k, -12.0f * t});
        u.font(*name.getComponent<Text>(), 28.0f * t);
        Object& progress = *row.find("progressText");
        u.place(progress, {0.0f, 0.5f}, {textWidth, 30.0f * t}, {32.0f * k, 22.0f * t});
        u.font(*progress.getComponent<Text>(), 22.0f * t);
        u.placeButton(*row.find("openButton"), {1.0f, 0.5f},
                      {openWidth, std::max(theme::minTouchHeight, 72.0f * k)}, {-24.0f * k, 0.0f},
                      28.0f * t);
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
    DesignKit::button(row, "openButton", "Lesson", theme::accent, theme::white, [rowObject, piece] {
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
