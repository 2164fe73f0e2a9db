#include "app/screens/DesignKit.h"

#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace ks {

Image& DesignKit::panel(Object& object, const Color& color, float cornerRadius) {
    Image& image = object.addComponent<Image>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    return image;
}

Text& DesignKit::label(Object& parent, const std::string& name, const RectTransform& rect,
                       const std::string& text, float fontSize, const Color& color,
                       HorizontalAlign align, bool bold) {
    Object& object = parent.createChild(name);
    object.rect = rect;
    Text& label = object.addComponent<Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.horizontalAlign = align;
    label.bold = bold;
    return label;
}

Button& DesignKit::button(Object& parent, const std::string& name, const RectTransform& rect,
                          const std::string& caption, const Color& fill, const Color& ink,
                          std::function<void()> action) {
    Object& object = parent.createChild(name);
    object.rect = rect;
    panel(object, fill, theme::cornerRadius);
    Button& button = object.addComponent<Button>();
    button.addDesignAction(std::move(action));
    if (!caption.empty()) {
        label(object, "caption", RectTransform::fill(), caption, 28.0f, ink,
              HorizontalAlign::Center, true);
    }
    return button;
}

Object& DesignKit::dialog(Object& parent, const std::string& name, Vec2 cardSize) {
    Object& shade = parent.createChild(name);
    shade.rect = RectTransform::fill();
    panel(shade, theme::shade);
    Object& card = shade.createChild("card");
    card.rect = RectTransform::at({0.5f, 0.5f}, cardSize);
    panel(card, theme::card, theme::cornerRadius * 1.5f);
    shade.setActive(false);
    return shade;
}

} // namespace ks
