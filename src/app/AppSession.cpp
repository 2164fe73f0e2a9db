#include "app/AppSession.h"

#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "app/SettledWeb.h"
#include "app/screens/MyMusicImport.h"
#include "listen/Microphone.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/curl/CurlWeb.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/TtfTextMetrics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/MemoryClipboard.h"
#include "server/CatalogueServer.h"

namespace ks {

namespace {

// With no catalogue configured the app serves its bundled one to itself: the
// same HTTP path as against a remote server, on this machine only. The
// bundled folder may be installed read-only, so the editor's uploads go to
// the learner's data folder.
std::unique_ptr<CatalogueServer> bundledCatalogueServer(const AppOptions& options) {
    if (!options.deployment.catalogueUrl.empty()) {
        return nullptr;
    }
    auto server = std::make_unique<CatalogueServer>(
        AppPaths::catalogueDirectory(), "127.0.0.1", 0, CatalogueServer::AccessLog{},
        Files::join(AppPaths::dataDirectory(options), "Uploads"));
    Log::info("Serving the bundled catalogue at ", server->baseUrl());
    return server;
}

Deployment servedBy(Deployment deployment, const CatalogueServer* server) {
    if (server) {
        deployment.catalogueUrl = server->baseUrl();
    }
    return deployment;
}

} // namespace

AppSession::AppSession(const AppOptions& options, std::unique_ptr<Time> time)
    : catalogueServer_(bundledCatalogueServer(options)),
      clipboard_(options.headless ? std::unique_ptr<Clipboard>(std::make_unique<MemoryClipboard>())
                                  : std::make_unique<SdlClipboard>()),
      context_{.pianoSamples = {},
               .deployment = servedBy(options.deployment, catalogueServer_.get()),
               .clipboard = clipboard_.get()},
      engine_(std::move(time), AppPaths::dataDirectory(options), AppPaths::settingsFile(options)) {
    EventSystem::install(engine_);
    std::shared_ptr<Web> web = std::make_shared<CurlWeb>();
    // A headless run waits for its requests and its work on other threads: its
    // output is the same on every machine.
    engine_.setWeb(options.headless ? std::make_shared<SettledWeb>(std::move(web)) : web);
    engine_.setSettlesWork(options.headless);
    // The fonts measure alike with or without a window.
    engine_.setTextMetrics(std::make_shared<TtfTextMetrics>(AppPaths::assetsDirectory()));
    if (options.importMidi) {
        MyMusicImport::pending.push_back(
            {*options.importMidi, options.importTrack, options.importTranspose});
    }
}

AppSession::~AppSession() = default;

void AppSession::setMicrophone(Microphone microphone) {
    microphone_ = std::make_unique<Microphone>(std::move(microphone));
    context_.microphone = microphone_.get();
}

void AppSession::registerScreens() {
    AppScreens::registerAll(engine_, context_);
}

} // namespace ks
