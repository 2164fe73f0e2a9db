#include "platform/midi/RtMidiInput.h"

#include "platform/Log.h"
#include "platform/midi/JackPorts.h"

#include <RtMidi.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

namespace ks {

namespace {

using Clock = std::chrono::steady_clock;
// A keyboard plugged in is playing within about this long.
constexpr auto scanPeriod = std::chrono::seconds(1);
constexpr const char* clientName = "keysprout";

} // namespace

struct RtMidiInput::Port {
    RtMidiInput* owner = nullptr;
    std::string device;
    // Our end of the connection, named apart from every other port's.
    std::string localName;
    std::unique_ptr<RtMidiIn> in;
};

struct RtMidiInput::State {
    RtMidi::Api api = RtMidi::LINUX_ALSA;
    // Lists the ports; none without a sequencer or a JACK server.
    std::unique_ptr<RtMidiIn> lister;
    // Through JACK: tells a port that came back under its old name from the
    // one that went.
    std::unique_ptr<JackPorts> jack;
    // By port name: ports have no other name that lasts while they come and go.
    std::map<std::string, std::unique_ptr<Port>> ports;
    // Ports that could not be opened, tried again only once they have gone.
    std::set<std::string> refused;
    Clock::time_point nextScan;
    unsigned int portsOpened = 0;
};

RtMidiInput::RtMidiInput() : state_(std::make_unique<State>()) {
    try {
        state_->lister = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName);
        Log::info("MIDI input through the ALSA sequencer");
    } catch (const RtMidiError& error) {
        if (!openJack(error.getMessage())) {
            return;
        }
    }
    scanPorts();
}

bool RtMidiInput::openJack(const std::string& whyNotAlsa) {
    // RtMidi's JACK client would complain on stderr without a server, so one
    // is looked for first.
    state_->jack = JackPorts::open();
    if (!state_->jack) {
        Log::info("No MIDI input: ", whyNotAlsa, "; no JACK server either");
        return false;
    }
    try {
        state_->lister = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, clientName);
    } catch (const RtMidiError& error) {
        Log::info("No MIDI input: ", whyNotAlsa, "; JACK: ", error.getMessage());
        state_->jack.reset();
        return false;
    }
    state_->api = RtMidi::UNIX_JACK;
    Log::info("MIDI input through JACK (no ALSA sequencer: ", whyNotAlsa, ")");
    return true;
}

// The ports close (their threads end) before the queue they deliver to.
RtMidiInput::~RtMidiInput() = default;

std::optional<MidiEvent> RtMidiInput::decode(std::span<const unsigned char> message) {
    if (message.size() < 3) {
        return std::nullopt;
    }
    const int status = message[0] & 0xF0;
    const int note = message[1] & 0x7F;
    const int velocity = message[2] & 0x7F;
    if (status == 0x90 && velocity > 0) {
        return MidiEvent::noteOn(note, velocity);
    }
    if (status == 0x80 || status == 0x90) {
        return MidiEvent::noteOff(note);
    }
    return std::nullopt;
}

void RtMidiInput::onMessage(double, std::vector<unsigned char>* message, void* data) {
    if (auto event = decode(*message)) {
        const auto* port = static_cast<Port*>(data);
        event->device = port->device;
        port->owner->receive(std::move(*event));
    }
}

void RtMidiInput::refresh() {
    if (state_->lister && Clock::now() >= state_->nextScan) {
        scanPorts();
    }
}

bool RtMidiInput::stillConnected(const Port& port) const {
    return !state_->jack || state_->jack->feeds(port.device, port.localName);
}

void RtMidiInput::scanPorts() {
    state_->nextScan = Clock::now() + scanPeriod;
    std::map<std::string, unsigned int> present;
    try {
        const unsigned int count = state_->lister->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            present.emplace(state_->lister->getPortName(i), i);
        }
    } catch (const RtMidiError& error) {
        Log::info("MIDI ports could not be listed: ", error.getMessage());
        return;
    }
    std::erase_if(state_->refused,
                  [&](const std::string& name) { return !present.contains(name); });
    std::erase_if(state_->ports, [&](const auto& entry) {
        if (present.contains(entry.first) && stillConnected(*entry.second)) {
            return false;
        }
        receive(MidiEvent::removed(entry.first));
        return true;
    });
    for (const auto& [name, index] : present) {
        if (!state_->ports.contains(name) && !state_->refused.contains(name)) {
            openPort(index, name);
        }
    }
}

void RtMidiInput::openPort(unsigned int index, const std::string& name) {
    auto port = std::make_unique<Port>();
    port->owner = this;
    port->device = name;
    port->localName = "keysprout input " + std::to_string(++state_->portsOpened);
    try {
        port->in = std::make_unique<RtMidiIn>(state_->api, clientName);
        port->in->setCallback(&RtMidiInput::onMessage, port.get());
        port->in->openPort(index, port->localName);
    } catch (const RtMidiError& error) {
        Log::info("MIDI device '", name, "' could not be opened: ", error.getMessage());
        state_->refused.insert(name);
        return;
    }
    state_->ports.emplace(name, std::move(port));
    receive(MidiEvent::added(name));
}

} // namespace ks
