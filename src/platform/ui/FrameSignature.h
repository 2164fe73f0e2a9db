#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace ks {

class Object;

// A fingerprint of everything a frame of the tree would draw: where the
// visible objects lie and how their images, texts and lists look. Two frames
// with the same fingerprint look the same, so a window can skip redrawing.
class FrameSignature {
public:
    static std::uint64_t of(const Object& root, const Rect& screen);
};

} // namespace ks
