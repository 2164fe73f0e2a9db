#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace ks {

// The open connections of a server: how many there are, in all and from each
// address, and the time by which each must have sent what the server waits
// for (a request head, an upload's body). A connection past its time is shut
// down from a thread of its own, so a client that trickles bytes holds its
// place for a bounded time whatever the HTTP library does.
class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Connection {
        int socket = -1;
        std::string address;
        // Opened beyond a limit: its first request is answered 503 and it is closed.
        bool beyondLimit = false;
        Clock::time_point deadline = Clock::time_point::max();
    };

    // 0: no limit.
    ConnectionWatch(std::size_t limit, std::size_t perAddress);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // The connection lives until closed() is called for it; the socket stays
    // open until then.
    Connection* opened(int socket, std::string address, Clock::time_point deadline);
    void closed(Connection* connection);
    // Clock::time_point::max(): the server waits for nothing of the client.
    void setDeadline(Connection* connection, Clock::time_point deadline);
    std::size_t count() const;

private:
    void watch();

    std::size_t limit_;
    std::size_t perAddress_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::unordered_set<Connection*> open_;
    std::unordered_map<std::string, std::size_t> byAddress_;
    std::thread thread_;
};

} // namespace ks
