#pragma once

#include <optional>
#include <string>

namespace ks {

// What a lesson is opened with: the piece, where its progress is kept, and
// the title it shows.
struct LessonRequest {
    std::string musicFile;
    // None: the lesson keeps no progress.
    std::optional<std::string> progressFile;
    std::string title;
};

} // namespace ks
