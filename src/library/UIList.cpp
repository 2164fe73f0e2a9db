/*
 * Maps the scrolling list's flat row numbers onto sections, each a title row followed by its
 * pieces. The content is set first; the scrolling list then asks back for row kinds, new row
 * objects and bindings, and each of those finds its section anew.
 */
#include "library/UIList.h"

#include "library/UIServerHeaderItem.h"
#include "library/UIServerMusicItem.h"
#include "platform/Object.h"
#include "platform/ui/ScrollList.h"

#include <stdexcept>
#include <utility>

namespace ks {

void UIList::setContent(std::vector<Section> sections) {
    sections_ = std::move(sections);
    rows_ = 0;
    for (const Section& section : sections_) {
        rows_ += 1 + section.pieces;
    }
    list().setSource(this);
}

void UIList::rebind() {
    list().setSource(this);
}

// Takes whole sections off the row number until it falls within one. With sections of 3 and 2
// pieces, row 5 becomes 5 - 4 = 1: the second section's first piece. The pointer returned holds
// only until the next setContent.
UIList::Place UIList::placeOf(std::size_t row) const {
    for (const Section& section : sections_) {
        if (row <= section.pieces) {
            return {&section, row};
        }
        row -= 1 + section.pieces;
    }
    throw std::out_of_range("no row " + std::to_string(row) + " in the list");
}

std::size_t UIList::rowKind(std::size_t row) const {
    return placeOf(row).index == 0 ? header : piece;
}

Object& UIList::makeRow(Object& parent, std::size_t kind) {
    const RowTemplate& make = kind == header ? serverHeaderItemTemplate : serverMusicItemTemplate;
    return required(make ? &make : nullptr, kind == header ? "serverHeaderItemTemplate"
                                                           : "serverMusicItemTemplate")(parent);
}

void UIList::bindRow(Object& object, std::size_t row) {
    const Place place = placeOf(row);
    if (place.index == 0) {
        required(object.getComponent<UIServerHeaderItem>(), "serverHeaderItemTemplate")
            .init(place.section->title);
        return;
    }
    auto& item = required(object.getComponent<UIServerMusicItem>(), "serverMusicItemTemplate");
    item.listRow = row;
    place.section->bind(item, place.index - 1);
}

} // namespace ks
