/*
 * Runs one download at a time behind a panel. A set fetch_ marks the transfer as under way:
 * fetch() then ignores further calls, and cancel() has something to stop.
 */
#include "library/PieceFetch.h"

#include "library/CatalogueFeed.h"
#include "library/HintManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Web.h"
#include "platform/ui/Text.h"

#include <memory>
#include <utility>

namespace ks {

void PieceFetch::fetch(const std::string& url, const std::string& title, Use use) {
    if (fetch_) {
        return;
    }
    if (text) {
        text->setText("Downloading \u201c" + title + "\u201d\u2026");
    }
    show(true);
    fetch_ = startRoutine(fetchRoutine(url, std::move(use)));
}

Routine PieceFetch::fetchRoutine(std::string url, Use use) {
    // Held by the routine: a cancel ends the routine and aborts the transfer.
    const std::unique_ptr<WebRequest> request = engine().web().get(url);
    co_await finished(*request);
    // Cleared before use() runs, so that a fetch started from there is not turned away as a second
    // one.
    fetch_.reset();
    show(false);
    try {
        // The response belongs to the request, which the routine holds until use() returns.
        // DownloadError alone is caught and shown to the learner; other exceptions leave the
        // routine.
        use(request->response());
    } catch (const DownloadError& error) {
        tellFailed(error);
    }
}

void PieceFetch::cancel() {
    if (!fetch_) {
        return;
    }
    stopRoutine(*fetch_);
    fetch_.reset();
    show(false);
    Log::info("Download cancelled");
}

void PieceFetch::show(bool shown) {
    if (panel) {
        panel->setActive(shown);
    }
}

void PieceFetch::tellFailed(const DownloadError& error) {
    Log::error(error.what());
    if (hintManager) {
        hintManager->showDialog(error.learnerText());
    }
}

} // namespace ks
