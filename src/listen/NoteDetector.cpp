#include "listen/NoteDetector.h"

#include "data/KeyList.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace ks {

namespace {

constexpr uint_t onsetWindow = 1024;
// Below aubio's 0.18 for spectral flux: notes in noise make onsets too.
constexpr smpl_t onsetThreshold = 0.14f;
// The pitch windows, short to long, and the lowest note (MIDI) each decides:
// a window holds a few periods of the notes it reads.
constexpr std::array<uint_t, 3> pitchWindows = {512, 1024, 2048};
constexpr std::array<double, 3> lowestNotes = {55.0, 36.0, 0.0};
// Readings that must agree: low notes take more, as a voice reads there too.
constexpr std::array<std::size_t, 3> readingsNeeded = {2, 3, 3};
// The short window's readings may spread this much (semitones) where the
// strike added a partial at their pitch: the string struck before still
// rings in so short a window and pulls the first readings after the onset
// towards its own pitch, where a voice's or a TV's tone adds nothing new.
constexpr double looseGlide = 0.35;
// Hops past the longest window's after which readings that still do not agree are no note.
constexpr int mostReadings = 6;
// Hops kept: the longest window and its readings, and the onset detector's lag.
constexpr std::size_t recentHops = 40;
// As a bound on the hops after an onset: all those kept.
constexpr int untilNow = static_cast<int>(recentHops);
constexpr std::size_t fftSize = 4096;
constexpr std::size_t historySize = 3 * fftSize;
// Quieter than this is silence to both.
constexpr smpl_t silenceDb = -50.0f;
// A struck string holds its pitch; a voice glides more than this (semitones)
// between readings.
constexpr double maximumGlide = 0.08;
// A strike is loudest within this many hops after the onset's (70 ms): more
// energy later than this factor (1.1 dB) is a voice or a swell.
constexpr int growingAfter = 6;
constexpr float growingFactor = 1.3f;
// Further than this from the instrument's semitones is not a note of it.
constexpr double maximumCents = 40.0;
// The strike added odd harmonics weaker than this share of the even ones,
// and made them grow by less than this share of the even ones' growth: the
// note struck is the octave above (its harmonics are the even ones), a string
// still ringing there or a subharmonic was read. A key struck again makes
// all its harmonics grow.
constexpr float leastOddShare = 0.3f;
constexpr float leastOddGrowth = 0.35f;
// New partials from here up, this strong against the strongest, below 0.7
// of a note the short window read: it may be a harmonic of a lower note, or
// a real piano's thump, for the next window to tell.
constexpr double lowestPartialHertz = 40.0;
constexpr float lowerPartialShare = 0.25f;
// A struck string's sound is its harmonics: less of what the strike added,
// and of all heard since, than these shares at the note's harmonics (up to
// this frequency) is a voice's formant or noise read as a note. More is
// asked where the longer window hears, or heard just before the onset, a
// pitch an octave or more below: a voice's partial, or one of a TV's tones
// over their root, read in the short one.
struct HarmonicShares {
    double added;
    double after;
};
constexpr HarmonicShares leastHarmonicShares = {0.4, 0.4};
constexpr HarmonicShares leastHarmonicSharesOverLower = {0.7, 0.5};
constexpr double lowerReadingBelow = 11.5;
constexpr double harmonicsUpTo = 5000.0;
// A string sounds its own fundamental from E2 up; weaker than this share of
// its strongest harmonic, the pitch is the common root of other tones (two
// of a chord, a voice's partials).
constexpr double lowestFundamentalNote = 40.0;
constexpr float leastFundamentalShare = 0.02f;
constexpr int harmonicsCompared = 10;
// The notes only the longer windows read are where a voice's pitch lies: its
// readings since the onset, near the note, must stay within this
// (semitones), as a struck string's do; a voice glides into its note. Nor
// may it grow by this factor (4.8 dB) from this many hops after the onset
// on, as a voice swells into its vowel.
constexpr double maximumLowDrift = 0.15;
constexpr int lowGrowingAfter = 4;
constexpr float lowGrowingFactor = 3.0f;
// Nor may the longer window have heard, in these hops before the onset, a
// pitch this close to the note wander by more than this (semitones) in
// small steps, over a few readings: a voice running into it. A string that
// rang before holds its pitch, and the next key is a step away.
constexpr int hopsBeforeOnset = 10;
constexpr double voiceNear = 2.0;
constexpr double maximumVoiceWander = 0.2;
constexpr double largestVoiceStep = 0.5;
constexpr std::size_t leastVoiceReadings = 3;

bool readOnlyByLongerWindows(double pitch) {
    return pitch < lowestNotes[0] - 0.5;
}

float velocityOf(float peak) {
    const float db = 20.0f * std::log10(std::max(peak, 1e-6f));
    return std::clamp((db - silenceDb) / -silenceDb, 0.01f, 1.0f);
}

double hertzOf(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

} // namespace

struct NoteDetector::Aubio {
    aubio_onset_t* onset = nullptr;
    std::array<aubio_pitch_t*, windows> pitch{};
    fvec_t* input = nullptr;
    fvec_t* onsetOut = nullptr;
    fvec_t* pitchOut = nullptr;

