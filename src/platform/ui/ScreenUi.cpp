/*
 * Lays out the engine's tree, then builds its draw list into one reused member, so the next call
 * overwrites it.
 */
#include "platform/ui/ScreenUi.h"

#include "platform/Engine.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Layout.h"

namespace ks {

ScreenUi::ScreenUi(Engine& engine) : engine_(engine), events_(engine) {}

const DrawList& ScreenUi::makeDrawList() {
    Layout::layOutLists(engine_.root());
    DrawListBuilder::build(engine_.root(), engine_.screenRect(), list_);
    return list_;
}

} // namespace ks
