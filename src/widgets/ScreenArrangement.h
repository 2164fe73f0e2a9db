#pragma once

#include "platform/Component.h"
#include "platform/ScreenMetrics.h"

#include <functional>
#include <optional>

namespace ks {

// Lays a screen out for the shape and density it is shown on: runs the
// arrangement when the screen's objects are wired, and again whenever the
// screen's size or density has changed since (a resized window), before any
// other component of the screen updates.
class ScreenArrangement : public Component {
public:
    // Editor-set: places the screen's objects for the given metrics.
    std::function<void(const ScreenMetrics&)> arrange;

    void awake() override;
    void update() override;

private:
    void applyIfChanged();

    std::optional<ScreenMetrics> applied_;
};

} // namespace ks