    explicit Aubio(int sampleRate) {
        const auto rate = static_cast<uint_t>(sampleRate);
        onset = new_aubio_onset("specflux", onsetWindow, hopSize, rate);
        for (std::size_t i = 0; i < windows; ++i) {
            pitch[i] = new_aubio_pitch("yinfft", pitchWindows[i], hopSize, rate);
        }
        input = new_fvec(hopSize);
        onsetOut = new_fvec(1);
        pitchOut = new_fvec(1);
        if (!onset || std::find(pitch.begin(), pitch.end(), nullptr) != pitch.end() || !input ||
            !onsetOut || !pitchOut) {
            release();
            throw std::runtime_error("cannot set up the note detector");
        }
        aubio_onset_set_silence(onset, silenceDb);
        aubio_onset_set_minioi_ms(onset, 90.0f);
        aubio_onset_set_threshold(onset, onsetThreshold);
        for (aubio_pitch_t* p : pitch) {
            aubio_pitch_set_unit(p, "midi");
            aubio_pitch_set_silence(p, silenceDb);
        }
    }
    Aubio(const Aubio&) = delete;
    Aubio& operator=(const Aubio&) = delete;
    ~Aubio() { release(); }

    void release() {
        if (onset)
            del_aubio_onset(onset);
        for (aubio_pitch_t* p : pitch) {
            if (p)
                del_aubio_pitch(p);
        }
        if (input)
            del_fvec(input);
        if (onsetOut)
            del_fvec(onsetOut);
        if (pitchOut)
            del_fvec(pitchOut);
    }
};

// Magnitude spectra of stretches of the signal, Hann-windowed and padded.
class NoteDetector::Spectrum {
public:
    explicit Spectrum(int sampleRate)
        : binHertz_(static_cast<double>(sampleRate) / fftSize), fft_(new_aubio_fft(fftSize)),
          in_(new_fvec(fftSize)), out_(new_cvec(fftSize)) {
        if (!fft_ || !in_ || !out_) {
            release();
            throw std::runtime_error("cannot set up the note detector's spectrum");
        }
    }
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;
    ~Spectrum() { release(); }

    std::vector<float> of(std::span<const float> samples) {
        const std::size_t length = std::min(samples.size(), fftSize);
        float sum = 0.0f;
        for (std::size_t i = 0; i < fftSize; ++i) {
            float value = 0.0f;
            if (i < length) {
                const float hann =
                    0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> *
                                           static_cast<float>(i) / static_cast<float>(length));
                value = samples[i] * hann;
                sum += hann;
            }
            in_->data[i] = value;
        }
        aubio_fft_do(fft_, in_, out_);
        std::vector<float> magnitudes(out_->norm, out_->norm + out_->length);
        for (float& m : magnitudes) {
            m /= std::max(sum, 1.0f);
        }
        return magnitudes;
    }
    // The strongest of `spectrum` within 3 % of `hertz`.
    float near(const std::vector<float>& spectrum, double hertz) const {
        const auto from = static_cast<std::size_t>(std::floor(hertz * 0.97 / binHertz_));
        const auto to = static_cast<std::size_t>(std::ceil(hertz * 1.03 / binHertz_));
        float strongest = 0.0f;
        for (std::size_t bin = from; bin <= to && bin < spectrum.size(); ++bin) {
            strongest = std::max(strongest, spectrum[bin]);
        }
        return strongest;
    }

private:
    void release() {
        if (fft_)
            del_aubio_fft(fft_);
        if (in_)
            del_fvec(in_);
        if (out_)
            del_cvec(out_);
    }
    double binHertz_;
    aubio_fft_t* fft_;
    fvec_t* in_;
    cvec_t* out_;
};

NoteDetector::NoteDetector(int sampleRate)
    : sampleRate_(sampleRate), aubio_(std::make_unique<Aubio>(sampleRate)),
      spectrum_(std::make_unique<Spectrum>(sampleRate)) {
    hop_.reserve(hopSize);
    history_.reserve(2 * historySize);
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
    const std::vector<float> silence(pitchWindows.back() + mostReadings * hopSize, 0.0f);
    feed(silence, notes);
}

