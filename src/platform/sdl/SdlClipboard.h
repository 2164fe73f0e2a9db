#pragma once

#include "platform/Clipboard.h"

namespace ks {

// The system clipboard through SDL; needs SDL's video (the window) running.
class SdlClipboard final : public Clipboard {
public:
    // A failure is reported in the log; the clipboard keeps what it had.
    void setText(const std::string& text) override;
    std::string text() const override;
};

} // namespace ks
