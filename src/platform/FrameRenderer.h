#pragma once

namespace ks {

struct DrawList;

// Draws a frame's draw list once a frame.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void render(const DrawList& list) = 0;
};

} // namespace ks