void NoteDetector::processHop(std::vector<DetectedNote>& notes) {
    std::copy(hop_.begin(), hop_.end(), aubio_->input->data);
    if (history_.size() + hopSize > 2 * historySize) {
        history_.erase(history_.begin(), history_.end() - historySize);
    }
    history_.insert(history_.end(), hop_.begin(), hop_.end());
    aubio_onset_do(aubio_->onset, aubio_->input, aubio_->onsetOut);
    samplesDone_ += hopSize;
    Reading reading{samplesDone_, {}, 0.0f};
    for (std::size_t i = 0; i < windows; ++i) {
        aubio_pitch_do(aubio_->pitch[i], aubio_->input, aubio_->pitchOut);
        reading.pitch[i] = aubio_->pitchOut->data[0];
    }
    for (const float sample : hop_) {
        reading.peak = std::max(reading.peak, std::abs(sample));
        reading.energy += sample * sample;
    }
    if (recent_.size() == recentHops) {
        recent_.erase(recent_.begin());
    }
    recent_.push_back(reading);
    if (aubio_->onsetOut->data[0] > 0.0f) {
        // A strike before the last one was decided: that one on what it read.
        if (hasPending_) {
            const double pitch = agreedPitch();
            hasPending_ = false;
            if (pitch > 0.0) {
                decide(pitch, notes);
            }
        }
        pending_ = {aubio_onset_get_last_s(aubio_->onset),
                    static_cast<long long>(aubio_onset_get_last(aubio_->onset))};
        hasPending_ = true;
    }
    if (hasPending_) {
        const double pitch = agreedPitch();
        if (pitch != 0.0) {
            hasPending_ = false;
            if (pitch > 0.0) {
                decide(pitch, notes);
            }
        }
    }
}

double NoteDetector::agreedPitch() const {
    if (samplesDone_ - pending_.onsetSample >
        static_cast<long long>(pitchWindows.back()) + mostReadings * hopSize) {
        return -1.0;
    }
    for (std::size_t w = 0; w < windows; ++w) {
        std::vector<double> pitches;
        for (const Reading& reading : recent_) {
            if (reading.endSample - static_cast<long long>(pitchWindows[w]) >=
                    pending_.onsetSample &&
                reading.pitch[w] > 0.0) {
                pitches.push_back(reading.pitch[w]);
            }
        }
        const std::size_t needed = readingsNeeded[w];
        if (pitches.size() < needed) {
            return 0.0;
        }
        const auto [low, high] = std::minmax_element(pitches.end() - needed, pitches.end());
        const double pitch = 0.5 * (*low + *high);
        // The longest window decides only the notes too low for the others;
        // the short one none whose strike brought partials well below it.
        const double highest = w + 1 < windows ? 1000.0 : lowestNotes[w - 1] + 0.5;
        if (pitch >= lowestNotes[w] - 0.5 && pitch < highest &&
            readingsAgree(w, *high - *low, pitch) && (w > 0 || !hasLowerPartial(pitch))) {
            const bool gliding =
                w > 0 && readOnlyByLongerWindows(pitch) && drift(pitches, pitch) > maximumLowDrift;
            return gliding ? -1.0 : pitch;
        }
    }
    return 0.0;
}

bool NoteDetector::readingsAgree(std::size_t window, double spread, double pitch) const {
    if (spread <= maximumGlide) {
        return true;
    }
    if (window > 0 || spread > looseGlide) {
        return false;
    }
    const auto strike = strikeSpectra();
    const auto added = strike ? addedPitch(pitch, *strike) : std::nullopt;
    return added && std::abs(*added - pitch) <= looseGlide;
}

NoteDetector::LongerReadings NoteDetector::longerReadings() const {
    LongerReadings readings;
    for (const Reading& reading : recent_) {
        const double pitch = reading.pitch[1];
        if (pitch <= 0.0) {
            continue;
        }
        if (reading.endSample <= pending_.onsetSample &&
            reading.endSample > pending_.onsetSample - hopsBeforeOnset * hopSize) {
            readings.before.push_back(pitch);
        } else if (reading.endSample - static_cast<long long>(pitchWindows[1]) >=
                   pending_.onsetSample) {
            readings.since.push_back(pitch);
        }
    }
    return readings;
}

