#include "app/screens/MusicRowFit.h"

#include "app/screens/LibraryLayout.h"
#include "platform/Engine.h"
#include "platform/Object.h"

namespace ks {

void MusicRowFit::update() {
    const bool shown = required(test, "test").activeSelf();
    if (withEdit != shown) {
        withEdit = shown;
        LibraryLayout::placeRow(engine().screen(), object());
    }
}

} // namespace ks
