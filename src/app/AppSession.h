#pragma once

#include "app/AppOptions.h"
#include "app/screens/ScreenContext.h"
#include "platform/Engine.h"

#include <memory>

namespace ks {

class CatalogueServer;
struct Microphone;

// What the window app and the headless app set up alike: the engine on the
// data directory, its event system, the catalogue server when none is
// configured, and the screens with what they share.
// Each app adds its own output (window or software canvas, sound card or
// loopback mix) between the two steps.
class AppSession {
public:
    AppSession(const AppOptions& options, std::unique_ptr<Time> time);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    Engine& engine() { return engine_; }
    // The deployment settings the screens get; the catalogue URL is set.
    const Deployment& deployment() const { return context_.deployment; }
    // Loads the screen context and registers the screens by name; the first
    // one is for the app to open.
    void registerScreens();
    // Before registerScreens(): what the screens listen with.
    void setMicrophone(Microphone microphone);

private:
    // Declared first: it serves until the last request of the screens is over.
    std::unique_ptr<CatalogueServer> catalogueServer_;
    // The system's in a window, one in memory headless.
    std::unique_ptr<Clipboard> clipboard_;
    // The screens, which use them, end with the engine.
    std::unique_ptr<Microphone> microphone_;
    ScreenContext context_;
    Engine engine_;
};

} // namespace ks
