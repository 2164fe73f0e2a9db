/*
 * Records a lesson in the practice journal by listening to the manager's events. A loaded lesson
 * begins a session, judged presses and played parts are added to it, and each played part also
 * refreshes the summary on the done card.
 */
#include "app/screens/LessonJournal.h"

#include "journal/WallClock.h"
#include "lesson/GameManager.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"

#include <filesystem>

namespace ks {

namespace {

// The music file's name without its folder and extension: the same piece
// has the same id from lesson to lesson.
std::string pieceIdOf(const std::string& musicFile) {
    return std::filesystem::path(musicFile).stem().string();
}

} // namespace

void LessonJournal::connect(Object& root, GameManager& manager, Text& doneSummary) {
    auto& journal = root.createChild("lessonJournal").addComponent<LessonJournal>();
    journal.manager_ = &manager;
    journal.summary_ = &doneSummary;
    // The manager keeps these callbacks, so they are wrapped in whileAlive to do nothing once the
    // journal is gone.
    manager.onLessonLoaded = whileAlive(
        journal, [](LessonJournal& self, int progress) { self.onLessonLoaded(progress); });
    manager.onJudgedPress = whileAlive(journal, [](LessonJournal& self, bool right) {
        if (self.recorder_) {
            self.recorder_->press(right);
        }
    });
    manager.onPartPlayed =
        whileAlive(journal, [](LessonJournal& self, int progress) { self.onPartPlayed(progress); });
}

std::string LessonJournal::pathIn(const std::string& dataDirectory) {
    return Files::join(dataDirectory, PracticeJournal::fileName);
}

void LessonJournal::awake() {
    journal_ = std::make_unique<PracticeJournal>(pathIn(engine().dataDirectory()));
    // The recorder works on the journal made just above, so the order of these two lines matters.
    recorder_ = std::make_unique<SessionRecorder>(*journal_);
}

void LessonJournal::onLessonLoaded(int progress) {
    // The wall clock dates the session; the time since startup, also passed at each played part,
    // measures its length.
    recorder_->begin(pieceIdOf(GameManager::musicFile), GameManager::musicName, progress,
                     static_cast<int>(manager_->currentMusicData.notes.size()), secondsSince1970(),
                     engine().time().realtimeSinceStartup());
}

void LessonJournal::onPartPlayed(int progress) {
    recorder_->partPlayed(progress, engine().time().realtimeSinceStartup());
    summary_->setText(recorder_->tally().summary());
}

} // namespace ks
