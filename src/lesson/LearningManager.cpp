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

int LearningManager::readProgress() const {
    return musicMetaFile ? FileParser::loadMeta(*musicMetaFile).progress : 1;
}

std::vector<int> LearningManager::findBreaks(MusicData& music) {
    std::vector<int> cuts{0};
    std::vector<Skip> pending;
    const int count = static_cast<int>(music.notes.size());
    for (int i = 0; i < count; ++i) {
        const NoteData& note = music.notes[i];
        Log::info("decreaseSkips");
        for (Skip& s : pending) {
            --s.skipLeft;
        }
        std::erase_if(pending, [this](const Skip& s) { return s.skipLeft <= noteCountAfterSlice; });
        if (note.skip != 0) {
            const Skip s{i, std::int64_t{note.skip} + 1};
            Log::info("addSkip index=", i, "  skip=", s.skipLeft);
            pending.push_back(s);
        }
        if (note.isBreak != 0) {
            for (const Skip& s : pending) {
                fixSkip(music, s);
            }
            pending.clear();
            cuts.push_back(i);
        }
    }
    cuts.push_back(count);
    for (int cut : cuts) {
        Log::info("breaks=", cut);
    }
    return cuts;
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
        writeProgress(count + 1, false);
        currProgress = count + 1;
        return std::nullopt;
    }
    // A negative skip would hold the learner on the same part or move it back;
    // it joins no notes instead. 64 bits keep a huge skip from overflowing.
    const std::int64_t joined = std::max<std::int32_t>(musicData.notes[old].skip, 0);
    const int next = static_cast<int>(std::min<std::int64_t>(old + 1 + joined, count));
    Log::info("currProgress=", next, "   count=", count);
    // Saved before it is taken on, so a failed write leaves the lesson as it was.
    writeProgress(next, false);
    currProgress = next;
    return sliceLearningPart(next);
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

void LearningManager::writeProgress(int progress, bool force) {
    if (!musicMetaFile) {
        return;
    }
    MusicMeta meta = FileParser::loadMeta(*musicMetaFile);
    // The stored progress never goes down.
    if (!force && progress <= meta.progress) {
        return;
    }
    meta.progress = progress;
    meta.isDone = progress >= noteCount() - 1 ? 1 : 0;
    const std::string text = FileParser::metaToJson(meta);
    Log::info("progress save ", *musicMetaFile, "  ", text);
    Files::writeText(*musicMetaFile, text);
}

} // namespace ks
