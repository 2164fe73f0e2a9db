/*
 * Puts a section's title on its row; the label must be set.
 */
#include "library/UIServerHeaderItem.h"

#include "platform/ui/Text.h"

namespace ks {

void UIServerHeaderItem::init(const std::string& s) {
    required(nameText, "nameText").text = s;
}

} // namespace ks
