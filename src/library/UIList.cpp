#include "library/UIList.h"

#include "platform/Object.h"

namespace ks {

void UIList::setContent(const std::vector<Component*>& rows) {
    resetContent();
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
