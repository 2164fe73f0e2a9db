/*
 * Boils a draw list down to one 64-bit number. Each item that draws is hashed on its own, and
 * those hashes are mixed in list order, so reordering items changes the result as well.
 */
#include "platform/FrameSignature.h"

#include "platform/DrawList.h"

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
    void add(std::uint64_t v) { add(&v, sizeof v); }
    void add(std::string_view text) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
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

} // namespace

std::uint64_t FrameSignature::of(const DrawList& list) {
    Hash hash;
    for (const DrawItem& item : list.items) {
        // Skipped rather than mixed in as 0, so adding an item that draws nothing keeps the
        // signature.
        if (item.draws()) {
            hash.add(look(item));
        }
    }
    return hash.value();
}

std::uint64_t FrameSignature::look(const DrawItem& item) {
    if (!item.draws()) {
        return 0;
    }
    Hash hash;
    hash.add(static_cast<int>(item.kind));
    hash.add(item.rect);
    // The flag tells an item without a clip from one clipped to an all-zero rectangle.
    hash.add(item.clip.has_value() ? 1 : 0);
    hash.add(item.clip.value_or(Rect{}));
    hash.add(item.color);
    switch (item.kind) {
    case DrawItem::Kind::HitArea:
    case DrawItem::Kind::Fill:
        break;
    case DrawItem::Kind::RoundedFill:
        hash.add(item.cornerRadius);
        break;
    case DrawItem::Kind::Picture:
        hash.add(item.cornerRadius);
        hash.add(item.picture);
        break;
    case DrawItem::Kind::Text:
        hash.add(item.text);
        hash.add(item.fontSize);
        hash.add(item.highlight);
        // Packs the settings into one number: horizontal 1, vertical 2, wrapped and bold give 8 +
        // 4 + 1 + 64 = 77. They stay apart while vertical is below 4 and horizontal below 8.
        hash.add(static_cast<int>(item.horizontalAlign) * 8 +
                 static_cast<int>(item.verticalAlign) * 2 + (item.wrap ? 1 : 0) +
                 (item.bold ? 64 : 0));
        break;
    }
    return hash.value();
}

} // namespace ks
