#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ks {
namespace {

using Journal = std::vector<std::string>;

// Reads an editor-set field in every callback and journals what it did.
class Needy : public Component {
public:
    // The field is given at construction: a component added later is awoken
    // as it is added.
    Needy(Journal& journal, Object* designTarget) : target(designTarget), journal_(journal) {}
    Object* target;

    void awake() override { journal_.push_back("awake " + required(target, "target").name()); }
    // It updates every frame, so that each frame shows whether it is left out.
    void start() override {
        journal_.push_back("start " + required(target, "target").name());
        wantFrames(true);
    }
    void update() override { journal_.push_back("update " + required(target, "target").name()); }

private:
    Journal& journal_;
};

// One component with its field set and one without, built with the screen or
// added to it later: the one without writes one error line, naming the field
// and its class, and is left out of start and update; the other runs.
TEST(Component, AMissingRequiredFieldFailsAwakeOnceAndKeepsItOutOfTheFrameLoop) {
    const std::string expected = "Needy on 'broken': the editor-set field 'target' is not set";
    for (const bool addedLater : {false, true}) {
        SCOPED_TRACE(addedLater ? "added later" : "built with the screen");
        test::HeadlessEngine headless;
        Journal fine;
        Journal broken;
        LogCapture log;
        const auto add = [&](Object& root) {
            Object& good = root.createChild("good");
            good.addComponent<Needy>(fine, &good);
            root.createChild("broken").addComponent<Needy>(broken, nullptr);
        };
        Object& root = headless.build(addedLater ? std::function<void(Object&)>([](Object&) {})
                                                 : std::function<void(Object&)>(add));
        if (addedLater) {
            add(root);
        }
        headless.frames(3);
        EXPECT_EQ(log.errors(), std::vector<std::string>{expected});
        EXPECT_EQ(broken, Journal{});
        EXPECT_EQ(fine, (Journal{"awake good", "start good", "update good", "update good",
                                 "update good"}));
    }
}

// A handle watches its component until the end of the frame that removes or
// destroys it, through the component's own type or a base.
TEST(WeakRef, ExpiresWhenTheComponentIsDestroyed) {
    struct Case {
        const char* how;
        std::function<void(Needy&)> end;
    };
    const Case cases[] = {
        {"object destroyed", [](Needy& c) { c.object().destroy(); }},
        {"component removed", [](Needy& c) { c.object().removeComponent(c); }},
        {"screen left", [](Needy& c) { c.engine().loadScreen("Empty"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test::HeadlessEngine headless;
        headless.engine().registerScreen("Empty", [](Object&) {});
        Journal journal;
        Needy* needy = nullptr;
        headless.build([&](Object& root) {
            Object& holder = root.createChild("holder");
            needy = &holder.addComponent<Needy>(journal, &holder);
        });
        const WeakRef<Needy> own(*needy);
        const WeakRef<Component> base(*needy);
        EXPECT_EQ(own.get(), needy);
        EXPECT_EQ(base.get(), needy);

        c.end(*needy);
        EXPECT_EQ(own.get(), needy) << "still there until the end of the frame";
        headless.frames(1);
        EXPECT_EQ(own.get(), nullptr);
        EXPECT_TRUE(base.expired());
    }
    EXPECT_TRUE(WeakRef<Needy>().expired());
}

TEST(WeakRef, WhileAliveRunsTheCallbackOnlyWhileTheComponentExists) {
    test::HeadlessEngine headless;
    Journal journal;
    Needy* needy = nullptr;
    headless.build([&](Object& root) {
        Object& holder = root.createChild("holder");
        needy = &holder.addComponent<Needy>(journal, &holder);
    });
    std::vector<std::string> calls;
    const std::function<void(int)> callback = whileAlive(
        *needy, [&](Needy& self, int n) { calls.push_back(self.className() + std::to_string(n)); });
    callback(1);
    needy->object().destroy();
    headless.frames(1);
    callback(2);
    EXPECT_EQ(calls, std::vector<std::string>{"Needy1"});
}

} // namespace
} // namespace ks
