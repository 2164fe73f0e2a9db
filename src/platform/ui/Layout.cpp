#include "platform/ui/Layout.h"

#include "platform/Engine.h"
#include "platform/Object.h"

namespace ks {

Rect Layout::screenRect(const Object& object) {
    const Rect parent =
        object.parent() ? screenRect(*object.parent()) : object.engine().screenRect();
    return object.rect.resolve(parent);
}

} // namespace ks
