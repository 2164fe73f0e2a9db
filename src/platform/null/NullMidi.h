#pragma once

#include "platform/Midi.h"

#include <string>

namespace ks {

// MIDI without hardware: tests and the script runner hand in notes and make
// devices come and go. Any thread may call it; the frame loop's next poll
// delivers what was handed in.
class NullMidi final : public Midi {
public:
    void noteOn(int note, int velocity) { receive(MidiEvent::noteOn(note, velocity)); }
    void noteOff(int note) { receive(MidiEvent::noteOff(note)); }
    void connect(const std::string& device) { receive(MidiEvent::added(device)); }
    void disconnect(const std::string& device) { receive(MidiEvent::removed(device)); }
};

} // namespace ks
