#pragma once

#include "platform/Component.h"
#include "platform/ui/LateLayout.h"

#include <optional>

namespace ks {

class Object;

// Keeps a music row's title clear of the buttons and the progress that the
// library shows or leaves hidden only after the row is made (each time a
// list binds the row to a piece).
class MusicRowFit : public Component, public LateLayout {
public:
    // What a row shows beside its title.
    struct Shape {
        bool edit = false;
        bool remove = false;
        bool progress = false;
        bool operator==(const Shape&) const = default;
    };

    // Design data: the row's edit and remove buttons and its progress label.
    Object* test = nullptr;
    Object* remove = nullptr;
    Object* progress = nullptr;

    // The shape the row was last placed for; until the row shows, room for
    // the edit button is kept whenever test mode is on.
    Shape expected() const;
    void layOutLate() override;

private:
    Shape shown() const;

    std::optional<Shape> placed_;
};

} // namespace ks
