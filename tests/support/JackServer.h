#pragma once

#include "support/ProcessGuard.h"

#include <map>
#include <memory>
#include <string>

namespace ks::test {

// The test's own JACK server on the dummy driver (no hardware), under a name
// of its own; clients find it through JACK_DEFAULT_SERVER.
class JackServer {
public:
    // Starts it with its logs in `folder`; whyNot() says why, when it cannot.
    explicit JackServer(const std::string& folder);
    bool running() const { return whyNot_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& name() const { return name_; }
    std::map<std::string, std::string> clientEnvironment() const;
    // The ports that `port` (a full "client:port" name) is connected to,
    // one a line.
    std::string connectionsOf(const std::string& port) const;
    // Waits until `port` is connected to anything; false after `seconds`.
    bool waitForConnection(const std::string& port, double seconds) const;

private:
    std::string jackLsp(const std::string& arguments) const;

    std::string name_;
    std::unique_ptr<ProcessGuard> server_;
    std::string whyNot_;
};

} // namespace ks::test
