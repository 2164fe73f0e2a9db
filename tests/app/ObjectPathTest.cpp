/*
 * Checks how a text path picks an object from the tree: a name, an optional index in brackets, and
 * a slash to search below the object found so far. One test resolves paths in a fixed tree, the
 * other in a tree with a ScrollList that NumberedRows feeds. In the second, resolving can scroll
 * the list, so its expectations depend on the order of the calls before them.
 */
#include "app/ObjectPath.h"
#include "platform/Object.h"
#include "platform/ui/RowSource.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <string>

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ObjectPath, FindsByNameIndexAndDescent) {
    test::HeadlessEngine headless;
    Object& root = headless.build([](Object& root) {
        Object& dialog = root.createChild("readyDialog");
        dialog.createChild("card").createChild("caption");
        Object& done = root.createChild("doneDialog");
        done.createChild("card").createChild("caption");
        done.createChild("caption");
    });
    Object* readyCaption = root.find("readyDialog")->find("caption");
    Object* doneCard = root.find("doneDialog")->find("card");
    Object* doneCardCaption = doneCard->find("caption");
    struct Case {
        const char* path;
        Object* expected;
    };
    // Matches are counted depth first from 0: the ready caption, the one in the done card, then
    // the one directly under doneDialog, so caption[3] is one too many. After a slash the count
    // starts anew below the first match: "card/caption[1]" fails because the first card has one
    // caption, and the second card is not tried. A malformed or negative index finds nothing
    // instead of falling back to 0.
    const Case cases[] = {
        {"caption", readyCaption},
        {"caption[0]", readyCaption},
        {"caption[1]", doneCardCaption},
        {"caption[2]", root.find("doneDialog")->children()[1].get()},
        {"caption[3]", nullptr},
        {"doneDialog/caption", doneCardCaption},
        {"doneDialog/caption[1]", root.find("doneDialog")->children()[1].get()},
        {"doneDialog/card", doneCard},
        {"card/caption[1]", nullptr},
        {"nothing", nullptr},
        {"caption[x]", nullptr},
        {"caption[-1]", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ObjectPath::resolve(root, c.path), c.expected) << c.path;
    }
}

// Rows of 10 px, one object kind; each row's label says its number.
class NumberedRows : public RowSource {
public:
    std::size_t rowCount() const override { return 1000; }
    std::size_t rowKind(std::size_t) const override { return 0; }
    Object& makeRow(Object& parent, std::size_t) override {
        Object& row = parent.createChild("row");
        row.rect.sizeDelta.y = 10.0f;
        row.createChild("label").addComponent<Text>();
        return row;
    }
    // The number is written here and not in makeRow, because one row object can stand for
    // different rows as the list scrolls.
    void bindRow(Object& object, std::size_t row) override {
        object.find("label")->getComponent<Text>()->text = std::to_string(row);
    }
};

// A list that makes objects only for the rows in view is named as if it held
// them all; a path to a row out of view scrolls it into view.
TEST(ObjectPath, NamesEveryRowOfAListFromDataAndScrollsToTheOneFound) {
    test::HeadlessEngine headless;
    NumberedRows rows;
    ScrollList* list = nullptr;
    // Same-named rows stand before and after the list to show that its rows are counted in tree
    // order between them. The first has no label, so label indices run one behind row indices.
    Object& root = headless.build([&](Object& root) {
        root.createChild("row");
        Object& view = root.createChild("list");
        // At 50 px high the view has room for five of the 10 px rows.
        view.rect = RectTransform::at({0.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 0.0f});
        list = &view.addComponent<ScrollList>();
        list->content = &view.createChild("rows");
        root.createChild("row").createChild("label");
    });
    list->setSource(&rows);
    list->layoutContent();
    const auto labelOf = [](const Object* object) {
        return object ? object->find("label")->getComponent<Text>()->text : "none";
    };

    // Index 0 is the row before the list, 1 to 1000 are the list's rows 0 to 999, and 1001 is the
    // row after it.
    EXPECT_EQ(ObjectPath::resolve(root, "row[0]"), root.children()[0].get()) << "before the list";
    EXPECT_EQ(labelOf(ObjectPath::resolve(root, "row[1]")), "0");
    EXPECT_EQ(ObjectPath::resolve(root, "row[1001]"), root.children()[2].get()) << "after it";
    EXPECT_EQ(list->scrollOffset(), 0.0f);

    // Counted inside the list, so the row outside does not shift the index.
    Object* far = ObjectPath::resolve(root, "list/row[700]");
    EXPECT_EQ(labelOf(far), "700");
    // Row 700 ends at 7010 px, and 7010 less the 50 px view gives 6960, the smallest scroll that
    // shows it whole.
    EXPECT_EQ(list->scrollOffset(), 700.0f * 10.0f + 10.0f - 50.0f)
        << "just in view, at the bottom";
    EXPECT_TRUE(far->activeInHierarchy());

    // Row 12 begins at 120 px, above the view left at 6960, so the list scrolls back until that
    // row is at the top.
    Object* label = ObjectPath::resolve(root, "label[12]");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<Text>()->text, "12");
    EXPECT_EQ(list->scrollOffset(), 120.0f) << "just in view, at the top";
    EXPECT_EQ(ObjectPath::resolve(root, "label[1000]"), root.children()[2]->find("label"));
}

} // namespace
} // namespace ks
