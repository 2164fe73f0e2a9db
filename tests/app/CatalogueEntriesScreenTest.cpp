/*
 * Gives the library screen catalogues with faulty JSON and checks what the learner would see. Each
 * test sets the web answer first, then loads the ServerMusic screen and runs frames, and at the
 * end reads the rows from the object tree and the errors from a LogCapture. A wrong type inside
 * one entry may cost that entry alone, while nesting beyond the limit makes the whole catalogue
 * unavailable.
 */
#include "app/LibraryScreenFixture.h"
#include "library/ServerAPI.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"
#include "support/DeepJson.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ks {
namespace {

class CatalogueEntriesScreenTest : public test::LibraryScreenFixture {
protected:
    // Matches only the start of the line, as the reason follows the colon.
    static bool saysUnavailable(const LogCapture& log) {
        for (const std::string& line : log.errors()) {
            if (line.starts_with("Catalogue unavailable: ")) {
                return true;
            }
        }
        return false;
    }
    // The library's catalogue rows as the learner reads them.
    std::vector<std::string> catalogueRows() {
        std::vector<std::string> rows;
        bool inCatalogue = false;
        collect(headless.engine().root(), inCatalogue, rows);
        return rows;
    }
    // Walks the tree depth first, in child order. The flag is shared by reference because a header
    // applies to the rows that come after it, not to its own children: it stays set until another
    // header with a different text clears it. Inactive children are skipped with all that is below
    // them.
    static void collect(const Object& object, bool& inCatalogue, std::vector<std::string>& rows) {
        if (object.name() == "UIServerHeaderItem") {
            inCatalogue = object.find("nameText")->getComponent<Text>()->text == "Available musics";
        } else if (object.name() == "UIServerMusicItem" && inCatalogue) {
            rows.push_back(object.find("nameText")->getComponent<Text>()->text);
        }
        for (const auto& child : object.children()) {
            if (child->activeInHierarchy()) {
                collect(*child, inCatalogue, rows);
            }
        }
    }
};

// A wrongly typed member hid the whole catalogue ("Catalogue unavailable");
// now it hides only its own entry, and only if the library reads it.
TEST_F(CatalogueEntriesScreenTest, AWronglyTypedMemberCostsOnlyItsOwnEntry) {
    // The name repeats the id, so the row's text tells which entry it came from: good("a") should
    // show as "a".
    const auto good = [](const char* id) {
        return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","url":"u"})";
    };
    // Most faulty entries stand between two good ones, to show that reading goes on after them.
    // 1099511627776 is 2 to the power 40, a whole number but too large for 32 bits. The package
    // whose own id is 7 loses nothing.
    const struct {
        std::string catalogue;
        std::vector<std::string> rows;
    } cases[] = {
        {R"({"packages":[{"musics":[)" + good("a") + "," + good("b") +
             R"(]},{"musics":[{"id":"c","isfree":true}]}]})",
         {"a", "b"}},
        {R"({"packages":[{"id":7,"musics":[)" + good("a") + "," + good("b") + "]}]}", {"a", "b"}},
        {R"({"packages":[{"musics":[)" + good("a") + R"(,{"id":5},)" + good("b") + "]}]}",
         {"a", "b"}},
        {R"({"packages":[{"musics":[)" + good("a") + R"(,{"id":"x","author":["A"]},)" + good("b") +
             "]}]}",
         {"a", "b"}},
        {R"({"packages":[{"musics":[)" + good("a") + R"(,{"id":"x","isTest":"1"},)" + good("b") +
             "]}]}",
         {"a", "b"}},
        {R"({"packages":[{"musics":[)" + good("a") + R"(,{"id":"x","isTest":true},)" + good("b") +
             "]}]}",
         {"a", "b"}},
        {R"({"packages":[{"musics":[)" + good("a") + R"(,{"id":"x","isTest":1099511627776},)" +
             good("b") + "]}]}",
         {"a", "b"}},
        {R"({"packages":[{"musics":[)" + good("a") + ",[]," + good("b") + "]}]}", {"a", "b"}},
    };
    for (const auto& c : cases) {
        // The answer has to be in place before the screen loads.
        library.web->answer(ServerAPI::ServerDataUrl(test::LibraryFixture::base),
                            {200, c.catalogue});
        // A new capture for each case keeps an error in one from counting against the next.
        LogCapture log;
        headless.engine().loadScreen("ServerMusic");
        headless.frames(3);
        EXPECT_EQ(catalogueRows(), c.rows) << c.catalogue;
        EXPECT_FALSE(saysUnavailable(log)) << c.catalogue;
    }
}

// Nested 100,000 deep, it would overflow the stack; it is no catalogue.
TEST_F(CatalogueEntriesScreenTest, ACatalogueNestedTooDeepIsUnavailable) {
    library.web->answer(ServerAPI::ServerDataUrl(test::LibraryFixture::base),
                        {200, R"({"packages":[{"musics":[{"id":)" +
                                  test::deeplyNested(test::crashingDepth) + "}]}]}"});
    LogCapture log;
    headless.engine().loadScreen("ServerMusic");
    // A large catalogue is read on a worker: wait for it in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each pass runs a frame and then sleeps for a millisecond, so the worker gets real time. The
    // deadline ends the loop if the error never comes, and the assertion after it then fails.
    while (!saysUnavailable(log) && std::chrono::steady_clock::now() < deadline) {
        headless.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(saysUnavailable(log));
    // The ending shows that the depth limit refused the text, not some other error. Reading back()
    // is allowed because the assertion above found at least one error.
    EXPECT_TRUE(log.errors().back().ends_with("nested deeper than 64 levels"))
        << log.errors().back();
    EXPECT_TRUE(catalogueRows().empty());
}

} // namespace
} // namespace ks
