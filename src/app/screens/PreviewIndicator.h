#pragma once

#include "platform/Component.h"

#include <string>

namespace ks {

class Image;
class ServerMusicManager;
class UIServerMusicItem;

// The picture of a row's preview button: stop while the preview playing is
// the one started from this row, play otherwise.
class PreviewIndicator : public Component {
public:
    // Design data.
    ServerMusicManager* manager = nullptr;
    UIServerMusicItem* row = nullptr;
    Image* image = nullptr;
    std::string playPicture;
    std::string stopPicture;

    void update() override;
};

} // namespace ks
