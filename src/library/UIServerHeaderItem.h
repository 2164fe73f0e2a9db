#pragma once

#include "platform/Component.h"

#include <string>

namespace ks {

class Text;

// A section title row of the library's list.
class UIServerHeaderItem : public Component {
public:
    // Design data.
    Text* nameText = nullptr;

    void init(const std::string& s);
};

} // namespace ks
