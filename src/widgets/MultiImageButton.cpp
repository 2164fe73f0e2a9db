/*
 * Keeps the object's Image in step with activeImage. start, setImage and onClick all go through
 * showImage, which checks both the index and the Image before it writes, so a failure leaves the
 * shown picture as it was.
 */
#include "widgets/MultiImageButton.h"

#include "platform/Object.h"
#include "platform/ui/Image.h"

#include <stdexcept>

namespace ks {

void MultiImageButton::start() {
    showImage();
}

void MultiImageButton::showImage() {
    if (activeImage < 0 || static_cast<std::size_t>(activeImage) >= sprites.size()) {
        throw std::out_of_range("MultiImageButton '" + object().name() + "' has no picture " +
                                std::to_string(activeImage) + " (it has " +
                                std::to_string(sprites.size()) + ")");
    }
    auto* image = object().getComponent<Image>();
    if (!image) {
        throw std::logic_error("MultiImageButton '" + object().name() + "' has no Image");
    }
    image->picture = sprites[static_cast<std::size_t>(activeImage)];
}

void MultiImageButton::setImage(int index) {
    activeImage = index;
    showImage();
}

void MultiImageButton::setCallback(Callback newCallback) {
    callback = std::move(newCallback);
}

void MultiImageButton::onClick() {
    ++activeImage;
    // With three pictures, index 2 steps to 3, which is past 2 and wraps to 0. An empty list also
    // gives 0, and showImage then throws before the callback is reached.
    if (activeImage > static_cast<int>(sprites.size()) - 1) {
        activeImage = 0;
    }
    showImage();
    if (callback) {
        callback(activeImage);
    }
}

} // namespace ks
