#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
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
    // The input device's name: the one that came or went, or the one that
    // played the note ("" when it is not known).
    std::string device;

    static MidiEvent noteOn(int note, int velocity, std::string device = {}) {
        return {Kind::NoteOn, note, velocity, std::move(device)};
    }
    static MidiEvent noteOff(int note, std::string device = {}) {
        return {Kind::NoteOff, note, 0, std::move(device)};
    }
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
    // in since the last poll becomes this frame's events. A device that goes
    // away releases the notes it still held, just before its removal.
    void poll();
    // This frame's events, in the order they came.
    const std::vector<MidiEvent>& events() const { return frameEvents_; }
    // The instruments connected as of this frame, in the order they came:
    // ports that only pass on what others send (the system's "Midi Through")
    // are no instrument.
    const std::vector<std::string>& devices() const { return devices_; }
    // Called on the handing-in thread after each event, so that a frame loop
    // asleep until its next event wakes for a note. Set it before events come.
    void setWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }
    static bool isInstrument(std::string_view device);

protected:
    // Any thread. A note on of velocity 0 is taken as a note off.
    void receive(MidiEvent event);
    // On the frame loop's thread, before the events are taken, e.g. to look
    // for ports that were plugged in.
    virtual void refresh() {}

private:
    void take(MidiEvent event);
    void releaseHeldBy(const std::string& device);

    std::mutex inboxMutex_;
    std::vector<MidiEvent> inbox_;
    std::vector<MidiEvent> frameEvents_;
    std::vector<std::string> devices_;
    std::function<void()> wakeUp_;
    // The notes each device holds down, to release when it goes away.
    std::map<std::string, std::set<int>> held_;
};

} // namespace ks
