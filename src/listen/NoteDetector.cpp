#include "listen/NoteDetector.h"

#include "data/KeyList.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ks {

namespace {

constexpr uint_t onsetWindow = 1024;
constexpr uint_t pitchWindow = 1024;
// Hops kept: more than the onset detector's lag.
constexpr std::size_t recentHops = 16;
// Quieter than this is silence to both.
constexpr smpl_t silenceDb = -50.0f;
// Readings further apart than this are not one note.
constexpr double maximumSpread = 0.5;
// A struck string holds its pitch; a voice glides more than this (semitones)
// over the hops read.
constexpr double maximumGlide = 0.15;
// A key struck again makes the sound louder by this factor at least
// (1.2 dB); an onset found in a held note's ringing does not.
constexpr float leastRise = 1.15f;
// Further than this from the instrument's semitones is not a note of it.
constexpr double maximumCents = 40.0;

// From -50 dB (just above 0) to full scale (1).
float velocityOf(float peak) {
    const float db = 20.0f * std::log10(std::max(peak, 1e-6f));
    return std::clamp((db - silenceDb) / -silenceDb, 0.01f, 1.0f);
}

} // namespace

struct NoteDetector::Aubio {
    aubio_onset_t* onset = nullptr;
    aubio_pitch_t* pitch = nullptr;
    fvec_t* input = nullptr;
    fvec_t* onsetOut = nullptr;
    fvec_t* pitchOut = nullptr;

    explicit Aubio(int sampleRate) {
        const auto rate = static_cast<uint_t>(sampleRate);
        onset = new_aubio_onset("specflux", onsetWindow, hopSize, rate);
        pitch = new_aubio_pitch("yinfft", pitchWindow, hopSize, rate);
        input = new_fvec(hopSize);
        onsetOut = new_fvec(1);
        pitchOut = new_fvec(1);
        if (!onset || !pitch || !input || !onsetOut || !pitchOut) {
            release();
            throw std::runtime_error("cannot set up the note detector");
        }
        aubio_onset_set_silence(onset, silenceDb);
        aubio_onset_set_minioi_ms(onset, 90.0f);
        aubio_pitch_set_unit(pitch, "midi");
        aubio_pitch_set_silence(pitch, silenceDb);
    }
    Aubio(const Aubio&) = delete;
    Aubio& operator=(const Aubio&) = delete;
    ~Aubio() { release(); }

    void release() {
        if (onset)
            del_aubio_onset(onset);
        if (pitch)
            del_aubio_pitch(pitch);
        if (input)
            del_fvec(input);
        if (onsetOut)
            del_fvec(onsetOut);
        if (pitchOut)
            del_fvec(pitchOut);
    }
};

NoteDetector::NoteDetector(int sampleRate)
    : sampleRate_(sampleRate), aubio_(std::make_unique<Aubio>(sampleRate)) {
    hop_.reserve(hopSize);
}

NoteDetector::~NoteDetector() = default;

void NoteDetector::feed(std::span<const float> samples, std::vector<DetectedNote>& notes) {
    for (const float sample : samples) {
        hop_.push_back(sample);
        if (hop_.size() == hopSize) {
            processHop(notes);
            hop_.clear();
        }
    }
}

void NoteDetector::finish(std::vector<DetectedNote>& notes) {
    const std::vector<float> silence(static_cast<std::size_t>(hopSize * (pitchHops + 1)), 0.0f);
    feed(silence, notes);
    if (hasPending_) {
        decide(notes);
    }
}

void NoteDetector::processHop(std::vector<DetectedNote>& notes) {
    std::copy(hop_.begin(), hop_.end(), aubio_->input->data);
    aubio_onset_do(aubio_->onset, aubio_->input, aubio_->onsetOut);
    aubio_pitch_do(aubio_->pitch, aubio_->input, aubio_->pitchOut);
    samplesDone_ += hopSize;
    Reading reading{samplesDone_, aubio_->pitchOut->data[0], 0.0f};
    for (const float sample : hop_) {
        reading.peak = std::max(reading.peak, std::abs(sample));
    }
    if (recent_.size() == recentHops) {
        recent_.erase(recent_.begin());
    }
    recent_.push_back(reading);
    if (aubio_->onsetOut->data[0] > 0.0f) {
        if (hasPending_) {
            decide(notes);
        }
        pending_ = {aubio_onset_get_last_s(aubio_->onset),
                    static_cast<long long>(aubio_onset_get_last(aubio_->onset)),
                    0.0f,
                    0.0f,
                    {}};
        hasPending_ = true;
        for (const Reading& earlier : recent_) {
            take(earlier);
        }
    } else if (hasPending_) {
        take(reading);
    }
    if (hasPending_ && readEnough()) {
        decide(notes);
    }
}

// Two readings that agree on a note from C3 up decide it at once.
bool NoteDetector::readEnough() const {
    const std::vector<double>& pitches = pending_.pitches;
    const auto count = static_cast<int>(pitches.size());
    if (count >= pitchHops) {
        return true;
    }
    return count >= quickPitchHops && std::abs(pitches.back() - pitches.front()) <= maximumGlide &&
           std::min(pitches.front(), pitches.back()) >= lowReadingsBelow - 0.5;
}

// A reading whose window still holds some of the sound before the onset
// reads it too: only those from after it count.
void NoteDetector::take(const Reading& reading) {
    if (reading.endSample <= pending_.onsetSample) {
        if (reading.endSample > pending_.onsetSample - 2 * hopSize) {
            pending_.before = std::max(pending_.before, reading.peak);
        }
        return;
    }
    if (reading.endSample < pending_.onsetSample + hopSize) {
        return;
    }
    pending_.peak = std::max(pending_.peak, reading.peak);
    if (reading.endSample >= pending_.onsetSample + static_cast<long long>(pitchWindow) &&
        reading.pitch > 0.0 && static_cast<int>(pending_.pitches.size()) < pitchHops) {
        pending_.pitches.push_back(reading.pitch);
    }
}

void NoteDetector::decide(std::vector<DetectedNote>& notes) {
    hasPending_ = false;
    std::vector<double>& pitches = pending_.pitches;
    if (pitches.size() < 2 || std::abs(pitches.back() - pitches.front()) > maximumGlide) {
        return;
    }
    std::sort(pitches.begin(), pitches.end());
    const double median = pitches[pitches.size() / 2];
    const std::size_t near =
        static_cast<std::size_t>(std::count_if(pitches.begin(), pitches.end(), [median](double p) {
            return std::abs(p - median) <= maximumSpread;
        }));
    if (near * 2 <= pitches.size()) {
        return;
    }
    if (std::abs(tuning_.centsFromNote(median)) > maximumCents) {
        return;
    }
    const int note = tuning_.noteOf(median);
    // The same key again is a re-strike only when the sound grows.
    if (note == lastNote_ && pending_.peak < leastRise * pending_.before) {
        return;
    }
    lastNote_ = note;
    if (note < KeyList::firstMidiNote || note > KeyList::lastMidiNote) {
        return;
    }
    notes.push_back({note, velocityOf(pending_.peak), pending_.onsetSeconds});
}

} // namespace ks
