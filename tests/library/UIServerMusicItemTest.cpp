#include "library/UIServerMusicItem.h"
#include "library/UIList.h"
#include "library/UIServerHeaderItem.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

class UIServerMusicItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless.build([this](Object& root) {
            list = &root.createChild("content").addComponent<UIList>();
            list->contentParent = &list->object().createChild("rows");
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
    UIServerMusicItem* row = nullptr;
};

TEST_F(UIServerMusicItemTest, ABindingReplacesTheOneBeforeAndNoneHidesTheButton) {
    std::vector<std::string> calls;
    row->initialize("42", "Bach  Minuet");
    EXPECT_EQ(row->id, "42");
    EXPECT_EQ(row->nameText->text, "Bach  Minuet");

    row->setButton2({});
    EXPECT_FALSE(shown(row->secondButton));
    row->setButton2([&](UIServerMusicItem& r) { calls.push_back("first " + r.id); });
    row->setButton2([&](UIServerMusicItem& r) { calls.push_back("latest " + r.id); });
    EXPECT_TRUE(shown(row->secondButton));
    row->secondButton->click();
    EXPECT_EQ(calls, std::vector<std::string>{"latest 42"});

    row->setTestButton([&](UIServerMusicItem&) { calls.push_back("test"); });
    row->setButton1([&](UIServerMusicItem&) { calls.push_back("open"); });
    row->test->click();
    row->openButton->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"latest 42", "test", "open"}));
}

TEST_F(UIServerMusicItemTest, SetContentReplacesTheRowsShownInOrder) {
    Object& staging = headless.engine().root().createChild("staging");
    auto header = [&](const char* text) -> Component* {
        Object& object = staging.createChild("UIServerHeaderItem");
        auto& item = object.addComponent<UIServerHeaderItem>();
        item.nameText = &object.createChild("nameText").addComponent<Text>();
        item.init(text);
        return &item;
    };
    Component* first = header("My musics");
    list->setContent({first, row});
    ASSERT_EQ(list->contentParent->children().size(), 2u);
    EXPECT_EQ(list->contentParent->children()[0].get(), &first->object());
    EXPECT_EQ(list->contentParent->children()[1].get(), &row->object());
    EXPECT_EQ(first->object().find("nameText")->getComponent<Text>()->text, "My musics");

    Component* second = header("Available musics");
    list->setContent({second});
    headless.frames(1);
    ASSERT_EQ(list->contentParent->children().size(), 1u);
    EXPECT_EQ(list->contentParent->children()[0].get(), &second->object());

    list->setContent({});
    headless.frames(1);
    EXPECT_TRUE(list->contentParent->children().empty());
}

} // namespace
} // namespace ks
