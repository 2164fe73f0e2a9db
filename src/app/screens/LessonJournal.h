#pragma once

#include "journal/PracticeJournal.h"
#include "journal/SessionRecorder.h"
#include "platform/Component.h"

#include <memory>
#include <string>

namespace ks {

class GameManager;
class Text;

// Keeps the lesson screen's session in the practice journal of the data
// folder, and tells it on the done card.
class LessonJournal : public Component {
public:
    // Wires the lesson's events to a journal on a new object of the root.
    static void connect(Object& root, GameManager& manager, Text& doneSummary);
    // The journal's file in a data folder.
    static std::string pathIn(const std::string& dataDirectory);

    void awake() override;

private:
    void onLessonLoaded(int progress);
    void onPartPlayed(int progress);

    GameManager* manager_ = nullptr;
    Text* summary_ = nullptr;
    std::unique_ptr<PracticeJournal> journal_;
    std::unique_ptr<SessionRecorder> recorder_;
};

} // namespace ks
