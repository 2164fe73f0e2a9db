#include "app/AppSession.h"

#include "app/AppPaths.h"
#include "app/AppScreens.h"
#include "platform/curl/CurlWeb.h"
#include "platform/ui/EventSystem.h"

namespace ks {

AppSession::AppSession(const AppOptions& options, std::unique_ptr<Time> time)
    : engine_(std::move(time), AppPaths::dataDirectory(options)) {
    EventSystem::install(engine_);
    engine_.setWeb(std::make_shared<CurlWeb>());
}

void AppSession::registerScreens() {
    AppScreens::registerAll(engine_, context_);
}

} // namespace ks
