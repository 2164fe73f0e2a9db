/*
 * Simulates transfers whose length is counted in polls instead of time. A test fills the table
 * with answer(); get() copies the reply into a request that stays pending until poll() has run as
 * often as the reply's frames say, while getBlocking() hands the reply over at once. The mutex
 * guards the table and the record of addresses. The poll counter lies outside it, so get(), poll()
 * and isDone() belong on one thread.
 */
#pragma once

#include "platform/Web.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ks::test {

// What the scripted server answers for an address.
struct Reply {
    // Lets tests write a reply as {404, "Not Found"} or {200, body, 5}. The error stays empty, so
    // any status given here counts as a completed transfer.
    Reply(long status, std::string body, int frames = 1)
        : status(status), body(std::move(body)), frames(frames) {}

    long status = 200;
    std::string body;
    // A transfer error (no connection); the status is then 0.
    std::string error;
    // Frames (polls) until a request of it has finished.
    int frames = 1;

    static Reply refused() {
        Reply reply(0, "");
        reply.error = "Couldn't connect to server: Connection refused";
        return reply;
    }
};

namespace detail {

inline WebResponse responseOf(const Reply& reply) {
    WebResponse response;
    response.status = reply.status;
    response.body.assign(reply.body.begin(), reply.body.end());
    response.error = reply.error;
    return response;
}

class ScriptedRequest final : public WebRequest {
public:
    // Reads the member polls_, not the parameter, which has been moved from by then; polls_ must
    // therefore stay declared before due_. With the counter at 7 and 5 frames the request is done
    // at 12, and with 0 frames it is done at once.
    ScriptedRequest(WebResponse response, std::shared_ptr<const long> polls, int frames)
        : response_(std::move(response)), polls_(std::move(polls)), due_(*polls_ + frames) {}
    bool isDone() const override { return *polls_ >= due_; }
    const WebResponse& response() const override { return response_; }

private:
    WebResponse response_;
    // Shared ownership keeps the counter valid even if the request outlives its ScriptedWeb.
    std::shared_ptr<const long> polls_;
    long due_;
};

} // namespace detail

// A Web that answers from a table of replies and records what was asked.
// An address without a reply is refused.
class ScriptedWeb final : public Web {
public:
    // Replaces an earlier reply for the address. Requests already under way keep the copy they
    // were made with.
    void answer(const std::string& url, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_.insert_or_assign(url, std::move(reply));
    }
    // Returns a copy, so the caller can go through it while a worker adds more.
    std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    int requestsOf(const std::string& url) const;
    void clearRequests() {
        std::lock_guard lock(mutex_);
        requested_.clear();
    }

    std::unique_ptr<WebRequest> get(const std::string& url) override;
    // The file part is ignored: a post is recorded and answered like a get of the same address.
    std::unique_ptr<WebRequest> postFile(const std::string& url, const WebFilePart&) override {
        return get(url);
    }
    WebResponse getBlocking(const std::string& url) override;
    void poll() override { ++*polls_; }

private:
    Reply take(const std::string& url);

    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requested_;
    std::shared_ptr<long> polls_ = std::make_shared<long>(0);
};

inline int ScriptedWeb::requestsOf(const std::string& url) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(requested_.begin(), requested_.end(), url));
}

// Records the address before looking it up, so refused requests count as well. The reply is copied
// out under the lock, since answer() may replace it later.
inline Reply ScriptedWeb::take(const std::string& url) {
    std::lock_guard lock(mutex_);
    requested_.push_back(url);
    const auto it = replies_.find(url);
    return it == replies_.end() ? Reply::refused() : it->second;
}

inline std::unique_ptr<WebRequest> ScriptedWeb::get(const std::string& url) {
    const Reply reply = take(url);
    return std::make_unique<detail::ScriptedRequest>(detail::responseOf(reply), polls_,
                                                     reply.frames);
}

// Ignores the reply's frames and leaves the counter alone, which lets a worker thread call it.
inline WebResponse ScriptedWeb::getBlocking(const std::string& url) {
    return detail::responseOf(take(url));
}

} // namespace ks::test
