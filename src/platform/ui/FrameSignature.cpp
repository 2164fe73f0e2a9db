/*
 * Reduces the object tree to one 64-bit number that stays the same while the hashed state does. A
 * depth-first walk resolves each active object's rectangle against its parent's, hashes the
 * object's own look separately, and mixes that result and its child count into the running hash.
 * Clips are passed down through Layout::childClip. Order counts throughout, so swapping two
 * siblings that look different changes the input to the hash.
 */
#include "platform/ui/FrameSignature.h"

#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <cstring>
#include <string_view>

namespace ks {

namespace {

// FNV-1a over the bytes of each value mixed in.
class Hash {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ = (value_ ^ bytes[i]) * 1099511628211ull;
        }
    }
    void add(float v) { add(&v, sizeof v); }
    void add(int v) { add(&v, sizeof v); }
    void add(std::string_view text) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // feeds different bytes than "a" then "bc".
        add(static_cast<int>(text.size()));
        add(text.data(), text.size());
    }
    void add(const Color& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const Rect& r) {
        add(r.x);
        add(r.y);
        add(r.width);
        add(r.height);
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

// The leading 1, 2 or 3 keeps component types apart; other types add nothing. A new field that
// affects drawing must be mixed in here, or changing it leaves the signature as it was.
void addLook(Hash& hash, const Component& component) {
    if (const auto* image = dynamic_cast<const Image*>(&component)) {
        hash.add(1);
        hash.add(image->color);
        hash.add(image->picture);
        hash.add(image->cornerRadius);
    } else if (const auto* text = dynamic_cast<const Text*>(&component)) {
        hash.add(2);
        hash.add(text->text);
        hash.add(text->fontSize);
        hash.add(text->color);
        hash.add(text->highlight);
        // Packs four settings into one int: wrap in bit 0, vertical from bit 1, horizontal from
        // bit 3, bold in bit 6. Horizontal 1, vertical 2, wrapped and not bold gives 8 + 4 + 1 =
        // 13.
        hash.add(static_cast<int>(text->horizontalAlign) * 8 +
                 static_cast<int>(text->verticalAlign) * 2 + (text->wrap ? 1 : 0) +
                 (text->bold ? 64 : 0));
    } else if (const auto* list = dynamic_cast<const ScrollList*>(&component)) {
        hash.add(3);
        hash.add(list->scrollOffset());
    }
}

void addObject(Hash& hash, const Object& object, const Rect& parent,
               const std::optional<Rect>& clip) {
    if (!object.activeSelf()) {
        return;
    }
    const Rect rect = object.rect.resolve(parent);
    const std::uint64_t look = FrameSignature::look(object, rect, clip);
    hash.add(&look, sizeof look);
    // Counts inactive children too, although they add no look of their own.
    hash.add(static_cast<int>(object.children().size()));
    const std::optional<Rect> inner = Layout::childClip(object, rect, clip);
    for (const auto& child : object.children()) {
        addObject(hash, *child, rect, inner);
    }
}

} // namespace

std::uint64_t FrameSignature::of(const Object& root, const Rect& screen) {
    Hash hash;
    addObject(hash, root, screen, std::nullopt);
    return hash.value();
}

std::uint64_t FrameSignature::look(const Object& object, const Rect& rect,
                                   const std::optional<Rect>& clip) {
    Hash hash;
    hash.add(rect);
    // Tells no clip apart from an empty clip at the origin, which would otherwise both hash as
    // Rect{}.
    hash.add(clip.has_value() ? 1 : 0);
    hash.add(clip.value_or(Rect{}));
    for (const auto& component : object.components()) {
        if (!component->isRemoved()) {
            addLook(hash, *component);
        }
    }
    return hash.value();
}

} // namespace ks
