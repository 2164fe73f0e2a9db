#pragma once

#include "platform/Component.h"
#include "platform/ui/RowSource.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ks {

class Object;
class ScrollList;
class UIServerMusicItem;

// The library's list view: sections, each a title row and its pieces' rows,
// shown by a scrolling list that makes objects only for the rows in view.
class UIList : public Component, public RowSource {
public:
    // An object template: makes a row (with its row component) below the
    // parent and gives it back.
    using RowTemplate = std::function<Object&(Object& parent)>;
    // Shows a section's piece (by its place in the section) on a row.
    using Binder = std::function<void(UIServerMusicItem& row, std::size_t piece)>;
    struct Section {
        std::string title;
        std::size_t pieces = 0;
        Binder bind;
    };

    // Design data.
    ScrollList* scrollList = nullptr;
    RowTemplate serverMusicItemTemplate;
    RowTemplate serverHeaderItemTemplate;

    // Shows the sections, in order, in place of those shown before.
    void setContent(std::vector<Section> sections);
    // Binds the rows in view again, to show what their pieces show now.
    void rebind();

    std::size_t rowCount() const override { return rows_; }
    std::size_t rowKind(std::size_t row) const override;
    Object& makeRow(Object& parent, std::size_t kind) override;
    void bindRow(Object& object, std::size_t row) override;

private:
    enum Kind : std::size_t { header, piece };
    // The section a row lies in, and the row's place in it (0: the title).
    struct Place {
        const Section* section;
        std::size_t index;
    };
    Place placeOf(std::size_t row) const;
    ScrollList& list() const { return required(scrollList, "scrollList"); }

    std::vector<Section> sections_;
    std::size_t rows_ = 0;
};

} // namespace ks
