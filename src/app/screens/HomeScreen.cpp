#include "app/screens/HomeScreen.h"

#include "app/screens/BundledPieces.h"
#include "app/screens/DesignKit.h"
#include "data/FileParser.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Object.h"

namespace ks {

namespace {

constexpr float rowHeight = 112.0f;

void addRow(Object& list, const BundledPiece& piece, int index) {
    Object& row = list.createChild("pieceRow");
    row.rect =
        RectTransform::at({0.5f, 0.0f}, {1000.0f, rowHeight - 16.0f}, {0.0f, index * rowHeight});
    row.rect.pivot = {0.5f, 0.0f};
    DesignKit::panel(row, theme::card, theme::cornerRadius);
    const MusicMeta meta = FileParser::loadMeta(piece.metaFile);
    DesignKit::label(row, "nameText",
                     RectTransform::at({0.0f, 0.5f}, {720.0f, 50.0f}, {32.0f, -12.0f}),
                     piece.displayName, 28.0f, theme::ink, HorizontalAlign::Left, true);
    DesignKit::label(row, "progressText",
                     RectTransform::at({0.0f, 0.5f}, {720.0f, 32.0f}, {32.0f, 26.0f}),
                     meta.isDone ? "Learned" : "", 22.0f, theme::success, HorizontalAlign::Left);
    Object* rowObject = &row;
    DesignKit::button(row, "openButton",
                      RectTransform::at({1.0f, 0.5f}, {200.0f, 72.0f}, {-24.0f, 0.0f}), "Lesson",
                      theme::accent, theme::white, [rowObject, piece] {
                          GameManager::init(piece.musicFile, piece.metaFile, piece.displayName);
                          rowObject->engine().loadScreen("Game");
                      });
}

} // namespace

void HomeScreen::build(Object& root, const std::string& musicDirectory,
                       const std::string& dataDirectory) {
    DesignKit::panel(root, theme::background);
    DesignKit::label(root, "title",
                     RectTransform::at({0.5f, 0.0f}, {880.0f, 120.0f}, {0.0f, 24.0f}),
                     "Choose a piece", 48.0f, theme::ink, HorizontalAlign::Center, true);
    Object& list = root.createChild("pieces");
    list.rect = RectTransform::fill();
    list.rect.anchorMin = {0.0f, 0.0f};
    list.rect.sizeDelta = {0.0f, -300.0f};
    list.rect.pivot = {0.5f, 0.0f};
    list.rect.anchoredPosition = {0.0f, 160.0f};
    const std::vector<BundledPiece> pieces = BundledPiece::list(musicDirectory, dataDirectory);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        addRow(list, pieces[i], static_cast<int>(i));
    }
    Object* rootObject = &root;
    DesignKit::button(
        root, "freePlay",
        RectTransform::at({0.5f, 1.0f}, {320.0f, theme::buttonHeight}, {0.0f, -40.0f}), "Free play",
        theme::calm, theme::white, [rootObject] { rootObject->engine().loadScreen("FreePlay"); });
}

} // namespace ks
