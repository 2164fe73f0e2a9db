#pragma once

#include "app/AppOptions.h"
#include "app/screens/ScreenContext.h"

namespace ks {

class Engine;

// The app's screens, registered by name, and the first one to show.
class AppScreens {
public:
    // Loads what every screen shares (the piano samples) and registers the
    // screens. The context must outlive the engine's screens.
    static void registerAll(Engine& engine, ScreenContext& context);
    // The lesson given on the command line, free play, or the library.
    static void openFirst(Engine& engine, const AppOptions& options);
};

} // namespace ks
