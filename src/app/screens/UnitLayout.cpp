/*
 * Converts units to pixels with one factor, fixed at construction, so a changed screen needs a new
 * layout. The placing overloads all end in the one taking a RectTransform, which converts once and
 * replaces the object's whole rect. Callers therefore pass units throughout, since pixels would be
 * scaled twice.
 */
#include "app/screens/UnitLayout.h"

#include "app/screens/DesignKit.h"

#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

// The factor must be declared before the sizes, which divide by it: at 2 pixels per unit, 1080
// pixels are 540 units.
UnitLayout::UnitLayout(const ScreenMetrics& screen)
    : pixelsPerUnit_(screen.unitsToPixels(1.0f)),
      width_(static_cast<float>(screen.widthPixels) / pixelsPerUnit_),
      height_(static_cast<float>(screen.heightPixels) / pixelsPerUnit_) {}

void UnitLayout::place(Object& object, RectTransform inUnits) const {
    inUnits.sizeDelta = {pixels(inUnits.sizeDelta.x), pixels(inUnits.sizeDelta.y)};
    inUnits.anchoredPosition = {pixels(inUnits.anchoredPosition.x),
                                pixels(inUnits.anchoredPosition.y)};
    object.rect = inUnits;
}

void UnitLayout::place(Object& object, Vec2 anchor, Vec2 size, Vec2 position) const {
    place(object, RectTransform::at(anchor, size, position));
}

void UnitLayout::placeTopLeft(Object& object, Vec2 size, Vec2 position) const {
    place(object, {0.0f, 0.0f}, size, position);
}

void UnitLayout::placeTopLeft(Object& object, const Rect& box) const {
    placeTopLeft(object, {box.width, box.height}, {box.x, box.y});
}

void UnitLayout::font(Text& label, float units) const {
    label.fontSize = pixels(units);
}

void UnitLayout::placeButton(Object& button, Vec2 anchor, Vec2 size, Vec2 position,
                             float fontUnits) const {
    place(button, anchor, size, position);
    // Half the height caps the radius, so a button 20 units high gets at most 10.
    corners(button, std::min(size.y / 2.0f, theme::cornerRadius));
    // A button without a caption ignores the font size.
    if (Object* caption = button.find("caption")) {
        font(*caption->getComponent<Text>(), fontUnits);
    }
}

void UnitLayout::placeButton(Object& button, const Rect& box, float fontUnits) const {
    placeButton(button, {0.0f, 0.0f}, {box.width, box.height}, {box.x, box.y}, fontUnits);
}

void UnitLayout::corners(Object& object, float units) const {
    object.getComponent<Image>()->cornerRadius = pixels(units);
}

} // namespace ks
