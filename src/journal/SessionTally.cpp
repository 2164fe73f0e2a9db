/*
 * Counts judged presses and parts and puts the result into words. begin clears the counts, and
 * missedExpected_ carries a wrong press over to the next right one.
 */
#include "journal/SessionTally.h"

#include <cmath>

namespace ks {

namespace {

// Rounds before splitting, so 59.6 becomes "1 min" and not "60 s".
std::string durationText(double seconds) {
    const long whole = std::lround(seconds);
    if (whole < 60) {
        return std::to_string(whole) + " s";
    }
    const std::string minutes = std::to_string(whole / 60) + " min";
    return whole % 60 == 0 ? minutes : minutes + " " + std::to_string(whole % 60) + " s";
}

} // namespace

void SessionTally::begin(int progress, double now) {
    counts_ = {};
    counts_.progressBefore = progress;
    counts_.progressAfter = progress;
    startedAt_ = now;
    missedExpected_ = false;
}

// Right, wrong, wrong, right gives 4 presses, 2 of them wrong, 2 notes played and 1 right the
// first time.
void SessionTally::press(bool right) {
    ++counts_.presses;
    if (!right) {
        ++counts_.wrongPresses;
        missedExpected_ = true;
        return;
    }
    ++counts_.notesPlayed;
    if (!missedExpected_) {
        ++counts_.rightFirstTime;
    }
    missedExpected_ = false;
}

void SessionTally::partPlayed(int progress, double now) {
    ++counts_.partsPlayed;
    counts_.progressAfter = progress;
    // Measured from the start rather than summed, so pauses between parts are included.
    counts_.seconds = now - startedAt_;
}

double SessionTally::rightFirstTimeShare() const {
    return counts_.notesPlayed == 0
               ? 0.0
               : static_cast<double>(counts_.rightFirstTime) / counts_.notesPlayed;
}

std::string SessionTally::summary() const {
    const long percent = std::lround(100.0 * rightFirstTimeShare());
    return durationText(counts_.seconds) + " practiced, " + std::to_string(counts_.notesPlayed) +
           (counts_.notesPlayed == 1 ? " note" : " notes") + " played, " + std::to_string(percent) +
           " % right the first time";
}

} // namespace ks
