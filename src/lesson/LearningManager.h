#pragma once

#include "data/MusicData.h"
#include "lesson/LearningPart.h"
#include "lesson/Skip.h"

#include <optional>
#include <string>
#include <vector>

namespace ks {

// The lesson's arithmetic: which stretch of the piece the learner practises,
// how it grows after each good repetition, and the progress file that keeps
// the highest progress reached.
//
// Progress is the note number one past the last note of the current part:
// 1..N while learning (0 for a piece without notes), N + 1 once learned.
class LearningManager {
public:
    // The piece is shared with the lesson screen and must outlive the manager;
    // skips that would cross a cut are lowered in it. Without a progress file
    // path the progress starts at 1 and is never saved.
    LearningManager(MusicData& musicData, std::optional<std::string> musicMetaFile);

    // The stored progress; 1 without a path or without a file. A damaged file
    // is set aside and an unreadable one left alone (an error line each); both
    // read as progress 1.
    int readProgress() const;
    // Cut positions: 0, every marked note, N. Shortens the skips that would
    // jump past a cut's overlap.
    std::vector<int> findBreaks(MusicData& musicData);
    // Shortens the skip of note s.noteIndex so that its jump ends at the
    // overlap of the cut reached.
    void fixSkip(MusicData& musicData, const Skip& s);
    // The part for a progress; startPos -1 means the start of the progress's
    // slice. None (and nothing changes) past N + 2.
    std::optional<LearningPart> createLearningPart(int progress, int startPos);
    LearningPart getLastLearningPart() const;
    // Grows the part by one note plus its skip and saves; none once learned.
    std::optional<LearningPart> increaseProgress();
    // Shrinks the part by one note; nothing is saved.
    LearningPart decreaseProgress();
    // Back to the first note; nothing is saved.
    LearningPart startLessonFromBegin();
    // Writes the progress when it is above the stored one, or always with force.
    // A failure is an error line, never an exception: the lesson goes on.
    void saveProgress(bool force);
    // False while the last save of the progress failed (a full disk, a folder
    // that cannot be written): the learner's progress then lives in memory only.
    bool progressSaved() const { return saved; }
    // The progress reached, saved or not.
    int progress() const { return currProgress; }

    int noteCountAfterSlice = 2; // the overlap into the next slice

private:
    int noteCount() const;
    int lowestProgress() const;
    void fixPendingSkips(MusicData& music, const std::vector<Skip>& sinceCut, int cut);
    LearningPart sliceLearningPart(int progress);
    void writeProgress(int progress, bool force);

    MusicData& musicData;
    std::optional<std::string> musicMetaFile;
    int currProgress = 1;
    std::optional<LearningPart> lastLearningPart; // set from construction on
    std::vector<int> cutPositions;
    bool saved = true;
};

} // namespace ks
