/*
 * Builds the screens' objects out of components. panel adds an image to an object that exists
 * already, while label, button, dialog and card create a named child of the parent first. Placing
 * them is left to the caller, except for a button's caption, which fills its button.
 */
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

Text& DesignKit::label(Object& parent, const std::string& name, const std::string& text,
                       const Color& color, HorizontalAlign align, bool bold) {
    Object& object = parent.createChild(name);
    Text& label = object.addComponent<Text>();
    label.text = text;
    label.color = color;
    label.horizontalAlign = align;
    label.bold = bold;
    return label;
}

Button& DesignKit::button(Object& parent, const std::string& name, const std::string& caption,
                          const Color& fill, const Color& ink, std::function<void()> action) {
    Object& object = parent.createChild(name);
    panel(object, fill);
    Button& button = object.addComponent<Button>();
    // An empty function is not added, since calling one would throw.
    if (action) {
        button.addDesignAction(std::move(action));
    }
    if (!caption.empty()) {
        label(object, "caption", caption, ink, HorizontalAlign::Center, true).object().rect =
            RectTransform::fill();
    }
    return button;
}

Object& DesignKit::dialog(Object& parent, const std::string& name) {
    Object& shade = parent.createChild(name);
    panel(shade, theme::shade);
    Object& card = shade.createChild("card");
    panel(card, theme::card);
    // The shade is switched off and returned, not the card on it, so activating the returned
    // object shows the dialog.
    shade.setActive(false);
    return shade;
}

Object& DesignKit::card(Object& parent, const std::string& name) {
    Object& card = parent.createChild(name);
    panel(card, theme::card);
    card.setActive(false);
    return card;
}

// The object must carry a Text, as the pointer is not checked: pass a button's "caption" child,
// not the button.
Text& DesignKit::textOf(Object& object) {
    return *object.getComponent<Text>();
}

} // namespace ks