bool NoteDetector::voiceRanInto(double pitch) const {
    std::vector<double> contour;
    for (const double reading : longerReadings().before) {
        if (std::abs(reading - pitch) >= voiceNear) {
            continue;
        }
        if (!contour.empty() && std::abs(reading - contour.back()) >= largestVoiceStep) {
            contour.clear();
        }
        contour.push_back(reading);
        const auto [low, high] = std::minmax_element(contour.begin(), contour.end());
        if (contour.size() >= leastVoiceReadings && *high - *low > maximumVoiceWander) {
            return true;
        }
    }
    return false;
}

double NoteDetector::drift(const std::vector<double>& pitches, double pitch) {
    double low = pitch;
    double high = pitch;
    for (const double reading : pitches) {
        // Farther off is another octave or partial read, not a glide.
        if (std::abs(reading - pitch) < 0.5) {
            low = std::min(low, reading);
            high = std::max(high, reading);
        }
    }
    return high - low;
}

float NoteDetector::energyAround(int fromHop, int toHop) const {
    float loudest = 0.0f;
    float last = 0.0f;
    for (const Reading& reading : recent_) {
        if (reading.endSample > pending_.onsetSample + fromHop * hopSize &&
            reading.endSample <= pending_.onsetSample + toHop * hopSize) {
            loudest = std::max(loudest, reading.energy + last);
        }
        last = reading.energy;
    }
    return loudest;
}

float NoteDetector::peakAround(int fromHop, int toHop) const {
    float peak = 0.0f;
    for (const Reading& reading : recent_) {
        if (reading.endSample > pending_.onsetSample + fromHop * hopSize &&
            reading.endSample <= pending_.onsetSample + toHop * hopSize) {
            peak = std::max(peak, reading.peak);
        }
    }
    return peak;
}

std::optional<NoteDetector::Strike> NoteDetector::strikeSpectra() const {
    const long long back = samplesDone_ - pending_.onsetSample;
    const auto after = static_cast<std::size_t>(std::min<long long>(back, fftSize));
    if (back + static_cast<long long>(after) > static_cast<long long>(history_.size())) {
        return std::nullopt;
    }
    const std::span<const float> all(history_);
    Strike strike{
        spectrum_->of(all.subspan(all.size() - static_cast<std::size_t>(back) - after, after)),
        spectrum_->of(all.last(after)),
        {}};
    strike.added.resize(strike.after.size());
    for (std::size_t i = 0; i < strike.after.size(); ++i) {
        strike.added[i] = std::max(0.0f, strike.after[i] - strike.before[i]);
    }
    return strike;
}

bool NoteDetector::hasLowerPartial(double pitch) const {
    const auto strike = strikeSpectra();
    if (!strike) {
        return false;
    }
    const std::vector<float>& added = strike->added;
    const double binHertz = static_cast<double>(sampleRate_) / fftSize;
    const auto first = static_cast<std::size_t>(lowestPartialHertz / binHertz);
    const float strongest = *std::max_element(added.begin() + first, added.end());
    const auto below = static_cast<std::size_t>(hertzOf(pitch) * 0.7 / binHertz);
    const auto low = std::max_element(added.begin() + first, added.begin() + below);
    const bool lower = *low >= lowerPartialShare * strongest;
    return lower;
}

double NoteDetector::struckOctave(double pitch, const Strike& strike) const {
    const double nyquist = sampleRate_ / 2.0;
    for (int octave = 0; octave < 2; ++octave) {
        // Odd and even harmonics: what the strike added, and by what factor
        // it made them grow.
        std::array<float, 2> added{}, before{}, after{};
        const double f = hertzOf(pitch);
        for (int h = 1; h <= 6 && h * f < nyquist; ++h) {
            added[h % 2] += spectrum_->near(strike.added, h * f);
            before[h % 2] += spectrum_->near(strike.before, h * f);
            after[h % 2] += spectrum_->near(strike.after, h * f);
        }
        const float oddGrowth = after[1] / std::max(before[1], 1e-6f);
        const float evenGrowth = after[0] / std::max(before[0], 1e-6f);
        if (added[0] <= 0.0f || added[1] >= leastOddShare * added[0] ||
            oddGrowth >= leastOddGrowth * evenGrowth) {
            break;
        }
        pitch += 12.0;
    }
    return pitch;
}

