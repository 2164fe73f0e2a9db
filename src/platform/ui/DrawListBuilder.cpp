/*
 * Flattens an object tree into a list of draw items in one walk. add resolves an object's
 * rectangle against its parent's, has addOwn append the object's items, and passes the rectangle
 * and the clip from Layout::childClip on to the children. Later items lie above earlier ones, and
 * hit testing reads the list backwards, which is why an item carries its clip and takesInput
 * besides what it draws.
 */
#include "platform/ui/DrawListBuilder.h"

#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"

namespace ks {

namespace {

// Edges count as inside, so that an empty rectangle at a row still shows its text.
bool meets(const Rect& rect, const Rect& clip) {
    // A rectangle of height 0 at y 10 meets a clip from 10 to 50, as both comparisons allow
    // equality.
    return rect.x <= clip.x + clip.width && clip.x <= rect.x + rect.width &&
           rect.y <= clip.y + clip.height && clip.y <= rect.y + rect.height;
}

// Leaves the kind at DrawItem's default; an item that draws gets its kind from describe
// afterwards.
DrawItem placed(Object& object, const void* id, const Rect& rect, const std::optional<Rect>& clip) {
    DrawItem item;
    item.source = &object;
    item.id = id;
    item.rect = rect;
    item.clip = clip;
    return item;
}

DrawItem::Kind imageKind(const Image& image) {
    // A picture wins over a corner radius, which describe still copies into the item.
    if (!image.picture.empty()) {
        return DrawItem::Kind::Picture;
    }
    return image.cornerRadius > 0.0f ? DrawItem::Kind::RoundedFill : DrawItem::Kind::Fill;
}

void describe(const Image& image, DrawItem& item) {
    item.kind = imageKind(image);
    item.color = image.color;
    item.cornerRadius = image.cornerRadius;
    item.picture = image.picture;
}

void describe(const Text& label, DrawItem& item) {
    item.kind = DrawItem::Kind::Text;
    item.color = label.color;
    item.text = label.text;
    item.fontSize = label.fontSize;
    item.bold = label.bold;
    item.wrap = label.wrap;
    item.ellipsis = label.ellipsis;
    item.horizontalAlign = label.horizontalAlign;
    item.verticalAlign = label.verticalAlign;
    item.highlight = label.highlight;
}

} // namespace

void DrawListBuilder::build(Object& root, const Rect& screen, DrawList& out) {
    out.items.clear();
    add(root, screen, std::nullopt, out);
}

void DrawListBuilder::add(Object& object, const Rect& parentRect, const std::optional<Rect>& clip,
                          DrawList& out) {
    // Returning before the loop over the children drops the whole subtree.
    if (!object.activeSelf() || object.isDestroyed()) {
        return;
    }
    const Rect rect = object.rect.resolve(parentRect);
    // Only the object's own items are skipped here. The children are still visited, since a
    // child's rectangle may reach outside its parent's and into the clip.
    if (!clip || meets(rect, *clip)) {
        addOwn(object, rect, clip, out);
    }
    const std::optional<Rect> inner = Layout::childClip(object, rect, clip);
    for (const auto& child : object.children()) {
        add(*child, rect, inner, out);
    }
}

void DrawListBuilder::addOwn(Object& object, const Rect& rect, const std::optional<Rect>& clip,
                             DrawList& out) {
    // An index rather than an iterator, because push_back may move the items.
    const std::size_t first = out.items.size();
    bool takesInput = false;
    for (const auto& component : object.components()) {
        if (component->isRemoved()) {
            continue;
        }
        DrawItem item = placed(object, component.get(), rect, clip);
        if (const auto* image = dynamic_cast<const Image*>(component.get())) {
            // Noted before the alpha test, so that a fully transparent image can still catch the
            // pointer.
            takesInput = takesInput || image->raycastTarget;
            if (image->color.a > 0.0f) {
                describe(*image, item);
                out.items.push_back(item);
            }
        } else if (const auto* label = dynamic_cast<const Text*>(component.get())) {
            takesInput = takesInput || label->raycastTarget;
            if (!label->text.empty()) {
                describe(*label, item);
                out.items.push_back(item);
            }
        } else if (dynamic_cast<const PointerHandler*>(component.get())) {
            takesInput = true;
        }
    }
    // Nothing was drawn, so no component stands for the area, and the object itself serves as its
    // id.
    if (takesInput && out.items.size() == first) {
        out.items.push_back(placed(object, &object, rect, clip));
    }
    // Set only after all components were seen, since a later one decides for earlier items too: an
    // image without raycastTarget followed by a PointerHandler takes input.
    for (std::size_t i = first; i < out.items.size(); ++i) {
        out.items[i].takesInput = takesInput;
    }
}

} // namespace ks
