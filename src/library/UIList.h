#pragma once

#include "platform/Component.h"

#include <vector>

namespace ks {

class Object;

// The library's list view: the rows shown are exactly the children of its
// container, in child order.
class UIList : public Component {
public:
    // Design data: the container (a scrolling list's content).
    Object* contentParent = nullptr;

    // Shows the rows' objects, in order, in place of the rows shown before.
    void setContent(const std::vector<Component*>& rows);
    // Shows the rows' objects, in order, after the rows shown now.
    void append(const std::vector<Component*>& rows);
    // Destroys every row shown now (at the end of the frame); rows attached
    // later in the same frame stay.
    void resetContent();

private:
    Object& container() const { return required(contentParent, "contentParent"); }
};

} // namespace ks