std::optional<double> NoteDetector::addedPitch(double pitch, const Strike& strike) const {
    const double binHertz = static_cast<double>(sampleRate_) / fftSize;
    const double f = hertzOf(pitch);
    std::size_t peak = 0;
    int harmonic = 1;
    for (int h = 1; h <= 3; ++h) {
        const auto from = static_cast<std::size_t>(h * f * 0.96 / binHertz);
        const auto to = std::min(static_cast<std::size_t>(h * f * 1.04 / binHertz) + 1,
                                 strike.added.size() - 1);
        for (std::size_t bin = std::max<std::size_t>(from, 1); bin < to; ++bin) {
            if (strike.added[bin] > strike.added[peak]) {
                peak = bin;
                harmonic = h;
            }
        }
    }
    if (peak == 0 || peak + 1 >= strike.added.size()) {
        return std::nullopt;
    }
    // Between the bins, on a parabola through the peak and its neighbours.
    const double left = strike.added[peak - 1], centre = strike.added[peak],
                 right = strike.added[peak + 1];
    const double bend = left - 2.0 * centre + right;
    const double shift = bend < 0.0 ? 0.5 * (left - right) / bend : 0.0;
    const double hertz = (static_cast<double>(peak) + shift) * binHertz / harmonic;
    return 69.0 + 12.0 * std::log2(hertz / 440.0);
}

bool NoteDetector::soundsLikeAString(double pitch, const Strike& strike) const {
    const double f = hertzOf(pitch);
    const double binHertz = static_cast<double>(sampleRate_) / fftSize;
    const auto energy = [&](const std::vector<float>& spectrum, double from, double to) {
        double sum = 0.0;
        for (auto bin = static_cast<std::size_t>(from / binHertz);
             bin < spectrum.size() && static_cast<double>(bin) * binHertz < to; ++bin) {
            sum += spectrum[bin] * spectrum[bin];
        }
        return sum;
    };
    const auto harmonicShare = [&](const std::vector<float>& spectrum) {
        double harmonics = 0.0;
        for (int h = 1; h * f < harmonicsUpTo; ++h) {
            harmonics += energy(spectrum, h * f * 0.97, h * f * 1.03);
        }
        return harmonics / std::max(energy(spectrum, lowestPartialHertz, harmonicsUpTo), 1e-12);
    };
    const LongerReadings longer = longerReadings();
    const auto isLower = [&](double reading) { return reading <= pitch - lowerReadingBelow; };
    const bool overLower = std::any_of(longer.before.begin(), longer.before.end(), isLower) ||
                           std::any_of(longer.since.begin(), longer.since.end(), isLower);
    const HarmonicShares least = overLower ? leastHarmonicSharesOverLower : leastHarmonicShares;
    if (harmonicShare(strike.added) < least.added && harmonicShare(strike.after) < least.after) {
        return false;
    }
    if (pitch < lowestFundamentalNote) {
        return true;
    }
    float strongest = 0.0f;
    for (int h = 1; h <= harmonicsCompared; ++h) {
        strongest = std::max(strongest, spectrum_->near(strike.after, h * f));
    }
    return spectrum_->near(strike.after, f) >= leastFundamentalShare * strongest;
}

void NoteDetector::decide(double pitch, std::vector<DetectedNote>& notes) {
    const auto strike = strikeSpectra();
    if (strike) {
        pitch = struckOctave(pitch, *strike);
        // A string still ringing pulls the reading off the note struck: the
        // strike's own partials tell it.
        if (std::abs(tuning_.centsFromNote(pitch)) > maximumCents) {
            pitch = addedPitch(pitch, *strike).value_or(pitch);
        }
    }
    const float before = peakAround(-4, 0);
    const float peak = peakAround(1, untilNow);
    if (std::abs(tuning_.centsFromNote(pitch)) > maximumCents) {
        return;
    }
    // A strike makes the sound louder, a key struck again too; an onset
    // found in a note's ringing does not.
    if (peak < before) {
        return;
    }
    // A struck string is loudest just after the onset; a voice, or music
    // swelling, still grows later (two hops summed, as a low note's period
    // is longer than one).
    if (energyAround(growingAfter, untilNow) > growingFactor * energyAround(0, growingAfter)) {
        return;
    }
    // Where a voice's pitch lies, it swells into its vowel sooner, and its
    // pitch glides into the note.
    if (readOnlyByLongerWindows(pitch) &&
        (energyAround(lowGrowingAfter, untilNow) >
             lowGrowingFactor * energyAround(0, lowGrowingAfter) ||
         voiceRanInto(pitch))) {
        return;
    }
    if (strike && !soundsLikeAString(pitch, *strike)) {
        return;
    }
    const int note = tuning_.noteOf(pitch);
    if (note < KeyList::firstMidiNote || note > KeyList::lastMidiNote) {
        return;
    }
    notes.push_back({note, velocityOf(peak), pending_.onsetSeconds});
}

} // namespace ks
