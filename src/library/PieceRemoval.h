#pragma once

#include "library/LocalStore.h"
#include "platform/Component.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ks {

class HintManager;
class Object;
class Text;

// Removing a piece from the learner's own pieces: a card asks first, the
// piece's files are set aside in the store, and a bar offers to undo it
// until the screen is left, when the files are deleted.
class PieceRemoval : public Component {
public:
    static constexpr const char* notRemovedText = "The piece could not be removed.";

    // Design data: the card that asks (its label names the piece) and the
    // bar that offers the undo (its label says what was removed).
    Object* confirmCard = nullptr;
    Text* confirmText = nullptr;
    Object* undoBar = nullptr;
    Text* undoText = nullptr;
    // Tells the learner when a removal failed; optional.
    HintManager* hintManager = nullptr;
    // The store the pieces are in, and what runs when its pieces changed.
    std::function<LocalStore()> store;
    std::function<void()> changed;

    ~PieceRemoval() override;
    void start() override;

    // Asks whether to remove the piece.
    void ask(const std::string& id, const std::string& title);
    void confirm();
    void cancel();
    // Brings back the piece removed last.
    void undo();
    // Whether the undo bar shows: the list leaves room for it.
    bool offersUndo() const { return !removed_.empty(); }

private:
    struct Piece {
        std::string id;
        std::string title;
    };
    struct Removed {
        Piece piece;
        LocalStore::RemovedPiece files;
    };
    void showUndo();

    std::optional<Piece> asked_;
    std::vector<Removed> removed_;
};

} // namespace ks
