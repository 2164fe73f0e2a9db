#pragma once

#include <cstdint>

namespace ks {

struct DrawItem;
struct DrawList;

// A fingerprint of everything a frame draws. Two frames with the same
// fingerprint look the same, so a window can skip redrawing.
class FrameSignature {
public:
    static std::uint64_t of(const DrawList& list);
    // What one item draws, where, and cut to what. Equal looks draw equal
    // pixels over equal pixels; an item that only takes input has no look.
    static std::uint64_t look(const DrawItem& item);
};

} // namespace ks
