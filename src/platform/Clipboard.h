#pragma once

#include <string>

namespace ks {

// The system clipboard, a platform facility: the desktop back end puts text
// on the system's, headless runs and tests keep it in memory.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

} // namespace ks
