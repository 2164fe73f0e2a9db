#pragma once

#include "platform/Component.h"

#include <string>

namespace ks {

class Text;

// Lets a label wrap over the lines its box holds, and where its text needs
// more, cuts it to one line ending in "…": a long title then says that it
// goes on instead of dropping words unseen.
class FitOrEllipsis : public Component {
public:
    // Design data: the label on this object.
    Text* text = nullptr;

    void update() override;

private:
    struct Fitted {
        std::string text;
        float fontSize = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        friend bool operator==(const Fitted&, const Fitted&) = default;
    };
    Fitted fitted_;
};

} // namespace ks
