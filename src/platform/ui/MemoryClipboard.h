#pragma once

#include "platform/Clipboard.h"

namespace ks {

// A clipboard that lives in memory, for headless runs and tests.
class MemoryClipboard final : public Clipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    std::string text() const override { return text_; }

private:
    std::string text_;
};

} // namespace ks
