#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ks {

class Image;
class ServerMusicManager;

// The picture of a row's preview button: stop while the row's preview is the
// current one, play otherwise. The row learns which preview is its own from
// the controller: the one that becomes current after its press, while it is
// the row pressed last (a catalogue preview becomes current only once its
// download has arrived).
class PreviewIndicator : public Component {
public:
    // Counts the presses of every row of one screen: the latest is the row
    // whose preview comes next.
    using PressCounter = std::shared_ptr<std::int64_t>;

    // Design data.
    ServerMusicManager* manager = nullptr;
    Image* image = nullptr;
    PressCounter presses;
    std::string playPicture;
    std::string stopPicture;

    // The button's design action: runs before the controller's toggle.
    void pressed();
    void update() override;

private:
    std::optional<std::string> preview_;
    // What was current when the row was pressed, while its preview is awaited.
    std::optional<std::optional<std::string>> awaited_;
    std::int64_t press_ = 0;
};

} // namespace ks
