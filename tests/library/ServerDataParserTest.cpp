/*
 * Checks how the catalogue's JSON becomes packages and entries, and how far the harm of a bad
 * value reaches. A wrong entry is dropped, a wrong package stays as an empty one, and only a text
 * that is no catalogue as a whole throws CatalogueError. The tests compare the parsed data
 * together with the captured log, because each thing skipped must be named there by its path in
 * the document.
 */
#include "library/ServerDataParser.h"

#include "platform/Log.h"
#include "support/DeepJson.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ks {
namespace {

// Order matters, both of packages and of entries within them. A package without "musics" and a
// document without "packages" both read as empty and are no error.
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

// One wrongly typed member hid the whole catalogue; now it costs its own entry.
TEST(ServerDataParserTest, AnEntryWithAWronglyTypedMemberIsSkippedNamingIt) {
    // Each bad entry is placed at index 1 between two good ones, hence "musics[1]" in every path.
    // An integer too big for the field gets a message of its own, while 1.5, true and "1" are
    // refused as no integers at all.
    const struct {
        const char* entry;
        const char* line;
    } cases[] = {
        {R"({"id": 42})", R"(member "packages[0].musics[1].id" must be a string)"},
        {R"({"id": "x", "author": ["Bach"]})",
         R"(member "packages[0].musics[1].author" must be a string)"},
        {R"({"id": "x", "name": {"t": 1}})",
         R"(member "packages[0].musics[1].name" must be a string)"},
        {R"({"id": "x", "url": 7})", R"(member "packages[0].musics[1].url" must be a string)"},
        {R"({"id": "x", "isTest": "1"})",
         R"(member "packages[0].musics[1].isTest" must be an integer)"},
        {R"({"id": "x", "isTest": 1.5})",
         R"(member "packages[0].musics[1].isTest" must be an integer)"},
        {R"({"id": "x", "isTest": true})",
         R"(member "packages[0].musics[1].isTest" must be an integer)"},
        {R"({"id": "x", "isTest": 1099511627776})",
         R"(member "packages[0].musics[1].isTest" is out of range)"},
        {"3", R"(member "packages[0].musics[1]" must be an object)"},
        {"[]", R"(member "packages[0].musics[1]" must be an object)"},
    };
    const ServerMusic first{"a", "", "", "", "http://h/a", 0};
    const ServerMusic last{"b", "", "", "", "http://h/b", 0};
    for (const auto& c : cases) {
        LogCapture log;
        // The neighbours "a" and "b" must both survive, which shows that the reader finds its way
        // back to the list after a bad entry, even one holding a nested array or object.
        const ServerData data = ServerDataParser::parse(
            R"({"packages": [{"musics": [{"id": "a", "url": "http://h/a"}, )" +
            std::string(c.entry) + R"(, {"id": "b", "url": "http://h/b"}]}]})");
        ASSERT_EQ(data.packages.size(), 1u) << c.entry;
        EXPECT_EQ(data.packages[0].musics, (std::vector<ServerMusic>{first, last})) << c.entry;
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"Catalogue entry skipped: " + std::string(c.line)});
    }
}

// The members nothing interprets are not checked: the catalogue reads whole.
TEST(ServerDataParserTest, MembersNothingInterpretsAreNotChecked) {
    // The package's id and name and an entry's "isfree" may have any type. A value that is no
    // string reads as empty, costs nothing else and logs nothing.
    LogCapture log;
    const ServerData data = ServerDataParser::parse(R"({"packages": [
        {"id": 1, "name": ["x"], "musics": [{"id": "a", "isfree": true}]},
        {"id": "p2", "musics": [{"id": "b", "isfree": true}]}]})");
    ASSERT_EQ(data.packages.size(), 2u);
    EXPECT_EQ(data.packages[0],
              (ServerMusicPackage{"", "", {ServerMusic{"a", "", "", "", "", 0}}}));
    EXPECT_EQ(data.packages[1].musics,
              (std::vector<ServerMusic>{ServerMusic{"b", "", "", "", "", 0}}));
    EXPECT_TRUE(log.errors().empty());
}

