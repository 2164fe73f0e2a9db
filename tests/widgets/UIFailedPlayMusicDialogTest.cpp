/*
 * Checks a dialog with a continue and a repeat button: show() makes it visible and binds one
 * action to each, and a click runs the action and then hides the dialog. The fixture records every
 * call in order. Its continue button also carries a design action, which has to keep running, and
 * ahead of the bound action, however often show() replaces the others.
 */
#include "widgets/UIFailedPlayMusicDialog.h"
#include "platform/ui/Button.h"
#include "support/HeadlessEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

namespace ks {
namespace {

class UIFailedPlayMusicDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.build([&](Object& root) {
            Object& object = root.createChild("uiFailedPlayMusicDialog");
            object.setActive(false);
            dialog = &object.addComponent<UIFailedPlayMusicDialog>();
            dialog->continueButton = &object.createChild("continueButton").addComponent<Button>();
            dialog->repeatButton = &object.createChild("repeatButton").addComponent<Button>();
            dialog->continueButton->addDesignAction([&] { calls.push_back("design"); });
        });
    }

    // An action that records its name and whether the dialog was still shown.
    UIFailedPlayMusicDialog::Action record(std::string name) {
        // Visibility is read when the action runs, not when it is made, so "c shown" proves that
        // hiding comes after the action.
        return [this, name] { calls.push_back(name + (visible() ? " shown" : " hidden")); };
    }
    bool visible() const { return dialog->object().activeSelf(); }

    test::HeadlessEngine h;
    UIFailedPlayMusicDialog* dialog = nullptr;
    std::vector<std::string> calls;
};

TEST_F(UIFailedPlayMusicDialogTest, AClickRunsOnlyTheLatestActionsThenHides) {
    // These two actions are never clicked; if the second show() added to them instead of replacing
    // them, "a shown" would appear in calls.
    dialog->show(record("a"), record("b"));
    EXPECT_TRUE(visible());
    dialog->show(record("c"), record("d"));

    dialog->continueButton->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"design", "c shown"}));
    EXPECT_FALSE(visible());

    calls.clear();
    dialog->show(record("c"), record("d"));
    dialog->repeatButton->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"d shown"}));
    EXPECT_FALSE(visible());
}

TEST_F(UIFailedPlayMusicDialogTest, UnsetActionsAreSkippedAndTheDialogStillHides) {
    dialog->show({}, {});
    dialog->continueButton->click();
    EXPECT_FALSE(visible());
    EXPECT_EQ(calls, (std::vector<std::string>{"design"}));

    dialog->show({}, {});
    dialog->repeatButton->click();
    EXPECT_FALSE(visible());
}

TEST_F(UIFailedPlayMusicDialogTest, AButtonThatOutlivesTheDialogStillRunsItsAction) {
    Button& button = *dialog->continueButton;
    // Takes the button out of the dialog, so that it is no longer a child of the object destroyed
    // below.
    button.object().setParent(h.engine().root());
    // Uses a plain lambda because record() would ask the dialog for its visibility after it was
    // destroyed.
    dialog->show([&] { calls.push_back("c"); }, {});
    dialog->object().destroy();
    h.frames(1);
    calls.clear();
    button.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"design", "c"}));
}

TEST_F(UIFailedPlayMusicDialogTest, AMissingButtonIsNamedAndNothingIsShown) {
    // continueButton stays set, so the click further down would run "c" if show() bound the first
    // button before it found the second missing.
    dialog->repeatButton = nullptr;
    EXPECT_THAT([&] { dialog->show(record("c"), record("d")); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::StrEq(
                    "UIFailedPlayMusicDialog on 'uiFailedPlayMusicDialog': the editor-set field "
                    "'repeatButton' is not set")));
    EXPECT_FALSE(visible());
    dialog->continueButton->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"design"})) << "no half-bound dialog";
}

} // namespace
} // namespace ks
