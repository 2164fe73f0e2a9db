#pragma once

#include <cstddef>

namespace ks {

class Object;

// The data of a list too long to hold an object per row: a scrolling list
// asks it for objects only for the rows in view, and binds each object it
// reuses to the row it shows now.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual std::size_t rowCount() const = 0;
    // Rows of one kind share their object's shape and height.
    virtual std::size_t rowKind(std::size_t row) const = 0;
    // Makes an object for rows of the kind below the parent.
    virtual Object& makeRow(Object& parent, std::size_t kind) = 0;
    // Shows the row's data on an object made for its kind.
    virtual void bindRow(Object& object, std::size_t row) = 0;
};

} // namespace ks
