#pragma once

#include "platform/Component.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/LateLayout.h"

#include <functional>
#include <string>
#include <vector>

namespace ks {

class Object;
class Text;

// Lays a screen out again when what its layout measures has changed: a
// text whose box follows its length, an object that takes room only while
// it shows. It looks before each draw, so the change shows in its place at once.
class LayoutWatch : public Component, public LateLayout {
public:
    // Design data.
    std::vector<const Text*> texts;
    std::vector<const Object*> shown;
    std::function<void(const ScreenMetrics&)> arrange;

    void layOutLate() override;

private:
    std::vector<std::string> seenTexts_;
    std::vector<bool> seenShown_;
};

} // namespace ks
