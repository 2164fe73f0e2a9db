#pragma once

#include "platform/Component.h"

#include <string>

namespace ks {

class InputField;
class Object;
class ServerMusicManager;

// The library screen's info dialog, and the hidden control that switches the
// library into test mode after enough presses.
class HintManager : public Component {
public:
    static constexpr const char* contactMessage =
        "If you have any question or you want we add any music please contact us by email: ";

    // Design data.
    Object* dialog = nullptr;
    InputField* text = nullptr;
    ServerMusicManager* serverMusicManager = nullptr;
    // Presses of the test-mode control since the screen was loaded.
    int testmode = 0;
    // Deployment settings, given by the screen builder.
    std::string contactAddress;
    int testModePressCount = 10;

    // Hides the dialog.
    void start() override;

    void showDialog(const std::string& s);
    void showEmailDialog();
    void onOk();
    // Every press past the press count switches test mode on (again).
    void onTestMode();

private:
    Object& dialogObject() const { return required(dialog, "dialog"); }
};

} // namespace ks
