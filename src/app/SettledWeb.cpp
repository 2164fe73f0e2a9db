/*
 * Makes poll wait for the requests handed out by get and postFile. Both wrap the inner web's
 * request in a TrackedRequest, which enters it in a list shared with SettledWeb and takes it out
 * when destroyed. poll then drives the inner web until nothing on that list is unfinished.
 */
#include "app/SettledWeb.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ks {

namespace {

// A request that is counted as open while it lives.
class TrackedRequest final : public WebRequest {
public:
    TrackedRequest(std::unique_ptr<WebRequest> inner,
                   std::shared_ptr<SettledWeb::OpenRequests> open)
        : inner_(std::move(inner)), open_(std::move(open)) {
        // The parameter is moved from by now, so the member supplies the pointer.
        open_->push_back(inner_.get());
    }
    // The body runs before the members are destroyed, so inner_ still gives the address to erase;
    // sharing the list lets a request outlive its SettledWeb.
    ~TrackedRequest() override { std::erase(*open_, inner_.get()); }
    TrackedRequest(const TrackedRequest&) = delete;
    TrackedRequest& operator=(const TrackedRequest&) = delete;

    bool isDone() const override { return inner_->isDone(); }
    const WebResponse& response() const override { return inner_->response(); }

private:
    std::unique_ptr<WebRequest> inner_;
    std::shared_ptr<SettledWeb::OpenRequests> open_;
};

} // namespace

SettledWeb::SettledWeb(std::shared_ptr<Web> inner) : inner_(std::move(inner)) {}

std::unique_ptr<WebRequest> SettledWeb::get(const std::string& url) {
    return tracked(inner_->get(url));
}

std::unique_ptr<WebRequest> SettledWeb::postFile(const std::string& url, const WebFilePart& file) {
    return tracked(inner_->postFile(url, file));
}

std::unique_ptr<WebRequest> SettledWeb::tracked(std::unique_ptr<WebRequest> request) {
    return std::make_unique<TrackedRequest>(std::move(request), open_);
}

void SettledWeb::poll() {
    const auto unfinished = [this] {
        return std::any_of(open_->begin(), open_->end(),
                           [](const WebRequest* request) { return !request->isDone(); });
    };
    inner_->poll();
    while (unfinished()) {
        // The transfers go on in the background; no need to spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        inner_->poll();
    }
}

} // namespace ks
