#pragma once

#include "platform/Component.h"

#include <optional>

namespace ks {

class Object;

// Keeps a music row's title clear of its edit button, which the library
// shows or leaves hidden only after the row is made.
class MusicRowFit : public Component {
public:
    // Design data: the row's edit button.
    Object* test = nullptr;
    // Whether the row was last placed with room for the edit button; until
    // the row shows, room is kept whenever test mode is on.
    std::optional<bool> withEdit;

    void update() override;
};

} // namespace ks
