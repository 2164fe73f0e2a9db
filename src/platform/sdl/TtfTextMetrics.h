#pragma once

#include "platform/TextMetrics.h"
#include "platform/sdl/FontShelf.h"

#include <string>

namespace ks {

// Text measured with the fonts and the wrapping that the renderer draws with.
// It needs no window, so a headless run measures exactly as a window does.
// Without text output (no font) every text measures as empty.
class TtfTextMetrics final : public TextMetrics {
public:
    explicit TtfTextMetrics(std::string assetsDirectory);

    float lineHeight(float fontSize, bool bold) override;
    Vec2 lineSize(std::string_view line, float fontSize, bool bold) override;
    Vec2 wrappedSize(std::string_view text, float fontSize, bool bold, float width) override;

private:
    FontShelf fonts_;
};

} // namespace ks
