/*
 * Scrolls a content object inside a viewport, taking rows either from the content's children or
 * from a RowSource. With a source, placeRows() computes the row tops from one sample object per
 * kind, layoutContent() finds the range of rows near the view, and bindRange() gives them objects.
 * Row objects move between bound_ (rows in range), looked_ (rows asked for outside it) and spare_
 * (inactive, by kind). Scrolling itself just moves the content; the next layoutContent() rebinds
 * rows. After the source's rows change, setSource() must run before the next layout, because the
 * tops are cached.
 */
#include "platform/ui/ScrollList.h"

#include "platform/Object.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RowSource.h"

#include <algorithm>

namespace ks {

namespace {

// Pins the row to the content's top edge so that y is the distance from there; the horizontal
// placement is left as it was.
void placeAt(Object& row, float y) {
    row.rect.anchorMin.y = 0.0f;
    row.rect.anchorMax.y = 0.0f;
    row.rect.pivot.y = 0.0f;
    row.rect.anchoredPosition.y = y;
}

} // namespace

void ScrollList::awake() {
    if (!content && !object().children().empty()) {
        content = object().children().front().get();
    }
}

void ScrollList::setScrollOffset(float offset) {
    // The limit comes from the last layout's content height, so before the first layout every
    // offset becomes 0.
    offset_ = std::clamp(offset, 0.0f, maxOffset());
    if (content) {
        content->rect.anchoredPosition = {0.0f, -offset_};
    }
}

float ScrollList::maxOffset() const {
    return std::max(0.0f, contentHeight_ - viewportHeight());
}

float ScrollList::viewportHeight() const {
    return Layout::screenRect(object()).height;
}

void ScrollList::layoutContent() {
    if (!content) {
        return;
    }
    if (source_) {
        layOutSourceRows();
    } else {
        stackChildren();
    }
    content->rect.anchorMin = {0.0f, 0.0f};
    content->rect.anchorMax = {1.0f, 0.0f};
    content->rect.pivot = {0.0f, 0.0f};
    content->rect.sizeDelta = {0.0f, contentHeight_};
    // The content may have shrunk below the offset.
    setScrollOffset(offset_);
    placeIndicator();
    if (source_) {
        // Rows in view, and half a view above and below, have objects.
        const float margin = viewportHeight() / 2.0f;
        // Must equal the count that tops_ was built with, as it bounds the searches below. The
        // extra last entry of tops_ is the content's end, not a row, and is left out.
        const std::size_t count = source_->rowCount();
        const auto rowTops = tops_.begin();
        const auto last = rowTops + static_cast<std::ptrdiff_t>(count);
        // Finds the first top beyond the upper edge; the row before it is the one reaching that
        // edge. With rows of 50, no spacing, a view of 200 and offset 300, the edge is 200, the
        // search gives row 5 and first is 4. Near the top the result would be -1, hence the clamp
        // to 0.
        const auto above = std::upper_bound(rowTops, last, offset_ - margin);
        const auto first =
            static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, above - rowTops - 1));
        // One past the last row starting above the lower edge. In the same example the edge is 300
        // + 200 + 100 = 600, so end is 12 and rows 4 to 11 get objects.
        const auto end = static_cast<std::size_t>(
            std::lower_bound(rowTops, last, offset_ + viewportHeight() + margin) - rowTops);
        bindRange(first, end);
    }
}

void ScrollList::placeIndicator() {
    if (!indicator) {
        return;
    }
    const float view = viewportHeight();
    // The half pixel absorbs rounding, and returning when nothing scrolls keeps maxOffset() from
    // being a zero divisor below.
    const bool scrolls = contentHeight_ > view + 0.5f;
    indicator->setActive(scrolls);
    if (!scrolls) {
        return;
    }
    // Long enough to be seen on a long list.
    const float length = std::max(view * view / contentHeight_, std::min(view, 24.0f));
    indicator->rect.anchorMin.y = 0.0f;
    indicator->rect.anchorMax.y = 0.0f;
    indicator->rect.pivot.y = 0.0f;
    indicator->rect.sizeDelta.y = length;
    // Maps the scroll range onto the free part of the bar's track. With a view of 400 and content
    // of 1000 the length is 160; offset 300 of 600 puts the top at 240 * 300 / 600 = 120.
    indicator->rect.anchoredPosition.y = (view - length) * offset_ / maxOffset();
}

