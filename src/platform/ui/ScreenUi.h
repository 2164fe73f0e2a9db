#pragma once

#include "platform/DrawList.h"
#include "platform/UserInterface.h"
#include "platform/ui/EventSystem.h"

namespace ks {

class Engine;

// The engine's UI layer for the screen's object tree: pointer events go
// through an event system, and each frame's draw list is made after the
// scrolling lists have laid out their rows.
class ScreenUi final : public UserInterface {
public:
    explicit ScreenUi(Engine& engine);

    EventSystem& events() { return events_; }

    void handlePointer(const PointerEvent& event) override { events_.handle(event); }
    const DrawList& makeDrawList() override;

private:
    Engine& engine_;
    EventSystem events_;
    DrawList list_;
};

} // namespace ks
