#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

#include <functional>
#include <optional>
#include <string>

namespace ks {

class DownloadError;
class HintManager;
class Object;
class Text;
struct WebResponse;

// Fetches a catalogue piece's music file for the lesson or the editor while
// a panel covers the library (its label names the piece, its Cancel ends the
// fetch), off the frame; a DownloadError from the use tells the learner why.
class PieceFetch : public Component {
public:
    using Use = std::function<void(const WebResponse& response)>;

    // Design data; the hint manager may be missing (nothing is told then).
    Object* panel = nullptr;
    Text* text = nullptr;
    HintManager* hintManager = nullptr;

    // Gives the finished response to `use`. The panel covers the rows, so no
    // second fetch starts under it: one asked for meanwhile is ignored.
    void fetch(const std::string& url, const std::string& title, Use use);
    // Ends the fetch under way, if any: nothing is stored or opened.
    void cancel();

private:
    Routine fetchRoutine(std::string url, Use use);
    void show(bool shown);
    void tellFailed(const DownloadError& error);

    std::optional<RoutineId> fetch_;
};

} // namespace ks
