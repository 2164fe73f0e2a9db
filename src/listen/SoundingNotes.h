#pragma once

#include "platform/Audio.h"
#include "platform/Time.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace ks {

class Engine;

// The app's own sound as the microphone hears it: wraps the output and
// knows when the app last struck each note. A note heard whose onset comes
// just after the app struck that note is the app's own, not a press (its
// tail makes no new onset, so a learner's strike of a note still ringing
// from the demonstration counts). It can also keep a note unsounded: a note
// played on a real piano already sounds. Frame loop only.
class SoundingNotes final : public AudioDevice {
public:
    // From the app striking a note to the microphone's note being handed
    // over: the speakers' delay, the room, and the detector's own.
    static constexpr double echoSeconds = 0.25;

    SoundingNotes(std::shared_ptr<AudioDevice> inner, const Time& time);
    // Wraps the engine's output; the engine keeps it.
    static SoundingNotes& install(Engine& engine);

    std::unique_ptr<Voice> createVoice(std::string label) override;
    void frameStarted() override;

    // Whether the app struck that note less than echoSeconds ago.
    bool justStruck(const std::string& note) const;
    // The next play of that note's voice in this frame is kept silent.
    void silenceNextPlay(const std::string& note);

    struct State {
        explicit State(const Time& clock) : time(clock) {}
        const Time& time;
        std::map<std::string, double> struckAt;
        std::multiset<std::string> toSilence;
    };

private:
    std::shared_ptr<AudioDevice> inner_;
    // Shared with the voices, which may outlive this device.
    std::shared_ptr<State> state_;
};

} // namespace ks
