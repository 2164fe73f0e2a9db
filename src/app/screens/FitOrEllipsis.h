#pragma once

#include "platform/Component.h"

#include <string>

namespace ks {

class Text;
class TextMetrics;

// Lets a label wrap over the lines its box holds, and where its text needs
// more, cuts it where it still fits and ends it in "…": a long title then
// says that it goes on instead of dropping words unseen. A text set anew is
// fitted anew, and so is the same text in a box of another size.
class FitOrEllipsis : public Component {
public:
    // Design data: the label on this object.
    Text* text = nullptr;

    void update() override;

    // The longest start of the text that, ending in "…", wraps within the
    // lines of that height and width; the whole text where it fits.
    static std::string fitted(const std::string& whole, TextMetrics& metrics, float fontSize,
                              bool bold, float width, float height);

private:
    struct Fit {
        std::string whole;
        float fontSize = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        friend bool operator==(const Fit&, const Fit&) = default;
    };
    Fit fit_;
    // What this component last showed: a different text was set from outside.
    std::string shown_;
};

} // namespace ks
