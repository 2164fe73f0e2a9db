#pragma once

#include "listen/DetectedNote.h"

#include <string>
#include <vector>

namespace ks::test {

// A note struck in a rendered clip, from the FILE.truth beside it.
struct StruckNote {
    double onsetSeconds = 0.0;
    std::string name;
};

std::string clipPath(const std::string& name);
std::vector<StruckNote> truthOf(const std::string& name);
// The clip's notes as the microphone path hears them: resampled by the null
// input to the listener's rate, then the detector.
std::vector<DetectedNote> detect(const std::string& name, double* tuningCents = nullptr);
std::vector<float> samplesOf(const std::string& name, int* sampleRate);

struct Score {
    int struck = 0;
    int heard = 0;
    int matched = 0;
    int falseNotes() const { return heard - matched; }
};
// A heard note matches a struck one of the same name within 80 ms.
Score score(const std::vector<StruckNote>& truth, const std::vector<DetectedNote>& heard);

} // namespace ks::test
