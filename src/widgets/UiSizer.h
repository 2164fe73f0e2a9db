#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace ks {

// Sizes its object's rectangle to percentages of the parent rectangle, one
// frame after the screen starts. On a device it then removes itself; in a
// development preview it registers with OnResizeListener to re-apply the sizes.
class UiSizer : public Component {
public:
    // Editor-set; 0 or less leaves that dimension unchanged.
    int widthPercent = 0;
    int heightPercent = 0;

    void start() override;

    // Sets the explicit size (sizeDelta) to the percentages of the parent's
    // on-screen width and height.
    void doResize();

private:
    Routine sizeOnce();
};

} // namespace ks
