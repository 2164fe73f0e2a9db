/*
 * Exercises the music rows of the server list in a headless engine, in two ways. One test drives a
 * standalone row directly, binding its buttons and clicking them. The other hands sections to a
 * list, advances a frame, and reads the resulting rows back through the scroll list. Both share a
 * scene that the fixture builds before each test, and the fixture's pointers refer to objects
 * created in that scene.
 */
#include "library/UIServerMusicItem.h"
#include "library/UIList.h"
#include "library/UIServerHeaderItem.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

class UIServerMusicItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless.build([this](Object& root) {
            Object& view = root.createChild("content");
            view.rect = RectTransform::at({0.0f, 0.0f}, {400.0f, 300.0f}, {0.0f, 0.0f});
            scroll = &view.addComponent<ScrollList>();
            scroll->content = &view.createChild("rows");
            list = &view.addComponent<UIList>();
            list->scrollList = scroll;
            // Each template creates a fresh object under the given parent and wires the
            // component's pointers by hand. A child added to a row must be created and assigned
            // here and in the standalone row below.
            list->serverHeaderItemTemplate = [](Object& parent) -> Object& {
                Object& object = parent.createChild("UIServerHeaderItem");
                object.rect.sizeDelta.y = 40.0f;
                object.addComponent<UIServerHeaderItem>().nameText =
                    &object.createChild("nameText").addComponent<Text>();
                return object;
            };
            list->serverMusicItemTemplate = [](Object& parent) -> Object& {
                Object& object = parent.createChild("UIServerMusicItem");
                object.rect.sizeDelta.y = 50.0f;
                auto& item = object.addComponent<UIServerMusicItem>();
                item.nameText = &object.createChild("nameText").addComponent<Text>();
                item.openButton = &object.createChild("openButton").addComponent<Button>();
                item.secondButton = &object.createChild("secondButton").addComponent<Button>();
                item.test = &object.createChild("test").addComponent<Button>();
                return object;
            };
            // This row hangs from the root rather than from the scroll content, so the button test
            // can bind it without calling setContent or running a frame.
            Object& rowObject = root.createChild("UIServerMusicItem");
            row = &rowObject.addComponent<UIServerMusicItem>();
            row->nameText = &rowObject.createChild("nameText").addComponent<Text>();
            row->openButton = &rowObject.createChild("openButton").addComponent<Button>();
            row->secondButton = &rowObject.createChild("secondButton").addComponent<Button>();
            row->test = &rowObject.createChild("test").addComponent<Button>();
        });
    }
    bool shown(const Button* button) { return button->object().activeSelf(); }

    test::HeadlessEngine headless;
    UIList* list = nullptr;
    ScrollList* scroll = nullptr;
    UIServerMusicItem* row = nullptr;
};

TEST_F(UIServerMusicItemTest, ABindingReplacesTheOneBeforeAndNoneHidesTheButton) {
    std::vector<std::string> calls;
    row->initialize("42", "Bach  Minuet");
    EXPECT_EQ(row->id, "42");
    EXPECT_EQ(row->nameText->text, "Bach  Minuet");

    // An empty callback counts as no binding, and the later non-empty one has to bring the button
    // back.
    row->setButton2({});
    EXPECT_FALSE(shown(row->secondButton));
    // The callbacks hold calls by reference, so every click has to happen while this test body is
    // running.
    row->setButton2([&](UIServerMusicItem& r) { calls.push_back("first " + r.id); });
    row->setButton2([&](UIServerMusicItem& r) { calls.push_back("latest " + r.id); });
    EXPECT_TRUE(shown(row->secondButton));
    row->secondButton->click();
    // One entry, not two: the second setButton2 call replaced the first callback, and "42" comes
    // from the id of the row passed in.
    EXPECT_EQ(calls, std::vector<std::string>{"latest 42"});

    row->setTestButton([&](UIServerMusicItem&) { calls.push_back("test"); });
    row->setButton1([&](UIServerMusicItem&) { calls.push_back("open"); });
    row->test->click();
    row->openButton->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"latest 42", "test", "open"}));
}

// The list makes its rows from the sections' data, titles first, and a new
// content binds the same objects again.
TEST_F(UIServerMusicItemTest, SetContentShowsEachSectionsTitleThenItsPieces) {
    // Works for titles and pieces alike because both templates name their text child "nameText";
    // the results are dereferenced unchecked, so renaming that child in either template breaks
    // this.
    const auto text = [](Object& row) { return row.find("nameText")->getComponent<Text>()->text; };
    const auto labels = [&] {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < list->rowCount(); ++i) {
            shown.push_back(text(scroll->rowObject(i)));
        }
        return shown;
    };
    const auto pieces = [](std::string prefix) {
        // The prefix is captured by value because the returned binder outlives the call to pieces.
        // Here k is the index within the section, so "new " starts again at 0.
        return [prefix](UIServerMusicItem& item, std::size_t k) {
            item.initialize(std::to_string(k), prefix + std::to_string(k));
        };
    };
    list->setContent({{"My musics", 2, pieces("own ")}, {"Available musics", 1, pieces("new ")}});
    headless.frames(1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"My musics", "own 0", "own 1", "Available musics",
                                                  "new 0"}));
    // listRow counts titles too: title 0, pieces 1 and 2, title 3, then "new 0" at 4, although its
    // index within its section is 0.
    EXPECT_EQ(scroll->rowObject(4).getComponent<UIServerMusicItem>()->listRow, 4u);

    // A section with no pieces still shows its title, and the four rows left over from the longer
    // content must no longer be counted.
    list->setContent({{"My musics", 0, pieces("own ")}});
    headless.frames(1);
    EXPECT_EQ(labels(), std::vector<std::string>{"My musics"});
}

} // namespace
} // namespace ks
