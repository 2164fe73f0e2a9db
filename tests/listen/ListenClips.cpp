/*
 * Reads test clips and the notes written down for them, runs a clip through the detector, and
 * counts how far the two agree. detect takes its audio from samplesOf and hands back notes that
 * score pairs with those from truthOf by name and time. The paths start at KS_SOURCE_DIR, so a
 * test gives only a clip's bare name.
 */
#include "listen/ListenClips.h"

#include "data/Pitch.h"
#include "listen/MicrophoneListener.h"
#include "listen/NoteDetector.h"
#include "platform/null/NullAudioInput.h"
#include "platform/sndfile/AudioClipLoader.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace ks::test {

std::string clipPath(const std::string& name) {
    return std::string(KS_SOURCE_DIR) + "/tests/listen/audio/" + name + ".flac";
}

std::vector<StruckNote> truthOf(const std::string& name) {
    std::ifstream in(std::string(KS_SOURCE_DIR) + "/tests/listen/audio/" + name + ".truth");
    if (!in) {
        throw std::runtime_error("no truth for " + name);
    }
    std::vector<StruckNote> notes;
    StruckNote note;
    // A missing file throws above, but a line that does not parse just ends the loop, and the
    // notes read so far are returned.
    while (in >> note.onsetSeconds >> note.name) {
        notes.push_back(note);
    }
    return notes;
}

std::vector<float> samplesOf(const std::string& name, int* sampleRate) {
    const auto clip = AudioClipLoader::load(clipPath(name));
    *sampleRate = clip->sampleRate;
    return clip->samples;
}

std::vector<DetectedNote> detect(const std::string& name, double* tuningCents) {
    int rate = 0;
    const std::vector<float> recorded = samplesOf(name, &rate);
    const std::vector<float> samples =
        NullAudioInput::capture(recorded, rate, MicrophoneListener::sampleRate);
    NoteDetector detector(MicrophoneListener::sampleRate);
    std::vector<DetectedNote> notes;
    detector.feed(samples, notes);
    // finish adds to the same list as feed, and the tuning is read only after both.
    detector.finish(notes);
    if (tuningCents) {
        *tuningCents = detector.tuningCents();
    }
    return notes;
}

Score score(const std::vector<StruckNote>& truth, const std::vector<DetectedNote>& heard) {
    Score result{static_cast<int>(truth.size()), static_cast<int>(heard.size()), 0};
    std::vector<bool> used(heard.size(), false);
    for (const StruckNote& struck : truth) {
        for (std::size_t i = 0; i < heard.size(); ++i) {
            // A heard note is used up by the first struck note it fits: a key struck at 1.00 and
            // 1.05 s but heard once, at 1.04 s, counts as one match, not two.
            if (!used[i] && Pitch::fromMidi(heard[i].midiNote)->name() == struck.name &&
                std::abs(heard[i].onsetSeconds - struck.onsetSeconds) <= 0.08) {
                used[i] = true;
                ++result.matched;
                break;
            }
        }
    }
    return result;
}

} // namespace ks::test
