/*
 * Keeps the set of open connections and a count for each address, while a thread shuts down the
 * sockets of those past their deadline. A connection enters through opened(), which also weighs it
 * against the limits, has its deadline moved by setDeadline(), and is freed by closed(). One mutex
 * guards all of this, and the sweep holds it throughout, so no connection can be freed while the
 * sweep looks at it.
 */
#include "server/ConnectionWatch.h"

#include <sys/socket.h>

namespace ks {

namespace {

// How often overdue connections are looked for: a deadline holds to within this.
constexpr std::chrono::milliseconds sweepInterval{200};

} // namespace

// thread_ is the last member declared, so the mutex and the containers exist before watch() starts
// to use them.
ConnectionWatch::ConnectionWatch(std::size_t limit, std::size_t perAddress)
    : limit_(limit), perAddress_(perAddress), thread_([this] { watch(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        // Set under the lock, or the wake-up could fall between the thread's test of stopping_ and
        // its sleep.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (Connection* connection : open_) {
        delete connection;
    }
}

ConnectionWatch::Connection* ConnectionWatch::opened(int socket, std::string address,
                                                     Clock::time_point deadline) {
    auto* connection = new Connection{socket, std::move(address), false, deadline};
    const std::lock_guard lock(mutex_);
    open_.insert(connection);
    const std::size_t fromAddress = ++byAddress_[connection->address];
    // The newcomer is already counted on both sides: with a limit of 2, the third connection is
    // the one marked.
    connection->beyondLimit =
        (limit_ > 0 && open_.size() > limit_) || (perAddress_ > 0 && fromAddress > perAddress_);
    return connection;
}

void ConnectionWatch::closed(Connection* connection) {
    {
        const std::lock_guard lock(mutex_);
        open_.erase(connection);
        const auto count = byAddress_.find(connection->address);
        if (count != byAddress_.end() && --count->second == 0) {
            byAddress_.erase(count);
        }
    }
    delete connection;
}

void ConnectionWatch::setDeadline(Connection* connection, Clock::time_point deadline) {
    const std::lock_guard lock(mutex_);
    connection->deadline = deadline;
}

std::size_t ConnectionWatch::count() const {
    const std::lock_guard lock(mutex_);
    return open_.size();
}

void ConnectionWatch::watch() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, sweepInterval, [this] { return stopping_; })) {
        const auto now = Clock::now();
        for (Connection* connection : open_) {
            if (connection->deadline <= now) {
                // The server's thread sees the end of the stream and closes
                // the connection; the socket is still its own until closed().
                ::shutdown(connection->socket, SHUT_RDWR);
                // Without this each later sweep would shut the same socket down again.
                connection->deadline = Clock::time_point::max();
            }
        }
    }
}

} // namespace ks
