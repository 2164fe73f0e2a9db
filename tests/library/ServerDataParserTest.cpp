#include "library/ServerDataParser.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ServerDataParserTest, ReadsPackagesInOrderIgnoringUnknownMembers) {
    const ServerData data = ServerDataParser::parse(R"({
        "version": 3,
        "packages": [
            {"name": "First", "id": "p1", "musics": [
                {"url": "http://h/1", "id": "1", "author": "Bach", "name": "Minuet",
                 "isfree": "yes", "isTest": 1, "description": "dropped"},
                {"id": "2", "name": null}
            ]},
            {"id": "p2"}
        ]})");
    ASSERT_EQ(data.packages.size(), 2u);
    EXPECT_EQ(data.packages[0].id, "p1");
    EXPECT_EQ(data.packages[0].name, "First");
    ASSERT_EQ(data.packages[0].musics.size(), 2u);
    EXPECT_EQ(data.packages[0].musics[0],
              (ServerMusic{"1", "Bach", "Minuet", "yes", "http://h/1", 1}));
    // Absent and null members leave the field empty; no isTest is a regular entry.
    EXPECT_EQ(data.packages[0].musics[1], (ServerMusic{"2", "", "", "", "", 0}));
    EXPECT_TRUE(data.packages[1].musics.empty());
    EXPECT_TRUE(ServerDataParser::parse("{}").packages.empty());
}

TEST(ServerDataParserTest, WrongTypesAreErrorsNamingTheMember) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"packages": {}})", "\"packages\" must be an array"},
        {R"({"packages": [3]})", "\"packages[0]\" must be an object"},
        {R"({"packages": [{"name": 4}]})", "\"packages[0].name\" must be a string"},
        {R"({"packages": [{"musics": "x"}]})", "\"packages[0].musics\" must be an array"},
        {R"({"packages": [{}, {"musics": [{}, {"id": 42}]}]})",
         "\"packages[1].musics[1].id\" must be a string"},
        {R"({"packages": [{"musics": [{"isTest": "1"}]}]})",
         "\"packages[0].musics[0].isTest\" must be an integer"},
        {R"({"packages": [{"musics": [{"isTest": 1.5}]}]})", "isTest\" must be an integer"},
        {R"({"packages": [{"musics": [{"isTest": 4294967296}]}]})", "isTest\" is out of range"},
        {"[]", "not a JSON object"},
        {"<html>Not Found</html>", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            ServerDataParser::parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const CatalogueError& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
                << text << " gave: " << error.what();
        }
    }
}

} // namespace
} // namespace ks
