/*
 * Passes a request's music file, progress file and title to GameManager before loading the lesson
 * screen that uses them.
 */
#include "app/screens/LessonHandOver.h"

#include "data/ScreenNames.h"
#include "lesson/GameManager.h"
#include "library/LessonRequest.h"
#include "platform/Engine.h"

namespace ks {

void LessonHandOver::openLesson(Engine& engine, const LessonRequest& request) {
    GameManager::init(request.musicFile, request.progressFile, request.title);
    engine.loadScreen(screens::lesson);
}

} // namespace ks
