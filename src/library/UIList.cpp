#include "library/UIList.h"

#include "platform/Object.h"

namespace ks {

void UIList::setContent(const std::vector<Component*>& rows) {
    resetContent();
    append(rows);
}

void UIList::append(const std::vector<Component*>& rows) {
    for (Component* row : rows) {
        row->object().setParent(container());
    }
}

void UIList::resetContent() {
    for (const auto& child : container().children()) {
        child->destroy();
    }
}

} // namespace ks
