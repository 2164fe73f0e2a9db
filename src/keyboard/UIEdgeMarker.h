#pragma once

#include "data/Pitch.h"
#include "platform/Component.h"
#include "platform/Geometry.h"

#include <optional>
#include <utility>
#include <vector>

namespace ks {

class Text;

// Shows at one edge of the keyboard a note lit there whose key is not on
// screen: an arrow toward it and its name, in the colour it was lit with.
// Of several such notes the one lit last shows; with none the marker hides.
class UIEdgeMarker : public Component {
public:
    enum class Side { Low, High };

    Side side = Side::Low;
    // Design data: the arrow and the name.
    Text* label = nullptr;

    // Lights the note (again, in the new colour, when it is lit already).
    void show(Pitch note, const Color& color);
    void hide(Pitch note);
    void hideAll();
    std::optional<Pitch> shownNote() const;
    // "◀ C2" on the low side, "C7 ▶" on the high one.
    static std::string textOf(Side side, Pitch note);

private:
    void refresh();

    std::vector<std::pair<Pitch, Color>> lit_;
};

} // namespace ks
