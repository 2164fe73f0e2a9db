#include "app/ObjectPath.h"
#include "support/HeadlessEngine.h"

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

} // namespace
} // namespace ks