// A package that is not one keeps its place, so the first package stays the first.
TEST(ServerDataParserTest, APackageThatIsNotOneReadsAsEmptyInItsPlace) {
    LogCapture log;
    // Index 0 is a number and index 1 has a string for its "musics". Dropping them would move the
    // good package from index 2 to 0, and the library screen lists the first package only.
    const ServerData data =
        ServerDataParser::parse(R"({"packages": [3, {"musics": "x"}, {"musics": [{"id": "c"}]}]})");
    ASSERT_EQ(data.packages.size(), 3u);
    EXPECT_TRUE(data.packages[0].musics.empty());
    EXPECT_TRUE(data.packages[1].musics.empty());
    EXPECT_EQ(data.packages[2].musics.size(), 1u);
    EXPECT_EQ(
        log.errors(),
        (std::vector<std::string>{
            R"(Catalogue package read as empty: member "packages[0]" must be an object)",
            R"(Catalogue package read as empty: member "packages[1].musics" must be an array)"}));
}

// The reader streams the text: a member given twice counts with its later
// value, as in a whole document, numbers count by their value whatever their
// spelling, and escapes are decoded.
TEST(ServerDataParserTest, ReadsValuesAsAWholeDocumentWould) {
    LogCapture log;
    // Every wrong value here is followed by a good or harmless one under the same name, so nothing
    // may be logged. The first "packages" is an object and would be an error if it stood alone,
    // and the entry with id 42 vanishes with the "musics" that is replaced. A later null or false
    // also wins: "url" and "isfree" end up empty. 1.0 reads as 1 and 2e1 as 20.
    const ServerData data = ServerDataParser::parse(R"({"packages": {}, "packages": [
        {"name": "old", "name": 3, "musics": [{"id": 42}], "musics": [
            {"id": 7, "id": "a\u00e9\"q", "isTest": "x", "isTest": 1.0, "url": "u", "url": null},
            {"id": "b", "isTest": 2e1, "isfree": "yes", "isfree": false},
            {"id": "c", "isTest": -2147483648}]}]})");
    ASSERT_EQ(data.packages.size(), 1u);
    EXPECT_EQ(
        data.packages[0],
        (ServerMusicPackage{
            "",
            "",
            {ServerMusic{"a\xc3\xa9\"q", "", "", "", "", 1}, ServerMusic{"b", "", "", "", "", 20},
             ServerMusic{"c", "", "", "", "", std::numeric_limits<std::int32_t>::min()}}}));
    EXPECT_TRUE(log.errors().empty());
}

// A text found to be no catalogue only at its end logs no entry's line.
TEST(ServerDataParserTest, ATextThatIsNoCatalogueLogsNoEntryLines) {
    // Both texts hold a bad package and a bad entry before the point where the whole fails:
    // trailing text in one, a second "packages" that is no array in the other. The lines for the
    // bad parts must therefore be held back until the end of the text has been read.
    for (const char* text : {R"({"packages": [3, {"musics": [{"id": 4}]}]} trailing)",
                             R"({"packages": [3, {"musics": [{"id": 4}]}], "packages": 1})"}) {
        LogCapture log;
        EXPECT_THROW(ServerDataParser::parse(text), CatalogueError) << text;
        EXPECT_TRUE(log.errors().empty()) << text;
    }
}

TEST(ServerDataParserTest, OnlyATextThatIsNoCatalogueIsAnError) {
    // An empty text and an HTML page fail as JSON, while "[]" is valid JSON but no object. The
    // nested value has to be stopped by the depth limit, before recursion can use up the stack.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"packages": {}})", "\"packages\" must be an array"},
        {"[]", "not a JSON object"},
        {"<html>Not Found</html>", "not valid JSON"},
        {"", "not valid JSON"},
        {R"({"packages": [{"musics": [{"id": )" + test::deeplyNested(test::crashingDepth) + "}]}]}",
         "nested deeper than 64 levels"},
    };
    for (const auto& [text, expected] : cases) {
        // Caught by hand because the message is checked too. It is searched for the expected part,
        // as it may say more around it, and only the first 60 characters of the text are printed
        // since the nested one is very long.
        try {
            ServerDataParser::parse(text);
            ADD_FAILURE() << "parsed: " << text.substr(0, 60);
        } catch (const CatalogueError& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
                << text.substr(0, 60) << " gave: " << error.what();
        }
    }
}

} // namespace
} // namespace ks
