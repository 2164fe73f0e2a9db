/*
 * Compares which of the row's buttons and progress are active with what the row was last placed
 * for, and has it placed again only when they differ.
 */
#include "app/screens/MusicRowFit.h"

#include "app/screens/LibraryLayout.h"
#include "library/ServerMusicManager.h"
#include "platform/Engine.h"
#include "platform/Object.h"

namespace ks {

MusicRowFit::Shape MusicRowFit::expected() const {
    return placed_.value_or(Shape{ServerMusicManager::isTestMode, false, false});
}

MusicRowFit::Shape MusicRowFit::shown() const {
    return {required(test, "test").activeSelf(), required(remove, "remove").activeSelf(),
            required(progress, "progress").activeSelf()};
}

void MusicRowFit::layOutLate() {
    const Shape now = shown();
    // An empty placed_ differs from every shape, so the first call always places the row.
    if (placed_ != now) {
        placed_ = now;
        LibraryLayout::placeRow(engine().screen(), object());
    }
}

} // namespace ks
