#include "platform/ui/FrameSignature.h"

#include "platform/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace ks {
namespace {

class FrameSignatureTest : public ::testing::Test {
protected:
    FrameSignatureTest() {
        headless.build([this](Object& root) {
            Object& parent = root.createChild("parent");
            parent.rect = RectTransform::at({0.0f, 0.0f}, {200.0f, 100.0f});
            image = &parent.addComponent<Image>();
            second = &parent.addComponent<Image>();
            text = &parent.addComponent<Text>();
            text->text = "label";
            child = &parent.createChild("child");
            child->addComponent<Image>();
            hidden = &root.createChild("hidden");
            hiddenImage = &hidden->addComponent<Image>();
            hidden->setActive(false);
        });
        object = &image->object();
    }

    std::uint64_t look(const Rect& rect = kRect, const std::optional<Rect>& clip = std::nullopt) {
        return FrameSignature::look(*object, rect, clip);
    }
    std::uint64_t frame() {
        return FrameSignature::of(headless.engine().root(), headless.engine().screenRect());
    }

    static constexpr Rect kRect{0.0f, 0.0f, 200.0f, 100.0f};
    test::HeadlessEngine headless;
    Object* object = nullptr;
    Image* image = nullptr;
    Image* second = nullptr;
    Text* text = nullptr;
    Object* child = nullptr;
    Object* hidden = nullptr;
    Image* hiddenImage = nullptr;
};

TEST_F(FrameSignatureTest, AnObjectsLookFollowsWhatItDrawsAndWhere) {
    const std::uint64_t before = look();
    EXPECT_EQ(look(), before);
    child->getComponent<Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(look(), before) << "children draw themselves";

    EXPECT_NE(look({1.0f, 0.0f, 200.0f, 100.0f}), before) << "moved";
    EXPECT_NE(look(kRect, kRect), before) << "clipped";
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"colour",
         [&] {
             image->color = {0.0f, 0.0f, 1.0f, 1.0f};
         }},
        {"the second image", [&] { second->cornerRadius = 4.0f; }},
        {"picture", [&] { image->picture = "pictures/hand.png"; }},
        {"text", [&] { text->text = "other"; }},
        {"highlight",
         [&] {
             text->highlight = {0.0f, 0.0f, 1.0f, 1.0f};
         }},
        {"alignment", [&] { text->verticalAlign = VerticalAlign::Top; }},
        {"a removed component",
         [&] {
             object->removeComponent(*second);
             headless.frames(1);
         }},
    };
    std::uint64_t last = before;
    for (const Change& change : changes) {
        change.apply();
        EXPECT_NE(look(), last) << change.what;
        last = look();
    }
}

TEST_F(FrameSignatureTest, AFrameFollowsTheVisibleObjectsOnly) {
    const std::uint64_t before = frame();
    hiddenImage->color = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(frame(), before) << "a hidden object";
    child->getComponent<Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_NE(frame(), before) << "a child";
    const std::uint64_t withChild = frame();
    hidden->setActive(true);
    EXPECT_NE(frame(), withChild) << "an object shown";
}

} // namespace
} // namespace ks
