#pragma once

#include "platform/Geometry.h"
#include "platform/ScreenMetrics.h"

#include <array>

namespace ks {

class Object;
class TextMetrics;
class UIEdgeMarker;
class UnitLayout;

// The arrangements of the lesson screen: a landscape one (controls under a
// row of upcoming notes) and a portrait one (the title on its own row, the
// buttons stacked beside the hand). Both grow or shrink their parts with the
// room they have, never below the smallest touch target or text.
class GameLayout {
public:
    // The keyboard's share of the screen's height: what the keyboard was
    // tuned for on a landscape tablet; less on a tall screen, whose narrow
    // keys need no more height and whose buttons need it.
    static int keyboardPercent(const ScreenMetrics& screen);

    // The screen's objects, set by the screen's builder.
    Object* topBar = nullptr;
    Object* toMenu = nullptr;
    Object* title = nullptr;
    Object* progressNotice = nullptr;
    Object* modeButton = nullptr;
    Object* modeCaption = nullptr;
    Object* band = nullptr;
    Object* showPlaying = nullptr;
    Object* nextNotesRow = nullptr;
    std::array<Object*, 6> chips{};
    Object* noteCount = nullptr;
    Object* pieceProgress = nullptr;
    Object* hand = nullptr;
    std::array<Object*, 5> fingers{};
    Object* controls = nullptr;
    std::array<Object*, 3> buttons{};
    Object* practiceButton = nullptr;
    Object* keyboardArea = nullptr;
    Object* countdown = nullptr;
    Object* loadingNotice = nullptr;
    Object* readyDialog = nullptr;
    Object* doneDialog = nullptr;
    Object* pieceProblem = nullptr;
    Object* practiceDialog = nullptr;
    Object* midiIndicator = nullptr;
    // Beside the MIDI badge, towards the screen's middle.
    Object* micIndicator = nullptr;
    // The keyboard's low and high edge markers.
    std::array<UIEdgeMarker*, 2> edgeMarkers{};
    // How the renderer measures text: a box for text is as high as its lines.
    TextMetrics* metrics = nullptr;

    void apply(const ScreenMetrics& screen) const;
    // The keyboard's area spans the screen's width in whole pixels, at the
    // bottom; its explicit size is its size, as the fitting needs.
    static void sizeKeyboardArea(Object& area, const ScreenMetrics& screen);

private:
    // How much the parts are scaled: k for shapes, text for what carries text
    // (it stops shrinking where the text would drop below the smallest size).
    struct Scale {
        float k;
        float text;
    };

    // Each returns the room left for the done card, in units from the
    // screen's top-left: clear of every button and of the keyboard.
    Rect arrangeLandscape(const UnitLayout& u, float upper) const;
    Rect arrangePortrait(const UnitLayout& u, float upper) const;
    void placeBarButtons(const UnitLayout& u, Scale s, float rowHeight) const;
    void placeBand(const UnitLayout& u, float top, float upper) const;
    void placeChips(const UnitLayout& u, float c) const;
    // A thin bar in the middle of its room's height.
    void placePieceProgress(const UnitLayout& u, const Rect& room, float k) const;
    void placeHand(const UnitLayout& u, float scale, float right, float top) const;
    void placeControls(const UnitLayout& u, Scale s, float width, float gap, bool stacked) const;
    void placeCountdown(const UnitLayout& u, float keyboardHeight) const;
    void placeLoadingNotice(const UnitLayout& u, float keyboardHeight) const;
    void placeReadyDialog(const UnitLayout& u, float keyboardHeight, int percent) const;
    // A card of a title, a message of up to messageLines lines and one or two
    // buttons ("toMenu", "practiceAgain"), low in its room; the done
    // card's session "summary" takes the message's last two lines.
    void placeMessageCard(const UnitLayout& u, Object& card, const Rect& room,
                          int messageLines) const;
    // The height of that many lines of text at the font size, in units.
    float linesHeight(const UnitLayout& u, float font, bool bold, int lines = 1) const;
    static Vec2 midiBadgeSize(const UnitLayout& u);
    // In portrait the band's parts leave a strip of this height free above
    // the keys for the badge.
    static float midiBadgeStrip(const UnitLayout& u);
    void placeMidiIndicator(const UnitLayout& u, Vec2 anchor, Vec2 position) const;
    // Over the keyboard area's top corners, below its rail, as large as the
    // MIDI badge grows.
    void placeEdgeMarkers(const UnitLayout& u) const;
};

} // namespace ks
