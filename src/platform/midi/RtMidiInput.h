#pragma once

#include "platform/Midi.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ks {

// MIDI keyboards through the ALSA sequencer, or through JACK where no
// sequencer exists (one info line says which): listens to every input port,
// and looks for ports plugged in or pulled out about once a second. A port
// that went away and came back between two looks is taken as unplugged and
// plugged in again. With neither it writes one info line and has no devices.
class RtMidiInput final : public Midi {
public:
    RtMidiInput();
    ~RtMidiInput() override;
    RtMidiInput(const RtMidiInput&) = delete;
    RtMidiInput& operator=(const RtMidiInput&) = delete;

    // The note on or off in one message of a port (any channel); none for
    // every other message.
    static std::optional<MidiEvent> decode(std::span<const unsigned char> message);

protected:
    void refresh() override;

private:
    struct State;
    struct Port;
    // RtMidi's callback, on its own thread.
    static void onMessage(double timeStamp, std::vector<unsigned char>* message, void* port);
    // The JACK API where the ALSA one cannot be had; false (with the log
    // line) when there is none either.
    bool openJack(const std::string& whyNotAlsa);
    void scanPorts();
    bool stillConnected(const Port& port) const;
    void openPort(unsigned int index, const std::string& name);

    std::unique_ptr<State> state_;
};

} // namespace ks
