#pragma once

#include "platform/Midi.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace ks {

// MIDI without hardware: tests and the script runner hand in notes and make
// devices come and go. Notes are played on the device connected last that is
// still there, as one keyboard plugged in would play them. Any thread may
// call it; the frame loop's next poll delivers what was handed in.
class NullMidi final : public Midi {
public:
    void noteOn(int note, int velocity) { receive(MidiEvent::noteOn(note, velocity, player())); }
    void noteOff(int note) { receive(MidiEvent::noteOff(note, player())); }
    void connect(const std::string& device) {
        {
            const std::lock_guard lock(connectedMutex_);
            connected_.push_back(device);
        }
        receive(MidiEvent::added(device));
    }
    void disconnect(const std::string& device) {
        {
            const std::lock_guard lock(connectedMutex_);
            std::erase(connected_, device);
        }
        receive(MidiEvent::removed(device));
    }

private:
    std::string player() {
        const std::lock_guard lock(connectedMutex_);
        return connected_.empty() ? std::string() : connected_.back();
    }

    std::mutex connectedMutex_;
    std::vector<std::string> connected_;
};

} // namespace ks
