/*
 * Builds library rows from the store's records and fills in missing note counts off the frame.
 * Pieces read without a share are picked out by their file id, counted on a worker, and their
 * counts stored; the callback then lets the caller read the rows again.
 */
#include "library/StoredPiece.h"

#include "platform/Log.h"
#include "platform/Worker.h"

#include <utility>

namespace ks {

StoredPiece StoredPiece::read(const LocalStore& store, const std::string& storedAs) {
    const MusicMeta meta = store.readProgress(storedAs);
    return {meta.id,
            storedAs,
            {store.musicFileOf(storedAs), store.progressFileOf(storedAs),
             LocalStore::displayName(meta.author, meta.name)},
            PieceProgress::of(meta, store.noteCountOf(storedAs))};
}

std::vector<std::string> StoredPiece::uncounted(const std::vector<StoredPiece>& pieces) {
    std::vector<std::string> ids;
    for (const StoredPiece& piece : pieces) {
        if (!piece.progress.share) {
            ids.push_back(piece.storedAs);
        }
    }
    return ids;
}

Routine StoredPiece::countNotes(LocalStore store, std::vector<std::string> ids, bool settle,
                                std::function<void()> counted) {
    // The job holds its own copies of the store and ids, so the worker thread touches none of the
    // routine's variables.
    Worker<LocalStore::Counted> worker([store, ids] { return store.countNotes(ids); }, settle);
    co_await workDone(worker);
    const LocalStore::Counted result = worker.take();
    for (const auto& [id, why] : result.failed) {
        Log::error("Note count of ", LocalStore::quoted(id), " unknown: ", why);
    }
    for (const auto& [id, notes] : result.counts) {
        // A piece removed while the worker ran must not get a count file back.
        if (store.hasMusic(id)) {
            store.writeNoteCount(id, notes);
        }
    }
    if (!result.counts.empty()) {
        counted();
    }
}

} // namespace ks