void ScrollList::stackChildren() {
    float y = 0.0f;
    bool first = true;
    for (const auto& row : content->children()) {
        if (!row->activeSelf()) {
            continue;
        }
        // Spacing goes between active rows only: heights 30 and 20 with spacing 5 give tops 0 and
        // 35 and a total of 55.
        if (!first) {
            y += spacing;
        }
        first = false;
        placeAt(*row, y);
        y += row->rect.sizeDelta.y;
    }
    contentHeight_ = y;
}

void ScrollList::setSource(RowSource* source) {
    // Runs even for the same source, so that every row is bound afresh to the changed data at the
    // next layout.
    releaseAll();
    if (source != source_) {
        // Objects made for another source's kinds.
        for (auto& objects : spare_) {
            // After releaseAll() the spare lists hold all row objects, the samples included, so
            // this destroys each once and samples_ must be cleared with them.
            for (Object* object : objects) {
                object->destroy();
            }
        }
        spare_.clear();
        samples_.clear();
        kindHeights_.clear();
    }
    source_ = source;
    placesStale_ = true;
    tops_.clear();
}

void ScrollList::layOutSourceRows() {
    // Objects bound for a look last until this point; they are hidden and become available to the
    // rows in range.
    for (const Bound& looked : std::exchange(looked_, {})) {
        release(looked);
    }
    if (placesStale_ || kindsChanged()) {
        placeRows();
    }
}

bool ScrollList::kindsChanged() const {
    if (spacing != laidOutSpacing_) {
        return true;
    }
    for (std::size_t kind = 0; kind < samples_.size(); ++kind) {
        // Only the sample's height speaks for its kind; a different height on another object of
        // that kind goes unnoticed.
        if (samples_[kind] && samples_[kind]->rect.sizeDelta.y != kindHeights_[kind]) {
            return true;
        }
    }
    return false;
}

// Every row's top, from each kind's height: made again only when a height,
// the spacing or the rows change.
void ScrollList::placeRows() {
    const std::size_t count = source_->rowCount();
    tops_.resize(count + 1);
    float y = 0.0f;
    for (std::size_t row = 0; row < count; ++row) {
        const std::size_t kind = source_->rowKind(row);
        // Kinds index these vectors directly, so a gap in the numbering leaves a null sample,
        // which the loops over samples_ check for.
        if (kind >= samples_.size()) {
            samples_.resize(kind + 1, nullptr);
            spare_.resize(kind + 1);
        }
        if (!samples_[kind]) {
            Object& sample = source_->makeRow(*content, kind);
            sample.setActive(false);
            samples_[kind] = &sample;
            // The sample is also an ordinary spare and may later show a row, while samples_ goes
            // on pointing at it for its height.
            spare_[kind].push_back(&sample);
        }
        tops_[row] = y;
        y += samples_[kind]->rect.sizeDelta.y + (row + 1 < count ? spacing : 0.0f);
    }
    tops_[count] = y;
    contentHeight_ = y;
    kindHeights_.resize(samples_.size());
    for (std::size_t kind = 0; kind < samples_.size(); ++kind) {
        kindHeights_[kind] = samples_[kind] ? samples_[kind]->rect.sizeDelta.y : 0.0f;
    }
    laidOutSpacing_ = spacing;
    placesStale_ = false;
}

void ScrollList::bindRange(std::size_t first, std::size_t end) {
    const std::size_t wanted = end > first ? end - first : 0;
    // Bound rows are consecutive, so the count and the first row are enough to tell whether the
    // range changed.
    if (bound_.size() != wanted || (wanted > 0 && bound_.front().row != first)) {
        rebind(first, end);
    }
    // A row's own layout may have moved it (a screen arrangement places rows
    // from their template).
    for (const Bound& bound : bound_) {
        position(*bound.object, bound.row);
    }
}

// The rows still in range keep their objects; those that left give theirs
// to the rows that came.
void ScrollList::rebind(std::size_t first, std::size_t end) {
    std::vector<Bound> kept;
    for (const Bound& bound : bound_) {
        if (bound.row >= first && bound.row < end) {
            kept.push_back(bound);
        } else {
            // All leaving rows are released before any new one is bound. Going from rows 4 to 11
            // to rows 6 to 13, the objects of 4 and 5 are spare by the time 12 and 13 need some.
            release(bound);
        }
    }
    bound_.clear();
    auto next = kept.begin();
    for (std::size_t row = first; row < end; ++row) {
        if (next != kept.end() && next->row == row) {
            bound_.push_back(*next++);
        } else {
            bound_.push_back(bind(row));
        }
    }
}

