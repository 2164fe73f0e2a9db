#pragma once

namespace ks {

class Object;

// Draws a screen's object tree once a frame.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void render(Object& root) = 0;
};

} // namespace ks
