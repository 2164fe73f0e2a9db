/*
 * Feeds small catalogues to CatalogueCheck::problems and compares the lines it returns. The
 * helpers put JSON together as plain text, so a test can also write entries that are malformed. A
 * sound catalogue gives an empty list, a faulty entry gives one line that begins with its
 * position, and a catalogue that cannot be read gives a single line for the whole.
 */
#include "server/CatalogueCheck.h"

#include "server/CatalogueFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ks {
namespace {

namespace fs = std::filesystem;
using test::musicText;
using test::write;

// Takes the inside of the array as it is: several entries need commas between them, and something
// that is no object, such as 7, can be passed too.
std::string catalogueOf(const std::string& musics) {
    return R"({"packages": [{"id": "p", "musics": [)" + musics + "]}]}";
}

// Nothing is escaped, so an id or url must not contain quotes or backslashes.
std::string entry(const std::string& id, const std::string& url) {
    return R"({"id": ")" + id + R"(", "url": ")" + url + R"(", "isTest": 0})";
}

std::string piece(const std::string& notes) {
    return R"({"id": "x", "notes": [)" + notes + "]}";
}

TEST(CatalogueCheck, ASoundCatalogueHasNoProblems) {
    test::TempDir dir;
    write(dir.file("packages.json"),
          catalogueOf(entry("a", "music/a.msc") + "," + entry("b", "/music/b.msc")));
    // C1 and B6 are the two ends of the accepted range, so both limits are shown to be inclusive.
    write(dir.file("music/a.msc"),
          piece(R"({"name": "C1", "time": 0}, {"name": "B6", "time": 1})"));
    write(dir.file("music/b.msc"), musicText("", ""));
    // Comparing with an empty vector makes a failure print the unexpected lines.
    EXPECT_EQ(CatalogueCheck::problems(dir.path()), std::vector<std::string>{});
}

TEST(CatalogueCheck, EachProblemIsOneLineNamingTheEntry) {
    const std::string where = "packages[0].musics[0]: ";
    // In the row with C4, C7 and an empty name, two notes are no key and the first of them has
    // index 1, counted from 0; hence "2, the first note 1".
    const struct {
        std::string musics;
        std::string file; // written as music/a.msc when not empty
        std::string problem;
    } cases[] = {
        {entry("a_b", "music/a.msc"), musicText("", ""), where + "id \"a_b\" is not usable"},
        {entry("", "music/a.msc"), musicText("", ""), where + "id \"\" is not usable"},
        {R"({"url": "music/a.msc"})", musicText("", ""), where + "no id"},
        {R"({"id": "a", "url": "music/a.msc", "isTest": "1"})", musicText("", ""),
         where + "isTest is not an integer"},
        {R"({"id": "a"})", "", where + "no url"},
        {entry("a", "music/missing.msc"), musicText("", ""),
         where + "url \"music/missing.msc\" names no music file inside the catalogue folder"},
        {entry("a", "../outside.msc"), "", where + "url \"../outside.msc\" names no music file"},
        {entry("a", "music/link.msc"), "", where + "url \"music/link.msc\" names no music file"},
        {entry("a", "https://elsewhere.example/a.msc"), "",
         where + "url \"https://elsewhere.example/a.msc\" names no music file"},
        {entry("a", "music/a.msc"), "{ not json", where},
        {entry("a", "music/a.msc"), piece(""), where + "music/a.msc: no notes"},
        {entry("a", "music/a.msc"),
         piece(R"({"name": "C4", "time": 0}, {"name": "C7", "time": 1}, {"name": "", "time": 2})"),
         where + "music/a.msc: notes that are no key from C1 to B6: 2, the first note 1 \"C7\""},
        {entry("a", "music/a.msc") + "," + entry("a", "music/a.msc"), musicText("", ""),
         "packages[0].musics[1]: id \"a\" is also the id of packages[0].musics[0]"},
        {"7", "", where + "not an object"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // The catalogue lies one level down, so that the folder above it can hold a real file
        // outside the catalogue.
        const fs::path root = dir.file("catalogue");
        write(root / "packages.json", catalogueOf(c.musics));
        // This file exists, so "../outside.msc" has to be refused for leaving the folder and not
        // for being absent.
        write(dir.file("outside.msc"), musicText("", ""));
        fs::create_directories(root / "music");
        // A relative link target counts from the link's own folder: two steps up from
        // catalogue/music is the temporary folder, where outside.msc lies.
        fs::create_symlink("../../outside.msc", root / "music" / "link.msc");
        if (!c.file.empty()) {
            write(root / "music" / "a.msc", c.file);
        }
        const auto problems = CatalogueCheck::problems(root);
        ASSERT_EQ(problems.size(), 1u) << c.musics << "\n" << testing::PrintToString(problems);
        // Comparing the beginning lets a row leave out the rest of the line. The row with broken
        // JSON gives just the position, so the parser's wording is not fixed.
        EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
    }
}

TEST(CatalogueCheck, ACatalogueThatCannotBeReadIsOneProblem) {
    test::TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "packages.json"},
        {"{ not json", "not a JSON object with an array \"packages\""},
        {R"({"packages": {}})", "not a JSON object with an array \"packages\""},
    };
    // The rows share one folder: the null row must come first, while packages.json does not exist,
    // and the later rows overwrite the file.
    for (const auto& [catalogue, problem] : cases) {
        if (catalogue != nullptr) {
            write(dir.file("packages.json"), catalogue);
        }
        const auto problems = CatalogueCheck::problems(dir.path());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(problem), std::string::npos) << problems[0];
    }
    // A missing folder is reported as a problem too, not thrown as an exception.
    EXPECT_EQ(CatalogueCheck::problems(dir.file("absent")).size(), 1u);
}

} // namespace
} // namespace ks
