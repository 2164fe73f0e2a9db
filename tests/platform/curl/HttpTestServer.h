#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <thread>

namespace ks::test {

// A cpp-httplib server on 127.0.0.1 at a free port, listening on a thread of
// its own from construction to destruction.
class HttpTestServer {
public:
    explicit HttpTestServer(const std::function<void(httplib::Server&)>& routes) {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Until it runs, connections queue in a short backlog, and stop() would
        // not reach it.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer() {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace ks::test
