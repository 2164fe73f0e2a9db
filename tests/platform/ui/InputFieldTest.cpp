/*
 * Drives an InputField through pointer and key events, and through direct calls, to check
 * selection and copying. The fixture installs the event system, puts a Text below the field and
 * gives the field a clipboard held in memory. Queued events take effect when a frame runs, so the
 * tests queue first, step the engine and then look at the field, the label and the clipboard.
 */
#include "platform/ui/InputField.h"

#include "platform/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/MemoryClipboard.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTesting.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using test::place;
using test::queue;

class InputFieldTest : public ::testing::Test {
protected:
    InputFieldTest() {
        EventSystem::install(headless.engine());
        headless.build([this](Object& root) {
            Object& object = place(root, "exportText", {0, 0, 300, 200});
            object.addComponent<Image>();
            field = &object.addComponent<InputField>();
            field->clipboard = &clipboard;
            // The label is not handed to the field here, yet the tests expect it to show the
            // field's text and selection.
            label = &place(object, "text", {10, 10, 280, 180}).addComponent<Text>();
        });
        // Line breaks and quotes are in the text so that the copy test shows they arrive
        // unchanged.
        field->setText("upload DONE. \n{\n  \"notes\": []\n}");
    }
    // Press and release carry the same pointer id and are handled within one frame.
    void tap(Vec2 at) {
        queue(headless.engine(), 0, PointerPhase::Down, at);
        queue(headless.engine(), 0, PointerPhase::Up, at);
        headless.frames(1);
    }

    test::HeadlessEngine headless;
    MemoryClipboard clipboard;
    InputField* field = nullptr;
    Text* label = nullptr;
};

TEST_F(InputFieldTest, ATapSelectsAllAndCtrlCCopiesItToTheClipboard) {
    EXPECT_EQ(label->text, field->text()) << "shown by the label";
    EXPECT_FALSE(field->copy()) << "nothing selected";
    EXPECT_EQ(clipboard.text(), "");

    tap({150, 100}); // on the label, which lets the press through to the field
    EXPECT_TRUE(field->hasSelection());
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_GT(label->highlight.a, 0.0f) << "the selection shows";

    headless.engine().input().queueKey("ctrl+c", true);
    headless.frames(1);
    EXPECT_EQ(clipboard.text(), "upload DONE. \n{\n  \"notes\": []\n}");
}

TEST_F(InputFieldTest, NewTextDropsTheSelection) {
    field->selectAll();
    field->setText("other");
    EXPECT_FALSE(field->hasSelection());
    // An alpha of 0 is how the label shows that nothing is selected.
    EXPECT_EQ(label->highlight.a, 0.0f);
    EXPECT_EQ(label->text, "other");
    // With the selection gone the shortcut has nothing to copy, so the clipboard keeps its empty
    // text.
    headless.engine().input().queueKey("ctrl+c", true);
    headless.frames(1);
    EXPECT_EQ(clipboard.text(), "");
}

TEST_F(InputFieldTest, CopyWithoutAClipboardIsReported) {
    field->clipboard = nullptr;
    // Something has to be selected, or copy() would return false for that reason and the missing
    // clipboard would go untested.
    field->selectAll();
    // The capture has to exist before copy() is called to receive its error.
    LogCapture log;
    EXPECT_FALSE(field->copy());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("exportText"), std::string::npos);
}

} // namespace
} // namespace ks