ScrollList::Bound ScrollList::bind(std::size_t row) {
    const std::size_t kind = source_->rowKind(row);
    // Relies on placeRows() having sized spare_ for this kind.
    std::vector<Object*>& spare = spare_[kind];
    Object* object = nullptr;
    if (spare.empty()) {
        object = &source_->makeRow(*content, kind);
    } else {
        object = spare.back();
        spare.pop_back();
    }
    source_->bindRow(*object, row);
    // Has to precede layOutLate(), which skips inactive objects; position() comes last because
    // that layout may move the row.
    object->setActive(true);
    // What the row shows now may change its arrangement: drawn as bound.
    Layout::layOutLate(*object);
    position(*object, row);
    return {row, kind, object};
}

void ScrollList::release(const Bound& bound) {
    bound.object->setActive(false);
    spare_[bound.kind].push_back(bound.object);
}

// The objects go back last row first, so that the rows bound next take them
// in the order they had.
void ScrollList::releaseAll() {
    const std::vector<Bound> bound = std::exchange(bound_, {});
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) {
        release(*it);
    }
    for (const Bound& bound : std::exchange(looked_, {})) {
        release(bound);
    }
}

void ScrollList::position(Object& object, std::size_t row) const {
    placeAt(object, tops_[row]);
}

const ScrollList::Bound* ScrollList::find(const std::vector<Bound>& in, std::size_t row) const {
    const auto it =
        std::find_if(in.begin(), in.end(), [row](const Bound& bound) { return bound.row == row; });
    return it == in.end() ? nullptr : &*it;
}

Object& ScrollList::rowObject(std::size_t row) {
    // Without current places there are no tops to position a row by, nor spare lists to take its
    // object from.
    if (placesStale_) {
        layoutContent();
    }
    if (const Bound* bound = find(bound_, row)) {
        return *bound->object;
    }
    if (const Bound* looked = find(looked_, row)) {
        return *looked->object;
    }
    // One object a kind serves every look: a walk over all rows makes none.
    const std::size_t kind = source_->rowKind(row);
    const auto same = std::find_if(looked_.begin(), looked_.end(),
                                   [kind](const Bound& bound) { return bound.kind == kind; });
    if (same != looked_.end()) {
        // Released just before bind(), the object lies on top of its kind's spares, so bind()
        // takes that same one again.
        release(*same);
        looked_.erase(same);
    }
    looked_.push_back(bind(row));
    return *looked_.back().object;
}

Object& ScrollList::reveal(std::size_t row) {
    // Brings tops_ and kindHeights_ up to date before they are read.
    layoutContent();
    const float top = tops_[row];
    const float bottom = top + kindHeights_[source_->rowKind(row)];
    if (top < offset_) {
        setScrollOffset(top);
    } else if (bottom > offset_ + viewportHeight()) {
        // Aligns the row's bottom with the view's: top 480, height 50 and a view of 200 at offset
        // 300 give 530 - 200 = 330.
        setScrollOffset(bottom - viewportHeight());
    }
    // Binds the rows around the new offset, so rowObject() finds this one among them.
    layoutContent();
    return rowObject(row);
}

void ScrollList::onPointerDown(const PointerEvent& event) {
    // The first pointer down owns the drag; others are ignored until it is released.
    if (dragPointer_ >= 0) {
        return;
    }
    dragPointer_ = event.id;
    dragStartY_ = event.position.y;
    dragStartOffset_ = offset_;
}

void ScrollList::onPointerDrag(const PointerEvent& event) {
    if (event.id == dragPointer_) {
        // Measured from where the drag began rather than added up per move, so clamping at an end
        // loses no distance. Moving from y 500 to 450 scrolls 50 further down the content.
        setScrollOffset(dragStartOffset_ - (event.position.y - dragStartY_));
    }
}

void ScrollList::onPointerUp(const PointerEvent& event) {
    if (event.id == dragPointer_) {
        dragPointer_ = -1;
    }
}

} // namespace ks
