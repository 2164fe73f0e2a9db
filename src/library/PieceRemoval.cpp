/*
 * Takes a piece out of the store after a question and a confirmation, and keeps what was set aside
 * as a stack, so that undo brings back the latest removal first. A removal or restore that
 * succeeds updates the undo bar and then runs the changed callback, by which time the store's
 * files have moved.
 */
#include "library/PieceRemoval.h"

#include "library/HintManager.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"

#include <stdexcept>
#include <utility>

namespace ks {

namespace {

std::string quotedTitle(const std::string& title) {
    return "\u201c" + title + "\u201d";
}

} // namespace

PieceRemoval::~PieceRemoval() {
    // Undone removals have left the stack, so only the ones never undone are deleted.
    for (const Removed& removed : removed_) {
        LocalStore::discard(removed.files);
    }
}

void PieceRemoval::start() {
    required(confirmCard, "confirmCard").setActive(false);
    required(undoBar, "undoBar").setActive(false);
}

void PieceRemoval::ask(const std::string& id, const std::string& title) {
    asked_ = Piece{id, title};
    required(confirmText, "confirmText")
        .setText("Remove " + quotedTitle(title) + " from My musics?");
    required(confirmCard, "confirmCard").setActive(true);
}

void PieceRemoval::cancel() {
    asked_.reset();
    required(confirmCard, "confirmCard").setActive(false);
}

void PieceRemoval::confirm() {
    if (!asked_) {
        return;
    }
    // Taken out before the work starts, so a second press finds nothing asked and returns.
    const Piece piece = *std::exchange(asked_, std::nullopt);
    required(confirmCard, "confirmCard").setActive(false);
    try {
        // When remove throws, nothing is pushed and no undo is offered for the piece.
        removed_.push_back({piece, store().remove(piece.id)});
    } catch (const std::runtime_error& error) {
        Log::error("Piece not removed: ", LocalStore::quoted(piece.id), ": ", error.what());
        if (hintManager) {
            hintManager->showDialog(notRemovedText);
        }
        return;
    }
    Log::info("Piece removed: ", LocalStore::quoted(piece.id));
    showUndo();
    changed();
}

void PieceRemoval::undo() {
    if (removed_.empty()) {
        return;
    }
    const Removed& last = removed_.back();
    try {
        store().restore(last.files);
    } catch (const std::runtime_error& error) {
        // The files stay set aside: a second press tries again.
        Log::error("Piece not restored: ", LocalStore::quoted(last.piece.id), ": ", error.what());
        return;
    }
    Log::info("Piece restored: ", LocalStore::quoted(last.piece.id));
    // Ends the life of what last refers to, so the log line comes before it.
    removed_.pop_back();
    showUndo();
    changed();
}

void PieceRemoval::showUndo() {
    // After removing A and then B the bar names B; one undo makes it name A, a second hides it.
    required(undoBar, "undoBar").setActive(!removed_.empty());
    if (!removed_.empty()) {
        required(undoText, "undoText")
            .setText("Removed " + quotedTitle(removed_.back().piece.title));
    }
}

} // namespace ks
