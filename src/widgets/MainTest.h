#pragma once

#include "platform/Component.h"

#include <string>

namespace ks {

// A test component whose button loads a screen by name.
class MainTest : public Component {
public:
    void loadScene(const std::string& name);
};

} // namespace ks
