#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>

namespace ks {

class Object;

// A fingerprint of everything a frame of the tree would draw: where the
// visible objects lie and how their images, texts and lists look. Two frames
// with the same fingerprint look the same, so a window can skip redrawing.
class FrameSignature {
public:
    static std::uint64_t of(const Object& root, const Rect& screen);
    // What the object itself draws (its images and texts, not its children)
    // at a place on the screen, cut to a clip (none: the whole screen). Equal
    // looks draw equal pixels over equal pixels.
    static std::uint64_t look(const Object& object, const Rect& rect,
                              const std::optional<Rect>& clip);
};

} // namespace ks
