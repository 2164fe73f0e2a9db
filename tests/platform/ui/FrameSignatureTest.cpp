/*
 * Checks that a signature changes when the picture does and holds when it does not, first for one
 * DrawItem and then for a whole frame. In the fixture, frame() builds a draw list from the object
 * tree and takes its signature, without stepping the engine. Both tables of changes are
 * cumulative: a row is applied on top of the earlier ones and compared with the signature taken
 * just before it, so the order of the rows matters.
 */
#include "platform/FrameSignature.h"

#include "platform/DrawList.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace ks {
namespace {

TEST(FrameSignatureLook, AnItemsLookFollowsWhatItDrawsAndWhere) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.rect = {0.0f, 0.0f, 200.0f, 100.0f};
    item.text = "label";
    const std::uint64_t before = FrameSignature::look(item);
    DrawItem same = item;
    // The copy's own address serves as a different id, so the copy draws the same thing but claims
    // another origin.
    same.id = &same;
    same.takesInput = true;
    EXPECT_EQ(FrameSignature::look(same), before) << "where it came from is no part of its look";

    struct Change {
        const char* what;
        std::function<void(DrawItem&)> apply;
    };
    // The text properties change while the kind is still Text, the picture path and the corner
    // radius after it has become Picture. The clip row copies the rectangle already moved, {1, 0,
    // 200, 100}.
    const Change changes[] = {
        {"moved", [](DrawItem& i) { i.rect.x = 1.0f; }},
        {"clipped", [](DrawItem& i) { i.clip = i.rect; }},
        {"colour",
         [](DrawItem& i) {
             i.color = {0.0f, 0.0f, 1.0f, 1.0f};
         }},
        {"text", [](DrawItem& i) { i.text = "other"; }},
        {"size", [](DrawItem& i) { i.fontSize = 30.0f; }},
        {"bold", [](DrawItem& i) { i.bold = true; }},
        {"wrap", [](DrawItem& i) { i.wrap = true; }},
        {"alignment", [](DrawItem& i) { i.verticalAlign = VerticalAlign::Top; }},
        {"highlight",
         [](DrawItem& i) {
             i.highlight = {0.0f, 0.0f, 1.0f, 1.0f};
         }},
        {"a picture instead", [](DrawItem& i) { i.kind = DrawItem::Kind::Picture; }},
        {"another picture", [](DrawItem& i) { i.picture = "pictures/hand.png"; }},
        {"rounded", [](DrawItem& i) { i.cornerRadius = 4.0f; }},
    };
    std::uint64_t last = before;
    for (const Change& change : changes) {
        change.apply(item);
        EXPECT_NE(FrameSignature::look(item), last) << change.what;
        last = FrameSignature::look(item);
    }
}

class FrameSignatureTest : public ::testing::Test {
protected:
    FrameSignatureTest() {
        headless.build([this](Object& root) {
            Object& parent = root.createChild("parent");
            parent.rect = RectTransform::at({0.0f, 0.0f}, {200.0f, 100.0f});
            // Two images on one object share its rectangle, so swapping their colours amounts to
            // swapping their order.
            image = &parent.addComponent<Image>();
            second = &parent.addComponent<Image>();
            parent.addComponent<Text>().text = "label";
            child = &parent.createChild("child");
            child->addComponent<Image>();
            hidden = &root.createChild("hidden");
            hiddenImage = &hidden->addComponent<Image>();
            hidden->setActive(false);
        });
    }

    // Reads the tree as it stands at the call, so a change made directly to a component shows at
    // once.
    std::uint64_t frame() {
        DrawListBuilder::build(headless.engine().root(), headless.engine().screenRect(), list);
        return FrameSignature::of(list);
    }

    test::HeadlessEngine headless;
    DrawList list;
    Image* image = nullptr;
    Image* second = nullptr;
    Object* child = nullptr;
    Object* hidden = nullptr;
    Image* hiddenImage = nullptr;
};

TEST_F(FrameSignatureTest, AFrameFollowsTheVisibleDrawingOnly) {
    const std::uint64_t before = frame();
    EXPECT_EQ(frame(), before);
    hiddenImage->color = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(frame(), before) << "a hidden object";
    // The button has no image beside it, so the tree grows but nothing more is drawn.
    child->createChild("pad").addComponent<Button>();
    EXPECT_EQ(frame(), before) << "a place that only takes input";

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a child",
         [&] {
             child->getComponent<Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
         }},
        {"an object shown", [&] { hidden->setActive(true); }},
        {"the order of two images", [&] { std::swap(image->color, second->color); }},
        {"a removed component",
         [&] {
             // This row comes last because second must not be used after its removal. The frame
             // that follows gives the engine a step before the signature is taken.
             second->object().removeComponent(*second);
             headless.frames(1);
         }},
    };
    // The two images must differ in colour before last is taken, or the swap below would change
    // nothing and its row would fail.
    second->color = {0.0f, 1.0f, 0.0f, 1.0f};
    std::uint64_t last = frame();
    for (const Change& change : changes) {
        change.apply();
        EXPECT_NE(frame(), last) << change.what;
        last = frame();
    }
}

} // namespace
} // namespace ks
