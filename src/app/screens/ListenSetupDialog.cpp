/*
 * Builds a card with a title, a message, a level bar and one button, and lays it out for a given
 * room. build makes the children and gives the setup what it needs to drive them later: the card,
 * the bar and a callback that changes the message and the button's caption. place finds the same
 * children by name, so a name changed in one method must be changed in the other. Card and text
 * are scaled separately, since text need not shrink as far as the card does.
 */
#include "app/screens/ListenSetupDialog.h"

#include "app/screens/DesignKit.h"
#include "app/screens/UnitLayout.h"
#include "listen/ListenSetup.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

namespace {

// Design sizes, in units at scale 1.
constexpr float width = 560.0f;
constexpr float pad = 24.0f;
constexpr float titleFont = 32.0f;
constexpr float messageFont = 26.0f;
constexpr float buttonFont = 28.0f;
constexpr float buttonWidth = 160.0f;
constexpr float levelHeight = 14.0f;
// The message's room: three lines, for the longest of them on a narrow card.
constexpr float messageLines = 3.0f;

float designHeight() {
    return 4.0f * pad + 1.3f * titleFont + messageLines * 1.3f * messageFont + levelHeight +
           theme::buttonHeight;
}

} // namespace

Object& ListenSetupDialog::build(Object& practiceDialog, ListenSetup& setup) {
    Object& card = DesignKit::card(practiceDialog, "listenSetupCard");
    DesignKit::label(card, "title", "Set up listening", theme::ink, HorizontalAlign::Left, true);
    Text& message =
        DesignKit::label(card, "listenSetupMessage", "", theme::ink, HorizontalAlign::Left);
    Object& meter = card.createChild("listenSetupMeter");
    DesignKit::panel(meter, theme::background);
    Object& level = meter.createChild("level");
    DesignKit::panel(level, theme::success);
    // The bar fills its meter except that its right anchor starts at 0, so it has no width yet. An
    // anchor of 0.5 would make it cover half the meter.
    level.rect = RectTransform::fill();
    level.rect.anchorMax.x = 0.0f;
    Text& finish =
        DesignKit::textOf(*DesignKit::button(card, "closeListenSetup", "Skip", theme::calm,
                                             theme::white, [&setup] { setup.close(); })
                               .object()
                               .find("caption"));
    setup.card = &card;
    setup.levelBar = &level;
    // The callback keeps references to the two texts, so it must not be called once the card is
    // gone.
    setup.showMessage = [&message, &finish](const std::string& text, bool done) {
        message.text = text;
        finish.text = done ? "Done" : "Skip";
    };
    return card;
}

void ListenSetupDialog::place(const UnitLayout& u, Object& card, const Rect& room) {
    // As large as the practice card grows, and no larger than the room.
    const float r = std::min({1.5f, room.width / width, room.height / designHeight()});
    // Fonts follow t while gaps, corners and the meter follow r.
    const float t = theme::textScale(r, messageFont);
    const float space = pad * r;
    const float titleHeight = 1.3f * theme::fontOf(titleFont * t);
    // Room for the full three lines is kept whatever the message says, so the card does not change
    // its height as messages come and go.
    const float messageHeight = messageLines * 1.3f * theme::fontOf(messageFont * t);
    const float row = theme::touch(theme::buttonHeight * r);
    const float meterHeight = levelHeight * r;
    // Text scaled larger than the card widens it: with r = 0.5 and t = 0.8 the card is 448 units
    // wide, not 280, unless the room is narrower.
    const Vec2 size{std::min(room.width, width * std::max(r, t)),
                    4.0f * space + titleHeight + messageHeight + meterHeight + row};
    u.placeTopLeft(card, size,
                   {room.x + (room.width - size.x) / 2.0f, room.y + (room.height - size.y) / 2.0f});
    u.corners(card, 1.5f * theme::cornerRadius * r);
    const float inner = size.x - 2.0f * space;
    u.placeTopLeft(*card.find("title"), {inner, titleHeight}, {space, space});
    u.font(DesignKit::textOf(*card.find("title")), theme::fontOf(titleFont * t));
    const float messageTop = 2.0f * space + titleHeight;
    u.placeTopLeft(*card.find("listenSetupMessage"), {inner, messageHeight}, {space, messageTop});
    u.font(DesignKit::textOf(*card.find("listenSetupMessage")), theme::fontOf(messageFont * t));
    const float meterTop = messageTop + messageHeight + space;
    u.placeTopLeft(*card.find("listenSetupMeter"), {inner, meterHeight}, {space, meterTop});
    // Placed from the card's right edge, hence the negative x.
    u.placeButton(*card.find("closeListenSetup"), {1.0f, 0.0f}, {buttonWidth * t, row},
                  {-space, meterTop + meterHeight + space}, buttonFont * t);
}

} // namespace ks
