#include "app/screens/PreviewIndicator.h"

#include "library/ServerMusicManager.h"
#include "platform/ui/Image.h"

namespace ks {

void PreviewIndicator::pressed() {
    press_ = ++required(presses.get(), "presses");
    awaited_ = required(manager, "manager").currentlyPlayingMusicUrl;
}

void PreviewIndicator::update() {
    const std::optional<std::string>& current =
        required(manager, "manager").currentlyPlayingMusicUrl;
    if (awaited_ && press_ != *presses) {
        // Another row was pressed since: what comes now is its preview.
        awaited_.reset();
    }
    if (awaited_ && current != *awaited_) {
        awaited_.reset();
        if (current) {
            preview_ = current;
        }
    }
    required(image, "image").picture = preview_ && current == preview_ ? stopPicture : playPicture;
}

} // namespace ks
