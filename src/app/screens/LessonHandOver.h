#pragma once

namespace ks {

class Engine;
struct LessonRequest;

// The one way into a lesson, from the library, the command line and the
// script runner: the lesson's hand-over fields are filled from the request,
// then its screen is loaded (at the end of the frame).
class LessonHandOver {
public:
    static void openLesson(Engine& engine, const LessonRequest& request);
};

} // namespace ks
