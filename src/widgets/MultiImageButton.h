#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace ks {

// A button that steps through a list of pictures on every click and reports
// the new picture's index. The picture is shown by the Image on the same
// object. onClick is not bound here: the screen's design data binds it to the
// object's Button, like every other button operation.
class MultiImageButton : public Component {
public:
    using Callback = std::function<void(int)>;

    // Editor-set: picture paths (relative to the assets folder) to cycle through.
    std::vector<std::string> sprites;
    int activeImage = 0;
    Callback callback;

    // Shows the picture of activeImage.
    void start() override;

    // Puts sprites[activeImage] on the object's Image. Throws when there is no
    // such picture (the index may come from stored settings) or no Image.
    void showImage();
    void setImage(int index);
    void setCallback(Callback newCallback);
    // Moves to the next picture (after the last comes the first), shows it and
    // reports its index to the callback, if one is set.
    void onClick();
};

} // namespace ks
