/*
 * Runs the first listening dialogue as a small state machine. Beginning it diverts the microphone
 * keyboard's notes to this component; each frame then tracks the level and, after every wait
 * without a C, says what came in. The first C stores the done setting and ends the waiting, but
 * the card stays and the notes remain diverted until close.
 */
#include "listen/ListenSetup.h"

#include "listen/MicrophoneKeyboard.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>

namespace ks {

namespace {

constexpr const char* askText = "Play any C";

// Takes "C4" and turns down "C#4"; a bare "C" without an octave is too short and fails too.
bool isC(const std::string& name) {
    return name.size() >= 2 && name[0] == 'C' && name[1] != '#';
}

} // namespace

bool ListenSetup::isDone(const Settings& settings) {
    return settings.getInt(doneKey, 0) == 1;
}

void ListenSetup::beginFirstTime() {
    if (!isDone(engine().settings())) {
        begin();
    }
}

void ListenSetup::begin() {
    MicrophoneKeyboard& keys = required(microphone, "microphone");
    // Listening has to be switched on before this call; otherwise nothing is shown and the notes
    // keep going to the keys.
    if (!keys.isListening()) {
        return;
    }
    showing_ = true;
    done_ = false;
    loudest_ = 0.0f;
    startedAt_ = engine().time().time();
    // While this callback is set, the keyboard reports names here instead of pressing keys. It
    // captures this component, and close clears it.
    keys.onHeard = [this](const std::string& name) { hear(name); };
    if (covered) {
        covered->setActive(false);
    }
    required(card, "card").setActive(true);
    if (showMessage) {
        showMessage(askText, false);
    }
    wantFrames(true);
    Log::info("listening set-up: play any C");
}

// Closing before a C was heard stores nothing, so beginFirstTime will show the set-up again. The
// guard keeps a second call from uncovering the other card or dropping the frame request again.
void ListenSetup::close() {
    if (!showing_) {
        return;
    }
    showing_ = false;
    wantFrames(false);
    required(microphone, "microphone").onHeard = nullptr;
    required(card, "card").setActive(false);
    if (covered) {
        covered->setActive(true);
    }
}

void ListenSetup::update() {
    if (!showing_) {
        return;
    }
    MicrophoneKeyboard& keys = required(microphone, "microphone");
    if (!keys.isListening()) {
        // The microphone went away: the set-up has nothing to hear.
        close();
        return;
    }
    const float level = keys.level();
    loudest_ = std::max(loudest_, level);
    if (levelBar) {
        const float fill = MicrophoneKeyboard::levelFill(level);
        if (levelBar->rect.anchorMax.x != fill) {
            levelBar->rect.anchorMax.x = fill;
            markChanged();
        }
    }
    // Begun at 10.0 s, the first message comes on the first frame from 16.0 s on, and the next at
    // least 6 s after that.
    if (!done_ && engine().time().time() - startedAt_ >= patienceSeconds) {
        tellWhatCameIn();
    }
}

// What came in over the last wait; the next wait starts afresh.
void ListenSetup::tellWhatCameIn() {
    // Judged before the peak is reset below, so each message speaks of its own wait only.
    const bool silent = loudest_ < silenceLevel;
    startedAt_ = engine().time().time();
    loudest_ = 0.0f;
    const std::string message =
        silent ? "Nothing heard: is the microphone on and near the piano? Play any C"
               : "Only noise heard: move the microphone nearer the piano and play any C";
    Log::info("listening set-up: ", silent ? "nothing heard" : "only noise heard");
    if (showMessage) {
        showMessage(message, false);
    }
    markChanged();
}

void ListenSetup::hear(const std::string& name) {
    if (done_) {
        return;
    }
    if (!isC(name)) {
        Log::info("listening set-up: heard ", name, ", not a C");
        if (showMessage) {
            showMessage("That was " + name + ": play any C", false);
        }
        markChanged();
        return;
    }
    // The current level counts too: the peak may have just been reset, or this frame's level not
    // yet taken in.
    const bool quiet = std::max(loudest_, required(microphone, "microphone").level()) < quietLevel;
    const std::string message =
        "Heard " + name + ", " + tuningText() +
        (quiet ? ". Quiet: move the microphone nearer the piano" : ". The level is good");
    Log::info("listening set-up: heard ", name, ", tuning ",
              static_cast<int>(std::lround(required(microphone, "microphone").tuningCents())),
              " cents", quiet ? ", quiet" : "");
    // Stored for a quiet C as well: the advice to move the microphone does not hold the set-up
    // open.
    engine().settings().setInt(doneKey, 1);
    done_ = true;
    if (showMessage) {
        showMessage(message, true);
    }
    markChanged();
}

std::string ListenSetup::tuningText() const {
    const int cents =
        static_cast<int>(std::lround(required(microphone, "microphone").tuningCents()));
    if (std::abs(cents) < 5) {
        return "the piano is in tune";
    }
    return "the piano is " + std::to_string(std::abs(cents)) + " cents " +
           (cents > 0 ? "sharp" : "flat");
}

} // namespace ks
