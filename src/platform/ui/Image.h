#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

#include <string>

namespace ks {

// A filled rectangle, optionally with a picture and rounded corners.
class Image : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Path of a PNG picture, relative to the assets folder; empty for a plain colour.
    // The picture is tinted by the colour.
    std::string picture;
    float cornerRadius = 0.0f;
    // Whether pointer events can hit this image.
    bool raycastTarget = true;
};

} // namespace ks
