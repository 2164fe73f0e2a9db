#pragma once

#include "platform/Audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Test tones and measurements of rendered audio for the sound tests.
namespace ks::test {

// A steady sine tone, so that levels and pitches can be compared exactly.
inline std::shared_ptr<const AudioClip> sineClip(std::string name, double hz, double seconds,
                                                 float amplitude = 0.5f, int sampleRate = 44100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->samples.resize(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        clip->samples[i] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz *
                                                    static_cast<double>(i) / sampleRate));
    }
    return clip;
}

// One channel of interleaved audio, from a frame on, for a number of frames.
inline std::vector<float> channelOf(const std::vector<float>& interleaved, int channels,
                                    int channel, std::int64_t firstFrame, std::int64_t frames) {
    std::vector<float> out;
    for (std::int64_t frame = firstFrame; frame < firstFrame + frames; ++frame) {
        const auto index = static_cast<std::size_t>(frame * channels + channel);
        if (index >= interleaved.size()) {
            break;
        }
        out.push_back(interleaved[index]);
    }
    return out;
}

inline double rmsOf(std::span<const float> samples) {
    double sum = 0.0;
    for (const float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

inline float peakOf(std::span<const float> samples) {
    float peak = 0.0f;
    for (const float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

// Index of the first sample louder than the threshold, or -1.
inline std::int64_t firstAbove(std::span<const float> samples, float threshold) {
    const auto found =
        std::ranges::find_if(samples, [&](float sample) { return std::fabs(sample) > threshold; });
    return found == samples.end() ? -1 : found - samples.begin();
}

inline double parabolicOffset(double left, double centre, double right) {
    const double curvature = left - 2.0 * centre + right;
    return curvature != 0.0 ? 0.5 * (left - right) / curvature : 0.0;
}

// In place; the size is a power of two. The inverse leaves out the 1/n.
inline void fourierTransform(std::vector<std::complex<double>>& values, bool inverse = false) {
    const std::size_t n = values.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j |= bit;
        if (i < j) {
            std::swap(values[i], values[j]);
        }
    }
    for (std::size_t size = 2; size <= n; size *= 2) {
        const std::complex<double> step =
            std::polar(1.0, (inverse ? 2.0 : -2.0) * std::numbers::pi / size);
        for (std::size_t start = 0; start < n; start += size) {
            std::complex<double> twiddle = 1.0;
            for (std::size_t k = 0; k < size / 2; ++k, twiddle *= step) {
                const auto u = values[start + k];
                const auto v = values[start + k + size / 2] * twiddle;
                values[start + k] = u + v;
                values[start + k + size / 2] = u - v;
            }
        }
    }
}

// The period of a sound, by the cumulative mean normalised difference of the
// signal with itself (YIN), as a frequency. Periods from 0.4 to 2.5 times the
// expected one are searched, so that an octave error either way shows: the
// shortest period that fits nearly as well as the best one wins (a multiple of
// the period fits as well as the period itself).
inline double periodFrequencyOf(std::span<const float> samples, int sampleRate, double expectedHz) {
    const double expectedPeriod = sampleRate / expectedHz;
    const auto minLag = std::max<std::size_t>(2, static_cast<std::size_t>(0.4 * expectedPeriod));
    const auto maxLag = static_cast<std::size_t>(2.5 * expectedPeriod) + 2;
    if (samples.size() < 2 * maxLag) {
        return 0.0;
    }
    const std::size_t window = std::min<std::size_t>(samples.size() - maxLag, 22050);
    // The difference at each lag from the energies and the cross-correlation,
    // which the Fourier transform gives for all lags at once.
    std::size_t size = 1;
    while (size < 2 * window + maxLag) {
        size *= 2;
    }
    std::vector<std::complex<double>> head(size);
    std::vector<std::complex<double>> whole(size);
    std::vector<double> energy(window + maxLag + 1, 0.0);
    for (std::size_t i = 0; i < window + maxLag; ++i) {
        whole[i] = samples[i];
        head[i] = i < window ? samples[i] : 0.0f;
        energy[i + 1] = energy[i] + static_cast<double>(samples[i]) * samples[i];
    }
    fourierTransform(head);
    fourierTransform(whole);
    for (std::size_t i = 0; i < size; ++i) {
        whole[i] *= std::conj(head[i]);
    }
    fourierTransform(whole, true);
    std::vector<double> normalised(maxLag + 1, 1.0);
    double cumulative = 0.0;
    for (std::size_t lag = 1; lag <= maxLag; ++lag) {
        const double correlation = whole[lag].real() / static_cast<double>(size);
        const double difference =
            energy[window] + (energy[lag + window] - energy[lag]) - 2.0 * correlation;
        cumulative += difference;
        normalised[lag] =
            cumulative > 0.0 ? difference * static_cast<double>(lag) / cumulative : 1.0;
    }
    const double best = *std::min_element(normalised.begin() + static_cast<std::ptrdiff_t>(minLag),
                                          normalised.end() - 1);
    const double threshold = std::max(0.1, 2.0 * best);
    std::size_t lag = minLag;
    while (normalised[lag] > threshold) {
        ++lag;
    }
    while (lag < maxLag - 1 && normalised[lag + 1] < normalised[lag]) {
        ++lag;
    }
    const double shift = parabolicOffset(normalised[lag - 1], normalised[lag], normalised[lag + 1]);
    return sampleRate / (static_cast<double>(lag) + shift);
}

// The tuning of a tone near a rough frequency: the lowest of its first six
// partials that is within 20 dB of the loudest, divided by its number. Piano
// partials are stretched, so the period reads a little sharp, and the bass
// strings barely sound their fundamental.
inline double partialFrequencyOf(std::span<const float> samples, int sampleRate, double roughHz) {
    constexpr std::size_t size = 1 << 18;
    const std::size_t length = std::min(samples.size(), size);
    std::vector<std::complex<double>> spectrum(size);
    for (std::size_t i = 0; i < length; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (length - 1));
        spectrum[i] = samples[i] * hann;
    }
    fourierTransform(spectrum);
    const auto levelAt = [&](std::size_t bin) {
        return 20.0 * std::log10(std::abs(spectrum[bin]) + 1e-12);
    };
    const double binHz = static_cast<double>(sampleRate) / size;
    struct Partial {
        double hz;
        double level;
    };
    std::vector<Partial> partials;
    for (int n = 1; n <= 6; ++n) {
        const auto low = static_cast<std::size_t>(n * roughHz * std::pow(2.0, -0.75 / 12) / binHz);
        const auto high =
            std::min(static_cast<std::size_t>(n * roughHz * std::pow(2.0, 0.75 / 12) / binHz) + 1,
                     size / 2 - 2);
        if (low < 1 || low >= high) {
            break;
        }
        std::size_t peak = low;
        for (std::size_t bin = low; bin <= high; ++bin) {
            peak = levelAt(bin) > levelAt(peak) ? bin : peak;
        }
        const double shift = parabolicOffset(levelAt(peak - 1), levelAt(peak), levelAt(peak + 1));
        partials.push_back({(static_cast<double>(peak) + shift) * binHz / n, levelAt(peak)});
    }
    if (partials.empty()) {
        return 0.0;
    }
    const double loudest = std::ranges::max(partials, {}, &Partial::level).level;
    return std::ranges::find_if(partials,
                                [&](const Partial& p) { return p.level >= loudest - 20.0; })
        ->hz;
}

// The pitch of a tone: its period finds the note (an octave error shows), its
// lowest clear partial the tuning.
inline double pitchOf(std::span<const float> samples, int sampleRate, double expectedHz) {
    const double rough = periodFrequencyOf(samples, sampleRate, expectedHz);
    return rough > 0.0 ? partialFrequencyOf(samples, sampleRate, rough) : 0.0;
}

// One second-order filter section: b are the feed-forward coefficients, a the
// feedback ones (a0 is 1).
struct Biquad {
    std::array<double, 3> b;
    std::array<double, 2> a;
};

// The K-weighting of loudness meters (ITU-R BS.1770): a high shelf of about
// +4 dB above 1.5 kHz, for the head, then a high-pass near 38 Hz. Designed
// from the analogue prototype for any sample rate; at 48 kHz it gives the
// published coefficients.
inline std::array<Biquad, 2> kWeighting(int sampleRate) {
    const double shelfK = std::tan(std::numbers::pi * 1681.974450955533 / sampleRate);
    const double shelfQ = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double shelfA0 = 1.0 + shelfK / shelfQ + shelfK * shelfK;
    const Biquad shelf{{(vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
                        2.0 * (shelfK * shelfK - vh) / shelfA0,
                        (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0},
                       {2.0 * (shelfK * shelfK - 1.0) / shelfA0,
                        (1.0 - shelfK / shelfQ + shelfK * shelfK) / shelfA0}};
    const double passK = std::tan(std::numbers::pi * 38.13547087602444 / sampleRate);
    const double passQ = 0.5003270373238773;
    const double passA0 = 1.0 + passK / passQ + passK * passK;
    const Biquad highPass{
        {1.0, -2.0, 1.0},
        {2.0 * (passK * passK - 1.0) / passA0, (1.0 - passK / passQ + passK * passK) / passA0}};
    return {shelf, highPass};
}

inline std::vector<double> filtered(const Biquad& f, std::span<const double> x) {
    std::vector<double> y(x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        y[i] = f.b[0] * x[i] + f.b[1] * x1 + f.b[2] * x2 - f.a[0] * y1 - f.a[1] * y2;
        x2 = std::exchange(x1, x[i]);
        y2 = std::exchange(y1, y[i]);
    }
    return y;
}

// The loudness of one channel in LUFS: the mean square of the K-weighted
// signal over its whole length, ungated (meant for a second or so of one
// note). A full-scale 1 kHz sine reads -3.01; silence reads minus infinity.
inline double loudnessOf(std::span<const float> samples, int sampleRate) {
    std::vector<double> signal(samples.begin(), samples.end());
    for (const Biquad& stage : kWeighting(sampleRate)) {
        signal = filtered(stage, signal);
    }
    double sum = 0.0;
    for (const double value : signal) {
        sum += value * value;
    }
    return -0.691 + 10.0 * std::log10(sum / static_cast<double>(signal.size()));
}

inline double centsBetween(double measuredHz, double expectedHz) {
    return 1200.0 * std::log2(measuredHz / expectedHz);
}

// Equal temperament from A4 = 440 Hz; index 0 is "C1".
inline double noteFrequency(int noteIndex) {
    return 440.0 * std::pow(2.0, (noteIndex - 45) / 12.0);
}

} // namespace ks::test
