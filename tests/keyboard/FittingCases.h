#pragma once

#include <string>
#include <vector>

namespace ks::test {

// Fittings of the designed keyboard (3 octaves in an area 1000 wide) to a
// piece from lowest to highest, with what they must show.
struct Fitting {
    std::string what;
    int screenWidth;
    float dpi;
    std::string lowest;
    std::string highest;
    int firstOctaveNum;
    int startNoteIndex;
    float width;
    float posx;
    // The white keys at the area's edges.
    std::string leftKey;
    std::string rightKey;
    // Their labels.
    std::string leftLabel;
    std::string rightLabel;
};

inline const std::vector<Fitting>& fittings() {
    static const std::vector<Fitting> cases = {
        {"no widening", 1080, 420.0f, "E3", "G4", 2, 2, 2100.0f, -200.0f, "E3", "G4", "10", "19"},
        {"widened", 2048, 264.0f, "C4", "E4", 2, 4, 2333.0f, -444.0f, "G3", "A4", "12", "20"},
        {"capped at the first key", 2048, 264.0f, "C1", "E1", 0, 0, 3500.0f, 0.0f, "C1", "A1", "8",
         "13"},
        {"capped at the last key", 2048, 264.0f, "A6", "B6", 5, 2, 4200.0f, -400.0f, "E6", "B6",
         "10", "14"},
        {"black key extremes", 1080, 420.0f, "C#3", "A#4", 2, 0, 1500.0f, 0.0f, "C3", "B4", "8",
         "21"},
        {"black keys widened", 2048, 264.0f, "F#3", "G#3", 2, 0, 2333.0f, 0.0f, "C3", "D4", "8",
         "16"},
        {"fallback dpi", 1080, 0.0f, "C4", "E4", 2, 5, 3000.0f, -714.0f, "A3", "G4", "13", "19"},
    };
    return cases;
}

} // namespace ks::test
