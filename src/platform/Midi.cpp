/*
 * Carries MIDI events from the threads that hand them in over to the frame loop's thread.
 * receive() puts each event into an inbox guarded by a mutex; poll() swaps that inbox out and
 * passes its events one by one to take(), which updates the device list and the held notes and
 * appends to this frame's events.
 */
#include "platform/Midi.h"

#include <algorithm>

namespace ks {

void Midi::poll() {
    // Runs before the lock is taken: refresh() may hand in events through receive(), which locks
    // the same non-recursive mutex. What it hands in still belongs to this poll.
    refresh();
    std::vector<MidiEvent> arrived;
    {
        const std::lock_guard lock(inboxMutex_);
        arrived.swap(inbox_);
    }
    frameEvents_.clear();
    for (MidiEvent& event : arrived) {
        take(std::move(event));
    }
}

bool Midi::isInstrument(std::string_view device) {
    return !device.starts_with("Midi Through");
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

void Midi::take(MidiEvent event) {
    const auto known = std::find(devices_.begin(), devices_.end(), event.device);
    switch (event.kind) {
    case MidiEvent::Kind::NoteOn:
        held_[event.device].insert(event.note);
        break;
    case MidiEvent::Kind::NoteOff:
        held_[event.device].erase(event.note);
        break;
    case MidiEvent::Kind::DeviceAdded:
        if (known == devices_.end() && isInstrument(event.device)) {
            devices_.push_back(event.device);
        }
        break;
    case MidiEvent::Kind::DeviceRemoved:
        releaseHeldBy(event.device);
        if (known != devices_.end()) {
            devices_.erase(known);
        }
        break;
    }
    frameEvents_.push_back(std::move(event));
}

void Midi::releaseHeldBy(const std::string& device) {
    const auto notes = held_.find(device);
    if (notes == held_.end()) {
        return;
    }
    for (const int note : notes->second) {
        frameEvents_.push_back(MidiEvent::noteOff(note, device));
    }
    held_.erase(notes);
}

} // namespace ks
