#pragma once

#include "platform/Component.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ks {

class Button;
class Object;
class Text;
struct PieceProgress;

// A piece's row in the library's list: its label and three buttons, each
// bound to an action that the library screen gives.
class UIServerMusicItem : public Component {
public:
    using Action = std::function<void(UIServerMusicItem& row)>;

    std::string id;
    // The row of the library's list this object shows now.
    std::size_t listRow = 0;
    // Design data.
    Text* nameText = nullptr;
    Button* openButton = nullptr;
    Button* secondButton = nullptr;
    Button* test = nullptr;
    // How far along the piece is: a label and a bar whose fill spans the share.
    Text* progressText = nullptr;
    Object* progressBar = nullptr;
    Object* progressFill = nullptr;
    // Takes the piece out of the learner's own pieces.
    Button* removeButton = nullptr;

    void initialize(const std::string& id, const std::string& name);
    // Each shows its button with the action, or hides it without one; a
    // binding replaces the one before.
    void setButton1(Action action);
    void setButton2(Action action);
    void setTestButton(Action action);
    void setRemoveButton(Action action);
    // Shows the progress's label and bar, or hides both when it shows nothing.
    void showProgress(const PieceProgress& progress);

private:
    void bind(Button* button, std::string_view field, Action action);
};

} // namespace ks
