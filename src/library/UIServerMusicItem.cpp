/*
 * Fills a row object that is used again for other pieces as the list scrolls, so each call
 * replaces all that the previous piece left: label, progress, and button actions and visibility.
 */
#include "library/UIServerMusicItem.h"

#include "library/PieceProgress.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <utility>

namespace ks {

void UIServerMusicItem::initialize(const std::string& id, const std::string& name) {
    this->id = id;
    required(nameText, "nameText").text = name;
}

void UIServerMusicItem::setButton1(Action action) {
    bind(openButton, "openButton", std::move(action));
}

void UIServerMusicItem::setButton2(Action action) {
    bind(secondButton, "secondButton", std::move(action));
}

void UIServerMusicItem::setTestButton(Action action) {
    bind(test, "test", std::move(action));
}

void UIServerMusicItem::setRemoveButton(Action action) {
    bind(removeButton, "removeButton", std::move(action));
}

// Label and bar are switched separately: a piece may have text to show but no share. The fill then
// goes to 0 rather than keeping the last piece's width.
void UIServerMusicItem::showProgress(const PieceProgress& progress) {
    Text& label = required(progressText, "progressText");
    label.text = progress.label();
    label.object().setActive(progress.shown());
    required(progressBar, "progressBar").setActive(progress.share.has_value());
    required(progressFill, "progressFill").rect.anchorMax.x = progress.share.value_or(0.0f);
}

void UIServerMusicItem::bind(Button* button, std::string_view field, Action action) {
    Button& target = required(button, field);
    target.object().setActive(static_cast<bool>(action));
    // Without this, one press would also run the actions of pieces bound earlier.
    target.removeAllCodeActions();
    // The button lies inside this row and ends with it.
    target.addAction([this, action = std::move(action)] {
        // Calling an empty std::function throws, so the handler of a hidden button checks first.
        if (action) {
            action(*this);
        }
    });
}

} // namespace ks
