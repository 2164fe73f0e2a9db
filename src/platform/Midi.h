#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ks {

// One thing a MIDI input said. Notes are MIDI note numbers (60 is middle C)
// and velocities 1..127; a note on with velocity 0 arrives as a note off.
struct MidiEvent {
    enum class Kind { NoteOn, NoteOff, DeviceAdded, DeviceRemoved };
    Kind kind = Kind::NoteOn;
    int note = 0;
    int velocity = 0;
    // The input device's name for device events, empty for notes.
    std::string device;

    static MidiEvent noteOn(int note, int velocity) { return {Kind::NoteOn, note, velocity, {}}; }
    static MidiEvent noteOff(int note) { return {Kind::NoteOff, note, 0, {}}; }
    static MidiEvent added(std::string device) {
        return {Kind::DeviceAdded, 0, 0, std::move(device)};
    }
    static MidiEvent removed(std::string device) {
        return {Kind::DeviceRemoved, 0, 0, std::move(device)};
    }

    friend bool operator==(const MidiEvent&, const MidiEvent&) = default;
};

// MIDI keyboards: what every input port plays, and devices appearing and
// going away. Back ends hand in events from any thread; the frame loop polls
// once a frame, and the frame's events are then read on its thread.
class Midi {
public:
    virtual ~Midi() = default;

    // Called by the engine once a frame, before the input events: what came
    // in since the last poll becomes this frame's events.
    void poll();
    // This frame's events, in the order they came.
    const std::vector<MidiEvent>& events() const { return frameEvents_; }
    // The input devices connected as of this frame, in the order they came.
    const std::vector<std::string>& devices() const { return devices_; }
    // Called on the handing-in thread after each event, so that a frame loop
    // asleep until its next event wakes for a note. Set it before events come.
    void setWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

protected:
    // Any thread. A note on of velocity 0 is taken as a note off.
    void receive(MidiEvent event);
    // On the frame loop's thread, before the events are taken, e.g. to look
    // for ports that were plugged in.
    virtual void refresh() {}

private:
    void track(const MidiEvent& event);

    std::mutex inboxMutex_;
    std::vector<MidiEvent> inbox_;
    std::vector<MidiEvent> frameEvents_;
    std::vector<std::string> devices_;
    std::function<void()> wakeUp_;
};

} // namespace ks
