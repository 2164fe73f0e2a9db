/*
 * Asks the manager afresh on every update, so nothing has to tell the button when a preview starts
 * or ends.
 */
#include "app/screens/PreviewIndicator.h"

#include "library/ServerMusicManager.h"
#include "platform/ui/Image.h"

namespace ks {

void PreviewIndicator::update() {
    const bool playing = required(manager, "manager").isPreviewOf(required(row, "row"));
    required(image, "image").picture = playing ? stopPicture : playPicture;
}

} // namespace ks
