#include "platform/Midi.h"

#include <algorithm>

namespace ks {

void Midi::poll() {
    refresh();
    frameEvents_.clear();
    {
        const std::lock_guard lock(inboxMutex_);
        frameEvents_.swap(inbox_);
    }
    for (const MidiEvent& event : frameEvents_) {
        track(event);
    }
}

void Midi::receive(MidiEvent event) {
    if (event.kind == MidiEvent::Kind::NoteOn && event.velocity == 0) {
        event.kind = MidiEvent::Kind::NoteOff;
    }
    {
        const std::lock_guard lock(inboxMutex_);
        inbox_.push_back(std::move(event));
    }
    if (wakeUp_) {
        wakeUp_();
    }
}

void Midi::track(const MidiEvent& event) {
    const auto known = std::find(devices_.begin(), devices_.end(), event.device);
    if (event.kind == MidiEvent::Kind::DeviceAdded && known == devices_.end()) {
        devices_.push_back(event.device);
    } else if (event.kind == MidiEvent::Kind::DeviceRemoved && known != devices_.end()) {
        devices_.erase(known);
    }
}

} // namespace ks
