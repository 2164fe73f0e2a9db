#pragma once

#include "platform/Web.h"

#include <memory>
#include <vector>

namespace ks {

// The web of a headless run: each frame's poll returns only once every
// request under way has finished, so that a request takes one frame on any
// machine and a script's output does not depend on its speed. A request
// still ends at the latest on its own time-out.
class SettledWeb : public Web {
public:
    explicit SettledWeb(std::shared_ptr<Web> inner);

    std::unique_ptr<WebRequest> get(const std::string& url) override;
    std::unique_ptr<WebRequest> postFile(const std::string& url, const WebFilePart& file) override;
    WebResponse getBlocking(const std::string& url) override { return inner_->getBlocking(url); }
    void poll() override;

    // The requests handed out and not yet destroyed.
    using OpenRequests = std::vector<const WebRequest*>;

private:
    std::unique_ptr<WebRequest> tracked(std::unique_ptr<WebRequest> request);

    std::shared_ptr<Web> inner_;
    std::shared_ptr<OpenRequests> open_ = std::make_shared<OpenRequests>();
};

} // namespace ks
