/*
 * Prints the notes heard in a recording by bringing the decoded clip to the listener's sample
 * rate, running it through one detector in a single piece and writing each note found as a line; a
 * failed load is reported on the error stream and gives status 1.
 */
#include "app/FileDetection.h"

#include "data/Pitch.h"
#include "listen/MicrophoneListener.h"
#include "listen/NoteDetector.h"
#include "platform/null/NullAudioInput.h"
#include "platform/sndfile/AudioClipLoader.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace ks {

int detectFile(const std::string& path, std::ostream& out, std::ostream& errors) {
    std::shared_ptr<const AudioClip> clip;
    try {
        clip = AudioClipLoader::load(path);
    } catch (const std::exception& error) {
        errors << "keysprout: cannot read the recording " << path << ": " << error.what() << '\n';
        return 1;
    }
    // Through the microphone's own path: the rate it is read at, then the detector.
    const std::vector<float> samples =
        NullAudioInput::capture(clip->samples, clip->sampleRate, MicrophoneListener::sampleRate);
    NoteDetector detector(MicrophoneListener::sampleRate);
    std::vector<DetectedNote> notes;
    detector.feed(samples, notes);
    // Called after the last samples, and on the same list, so notes the detector adds at the end
    // are printed too.
    detector.finish(notes);
    for (const DetectedNote& note : notes) {
        char seconds[32];
        // An onset of 1.5 seconds prints as "1.500".
        std::snprintf(seconds, sizeof seconds, "%.3f", note.onsetSeconds);
        out << seconds << ' ' << Pitch::fromMidi(note.midiNote)->name() << '\n';
    }
    return 0;
}

} // namespace ks
