#include "lesson/LearningManager.h"

#include "data/FileParser.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ks {

LearningManager::LearningManager(MusicData& musicData, std::optional<std::string> musicMetaFile)
    : musicData(musicData), musicMetaFile(std::move(musicMetaFile)) {
    // Below 1 only from a damaged file; a learned piece (N + 1) reopens on its last note.
    currProgress = std::min(std::max(readProgress(), 1), noteCount());
    cutPositions = findBreaks(this->musicData);
    // On opening, the learner hears the piece from its beginning up to the progress.
    createLearningPart(currProgress, 0);
}

// A damaged or unreadable progress file must not keep the learner out of the
// piece: it reads as a new record (a damaged one is kept aside).
int LearningManager::readProgress() const {
    return musicMetaFile ? FileParser::loadMetaOrRecover(*musicMetaFile).progress : 1;
}

// Counting every pending skip down at every note costs the number of notes
// times the number of pending skips, which long skips make quadratic. Instead
// the skips met since the last cut are kept as they were added: what is left
// of a jump at note i follows from how far it has come, and only at a cut does
// it matter which jumps are still under way.
std::vector<int> LearningManager::findBreaks(MusicData& music) {
    std::vector<int> cuts{0};
    std::vector<Skip> sinceCut;
    const int count = static_cast<int>(music.notes.size());
    for (int i = 0; i < count; ++i) {
        const NoteData& note = music.notes[i];
        Log::info("decreaseSkips");
        if (note.skip != 0) {
            const Skip s{i, std::int64_t{note.skip} + 1};
            Log::info("addSkip index=", i, "  skip=", s.skipLeft);
            sinceCut.push_back(s);
        }
        if (note.isBreak != 0) {
            fixPendingSkips(music, sinceCut, i);
            sinceCut.clear();
            cuts.push_back(i);
        }
    }
    cuts.push_back(count);
    for (int cut : cuts) {
        Log::info("breaks=", cut);
    }
    return cuts;
}

// A jump is dropped, at the first note after its own, once no more than the
// overlap is left of it; the one that starts at the cut itself is still whole.
void LearningManager::fixPendingSkips(MusicData& music, const std::vector<Skip>& sinceCut,
                                      int cut) {
    for (const Skip& added : sinceCut) {
        const Skip now{added.noteIndex, added.skipLeft - (cut - added.noteIndex)};
        if (added.noteIndex == cut || now.skipLeft > noteCountAfterSlice) {
            fixSkip(music, now);
        }
    }
}

void LearningManager::fixSkip(MusicData& music, const Skip& s) {
    const std::int64_t diff = std::max<std::int64_t>(s.skipLeft - noteCountAfterSlice, 0);
    Log::info("fixSkip index=", s.noteIndex, "  diff=", diff);
    NoteData& note = music.notes.at(s.noteIndex);
    note.skip = static_cast<std::int32_t>(note.skip - diff);
}

std::optional<LearningPart> LearningManager::createLearningPart(int progress, int startPos) {
    const std::int64_t reach = std::int64_t{progress} - noteCountAfterSlice;
    const auto cut = std::find_if(cutPositions.begin() + 1, cutPositions.end(),
                                  [reach](int position) { return position >= reach; });
    if (cut == cutPositions.end()) {
        return std::nullopt;
    }
    const int start = startPos == -1 ? *(cut - 1) : startPos;
    const bool lastSlice = cut + 1 == cutPositions.end();
    lastLearningPart.emplace(start, progress, *cut - start + (lastSlice ? 0 : noteCountAfterSlice));
    return lastLearningPart;
}

LearningPart LearningManager::getLastLearningPart() const {
    return *lastLearningPart;
}

std::optional<LearningPart> LearningManager::increaseProgress() {
    const int old = currProgress;
    const int count = noteCount();
    if (old >= count) {
        // Learned: the last slice's part stays the last part.
        currProgress = count + 1;
        writeProgress(currProgress, false);
        return std::nullopt;
    }
    // A negative skip would hold the learner on the same part or move it back;
    // it joins no notes instead. 64 bits keep a huge skip from overflowing.
    const std::int64_t joined = std::max<std::int32_t>(musicData.notes[old].skip, 0);
    currProgress = static_cast<int>(std::min<std::int64_t>(old + 1 + joined, count));
    Log::info("currProgress=", currProgress, "   count=", count);
    writeProgress(currProgress, false);
    return sliceLearningPart(currProgress);
}

LearningPart LearningManager::decreaseProgress() {
    currProgress = std::max(currProgress - 1, lowestProgress());
    return sliceLearningPart(currProgress);
}

LearningPart LearningManager::startLessonFromBegin() {
    currProgress = lowestProgress();
    return sliceLearningPart(currProgress);
}

void LearningManager::saveProgress(bool force) {
    writeProgress(currProgress, force);
}

int LearningManager::noteCount() const {
    return static_cast<int>(musicData.notes.size());
}

// A piece without notes has only progress 0; a part reaching note 1 would
// have the player and the judge read past its end.
int LearningManager::lowestProgress() const {
    return std::min(1, noteCount());
}

// Progress stays at most N + 1 here, so a part is always found.
LearningPart LearningManager::sliceLearningPart(int progress) {
    return createLearningPart(progress, -1).value();
}

// A failed save must not stop the lesson: the learner goes on in memory, and
// the next growth tries again. The write is atomic, so a file that was there
// keeps its old content.
void LearningManager::writeProgress(int progress, bool force) {
    if (!musicMetaFile) {
        return;
    }
    try {
        MusicMeta meta = FileParser::loadMeta(*musicMetaFile);
        // The stored progress never goes down.
        if (force || progress > meta.progress) {
            meta.progress = progress;
            meta.isDone = progress >= noteCount() - 1 ? 1 : 0;
            const std::string text = FileParser::metaToJson(meta);
            Log::info("progress save ", *musicMetaFile, "  ", text);
            Files::writeText(*musicMetaFile, text);
        }
        saved = true;
    } catch (const std::runtime_error& error) {
        saved = false;
        Log::error("progress not saved: ", error.what());
    }
}

} // namespace ks
