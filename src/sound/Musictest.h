#pragma once

#include "platform/Component.h"
#include "sound/Piano.h"

namespace ks {

// Plays the piano from the computer keyboard: "z" sounds D1 and "x" F3.
class Musictest : public Component {
public:
    Piano* piano = nullptr;

    void update() override;

private:
    Piano& target() const;
};

} // namespace ks
