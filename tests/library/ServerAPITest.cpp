/*
 * Checks the thin layer between the library and the web: how the catalogue's address is built,
 * what the blocking calls return for good and bad answers, and on which thread the asynchronous
 * call reports. A ScriptedWeb supplies the answers and its record of addresses shows what was
 * really asked.
 */
#include "library/ServerAPI.h"
#include "library/ScriptedWeb.h"
#include "platform/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace ks {
namespace {

using test::Reply;
using test::ScriptedWeb;

// The address is the base, port included, followed by "/packages.json". The record proves that
// getData asks for exactly that, and once.
TEST(ServerAPITest, TheCatalogueLiesUnderTheBaseUrl) {
    EXPECT_EQ(ServerAPI::ServerDataUrl("http://b.test:8080"), "http://b.test:8080/packages.json");
    ScriptedWeb web;
    web.answer("http://b.test/packages.json",
               {200, R"({"packages": [{"musics": [{"id": "7"}]}]})"});
    const ServerData data = ServerAPI::getData(web, "http://b.test");
    ASSERT_EQ(data.packages.size(), 1u);
    EXPECT_EQ(data.packages[0].musics.at(0).id, "7");
    EXPECT_EQ(web.requested(), std::vector<std::string>{"http://b.test/packages.json"});
}

TEST(ServerAPITest, TheBlockingFetchGivesAnyBodyAndTheCatalogueItsParseError) {
    ScriptedWeb web;
    web.answer("http://b.test/missing", {404, "Not Found"});
    web.answer("http://b.test/packages.json", {200, "{broken"});
    EXPECT_EQ(ServerAPI::getString(web, "http://b.test/missing"), "Not Found");
    EXPECT_EQ(ServerAPI::sendRequest(web, "http://b.test/missing").status, 404);
    EXPECT_THROW(ServerAPI::getData(web, "http://b.test"), std::runtime_error);

    test::TempDir dir;
    // The body is written whatever the status, so a 404 leaves "Not Found" in the file. Of the
    // calls used here, sendRequest is the one that shows the status.
    ServerAPI::downloadMusic(web, "http://b.test/missing", dir.file("m.msc"));
    EXPECT_EQ(Files::readText(dir.file("m.msc")), "Not Found");
}

TEST(ServerAPITest, GetStringAsyncCallsBackOnAWorkerThread) {
    auto web = std::make_shared<ScriptedWeb>();
    web->answer("http://b.test/x", {200, "body"});
    // Shared with the worker, which may still be finishing when the test ends.
    auto result = std::make_shared<std::promise<std::pair<std::string, std::thread::id>>>();
    auto future = result->get_future();
    ServerAPI::getStringAsync(web, "http://b.test/x", [result](const std::string& text) {
        result->set_value({text, std::this_thread::get_id()});
    });
    // Waiting with a limit makes a callback that never comes fail the test instead of hanging it.
    // The promise can be set once only, so a second callback would throw in the worker.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto [text, thread] = future.get();
    EXPECT_EQ(text, "body");
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(ServerAPITest, GetStringAsyncWithoutACallbackFetchesNothing) {
    auto web = std::make_shared<ScriptedWeb>();
    ServerAPI::getStringAsync(web, "http://b.test/x", {});
    EXPECT_TRUE(web->requested().empty());
}

} // namespace
} // namespace ks
