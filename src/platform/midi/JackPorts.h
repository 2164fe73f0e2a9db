#pragma once

#include <memory>
#include <string>

namespace ks {

// A quiet look at a running JACK server's MIDI ports, beside RtMidi's own
// clients: whether a server is there at all, and whether a port we listen to
// is still the one we connected to. A port that goes away and comes back
// under the same name keeps its name (and even its number), but the new one
// is connected to nothing.
class JackPorts {
public:
    // None when no JACK server runs; libjack's complaints are not printed.
    static std::unique_ptr<JackPorts> open();
    ~JackPorts();
    JackPorts(const JackPorts&) = delete;
    JackPorts& operator=(const JackPorts&) = delete;

    // The port `source` exists and feeds a port of ours named `ourPort`
    // (the short name, after the client's "name:").
    bool feeds(const std::string& source, const std::string& ourPort) const;

private:
    struct Client;
    explicit JackPorts(std::unique_ptr<Client> client);

    std::unique_ptr<Client> client_;
};

} // namespace ks
