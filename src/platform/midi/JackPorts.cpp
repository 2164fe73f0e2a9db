#include "platform/midi/JackPorts.h"

#include <jack/jack.h>

namespace ks {

namespace {

void quiet(const char*) {}

} // namespace

struct JackPorts::Client {
    jack_client_t* handle;
    ~Client() { jack_client_close(handle); }
};

std::unique_ptr<JackPorts> JackPorts::open() {
    // libjack prints every failed connection to stderr; a machine without a
    // server is the usual case, and the caller logs it once.
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_client_t* handle = jack_client_open("keysprout-ports", JackNoStartServer, nullptr);
    if (!handle) {
        return nullptr;
    }
    return std::unique_ptr<JackPorts>(new JackPorts(std::unique_ptr<Client>(new Client{handle})));
}

JackPorts::JackPorts(std::unique_ptr<Client> client) : client_(std::move(client)) {}

JackPorts::~JackPorts() = default;

bool JackPorts::feeds(const std::string& source, const std::string& ourPort) const {
    jack_port_t* port = jack_port_by_name(client_->handle, source.c_str());
    if (!port) {
        return false;
    }
    const char** connections = jack_port_get_all_connections(client_->handle, port);
    bool found = false;
    for (const char** name = connections; name && *name && !found; ++name) {
        const std::string connected(*name);
        found = connected.ends_with(":" + ourPort);
    }
    jack_free(connections);
    return found;
}

} // namespace ks
