#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace ks::test {

// A TCP socket on 127.0.0.1 at a free port, for the servers that misbehave in
// ways an HTTP library will not: each connection is handed to the handler on
// the server's thread, one at a time, and closed when the handler returns.
class RawTestServer {
public:
    using Handler = std::function<void(int connection)>;

    // Listening only when a handler is given; without one, a connection is refused.
    explicit RawTestServer(Handler handler = {}) : handler_(std::move(handler)) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("no test socket");
        }
        port_ = ntohs(address.sin_port);
        if (handler_) {
            ::listen(socket_, 8);
            thread_ = std::thread([this] { serve(); });
        }
    }
    RawTestServer(const RawTestServer&) = delete;
    RawTestServer& operator=(const RawTestServer&) = delete;
    ~RawTestServer() {
        stopping_ = true;
        // Wakes the accept() of the server's thread.
        ::shutdown(socket_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(socket_);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Reads up to the end of the request's head; false when the client went first.
    static bool readRequestHead(int connection) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return false;
            }
            head.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Waits, reading and dropping what comes, until the client closes the
    // connection (true) or the seconds have passed (false).
    static bool clientClosesWithin(int connection, int seconds) {
        pollfd watched{connection, POLLIN, 0};
        char buffer[1024];
        while (::poll(&watched, 1, seconds * 1000) > 0) {
            if (::recv(connection, buffer, sizeof buffer, 0) <= 0) {
                return true;
            }
        }
        return false;
    }

    static void send(int connection, const std::string& text) {
        ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
    }

private:
    void serve() {
        while (!stopping_) {
            const int connection = ::accept(socket_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            handler_(connection);
            ::close(connection);
        }
    }

    Handler handler_;
    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace ks::test
