#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ks {
namespace {

namespace fs = std::filesystem;

// The folders that may be included from each folder, besides its own. A
// folder's place in this table is the first path component under src/ (or
// the folder itself beside src/, like server/), with the platform split into
// its core, its UI toolkit and its back ends.
const std::map<std::string, std::set<std::string>> kArrows = {
    {"platform", {}},
    {"platform/ui", {"platform"}},
    {"platform/null", {"platform"}},
    {"platform/sdl", {"platform"}},
    {"platform/openal", {"platform"}},
    {"platform/sndfile", {"platform"}},
    {"platform/curl", {"platform"}},
    {"platform/midi", {"platform"}},
    {"data", {"platform"}},
    {"midifile", {"data", "platform"}},
    {"sound", {"data", "platform"}},
    {"keyboard", {"data", "platform", "platform/ui"}},
    {"widgets", {"platform", "platform/ui"}},
    {"listen", {"keyboard", "data", "platform"}},
    {"lesson", {"sound", "keyboard", "widgets", "data", "platform", "platform/ui"}},
    {"editor", {"sound", "keyboard", "data", "platform", "platform/ui"}},
    {"library", {"editor", "sound", "data", "platform", "platform/ui"}},
    {"server", {"midifile", "data", "platform"}},
    {"journal", {"platform"}},
};

// Arrows that carry a hand-over between screens and nothing else: across
// them only the header of the class with the static fields may be included.
const std::map<std::pair<std::string, std::string>, std::string> kHandOverOnly = {
    {{"library", "editor"}, "editor/MusicEditorManager.h"},
};

bool throughHandOver(const std::string& from, const std::string& to, const std::string& path) {
    const auto only = kHandOverOnly.find({from, to});
    return only == kHandOverOnly.end() || only->second == path;
}

// Where a file or an included path belongs: "platform/ui/Button.h" is in
// "platform/ui", "lesson/GameManager.h" in "lesson", "platform/Log.h" in "platform".
std::string folderOf(const std::string& path) {
    const auto first = path.find('/');
    if (first == std::string::npos) {
        return "";
    }
    const std::string top = path.substr(0, first);
    if (top != "platform") {
        return top;
    }
    const auto second = path.find('/', first + 1);
    return second == std::string::npos ? top : path.substr(0, second);
}

// The path of an `#include "..."` line; empty for any other line.
std::string quotedInclude(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return "";
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return "";
    }
    const std::size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string::npos || line[open] != '"') {
        return "";
    }
    const std::size_t close = line.find('"', open + 1);
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

struct Violation {
    std::string file;
    int line;
    std::string included;
};

// Every #include "x/..." of the files below root/folder that leaves its
// folder's arrows; files are named relative to root, as they are included.
std::vector<Violation> violationsBelow(const fs::path& root, const fs::path& folder,
                                       std::set<std::string>& seen) {
    std::vector<Violation> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        const std::string from = folderOf(relative);
        seen.insert(from);
        const auto arrows = kArrows.find(from);
        std::ifstream file(entry.path());
        std::string text;
        int number = 0;
        while (std::getline(file, text)) {
            ++number;
            const std::string included = quotedInclude(text);
            if (included.empty()) {
                continue;
            }
            const std::string to = folderOf(included);
            const bool allowed = to == from || from == "app" || to.empty() ||
                                 (arrows != kArrows.end() && arrows->second.contains(to) &&
                                  throughHandOver(from, to, included));
            if (!allowed) {
                found.push_back({relative, number, included});
            }
        }
    }
    return found;
}

TEST(IncludeArrowsTest, EveryFolderIncludesOnlyWhatItsArrowsAllow) {
    std::set<std::string> seen;
    const fs::path source(KS_SOURCE_DIR);
    auto violations = violationsBelow(source / "src", ".", seen);
    for (auto& violation : violations) {
        violation.file = "src/" + violation.file;
    }
    const auto beside = violationsBelow(source, "server", seen);
    violations.insert(violations.end(), beside.begin(), beside.end());
    std::ostringstream report;
    for (const auto& violation : violations) {
        report << violation.file << ":" << violation.line << " includes " << violation.included
               << "\n";
    }
    EXPECT_TRUE(violations.empty()) << report.str();
    for (const auto& folder : seen) {
        EXPECT_TRUE(folder == "app" || kArrows.contains(folder))
            << folder << " has no arrows; add it to the table";
    }
    // The walk must have read the tree it guards.
    for (const char* expected : {"platform", "platform/ui", "platform/sdl", "platform/midi", "data",
                                 "lesson", "app", "server"}) {
        EXPECT_TRUE(seen.contains(expected)) << "no sources found in " << expected;
    }
}

// What CMakeLists.txt links: for each folder's library, the folders of the
// project's libraries it links (its first argument's folder, as the table
// names it; the app's folders are left out, as they may use everything).
std::map<std::string, std::set<std::string>> linkedFolders(const std::string& cmake) {
    std::map<std::string, std::string> folderOfTarget;
    std::map<std::string, std::vector<std::string>> linksOfTarget;
    const std::string call = "\nks_library(";
    for (auto at = cmake.find(call); at != std::string::npos; at = cmake.find(call, at + 1)) {
        const auto close = cmake.find(')', at);
        std::istringstream words(cmake.substr(at + call.size(), close - at - call.size()));
        std::string target;
        std::string dir;
        words >> target >> dir;
        const std::string folder = dir.starts_with("src/") ? dir.substr(4) : dir;
        folderOfTarget[target] = folder;
        for (std::string word; words >> word;) {
            if (word.starts_with("ks_")) {
                linksOfTarget[target].push_back(word);
            }
        }
    }
    std::map<std::string, std::set<std::string>> linked;
    for (const auto& [target, folder] : folderOfTarget) {
        if (folder.starts_with("app") || folder.starts_with("tests")) {
            continue;
        }
        std::set<std::string>& folders = linked[folder];
        for (const std::string& dependency : linksOfTarget[target]) {
            folders.insert(folderOfTarget.at(dependency));
        }
    }
    return linked;
}

TEST(IncludeArrowsTest, TheTableIsWhatTheBuildLinks) {
    std::ifstream file(fs::path(KS_SOURCE_DIR) / "CMakeLists.txt");
    const std::string cmake((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const auto linked = linkedFolders(cmake);
    ASSERT_TRUE(linked.contains("library")) << "the build's libraries were not read";
    EXPECT_EQ(linked, kArrows);
}

TEST(IncludeArrowsTest, PathsBelongToTheirFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"platform/Log.h", "platform"},
        {"platform/ui/Button.h", "platform/ui"},
        {"platform/sdl/SdlRenderer.h", "platform/sdl"},
        {"lesson/GameManager.h", "lesson"},
        {"app/screens/GameScreen.h", "app"},
        {"server/CatalogueServer.h", "server"},
        {"Local.h", ""},
    };
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(folderOf(path), folder) << path;
    }
}

TEST(IncludeArrowsTest, TheLibraryReachesTheEditorThroughItsHandOverAlone) {
    EXPECT_TRUE(throughHandOver("library", "editor", "editor/MusicEditorManager.h"));
    EXPECT_FALSE(throughHandOver("library", "editor", "editor/SlicedMusic.h"));
    EXPECT_TRUE(throughHandOver("library", "sound", "sound/Piano.h"));
}

TEST(IncludeArrowsTest, OnlyQuotedIncludeLinesCount) {
    const std::pair<const char*, const char*> cases[] = {
        {"#include \"platform/Log.h\"", "platform/Log.h"},
        {"  #  include   \"lesson/Skip.h\" // why", "lesson/Skip.h"},
        {"#include <vector>", ""},
        {"// #include \"platform/Log.h\"", ""},
        {"#define include \"x\"", ""},
    };
    for (const auto& [line, included] : cases) {
        EXPECT_EQ(quotedInclude(line), included) << line;
    }
}

} // namespace
} // namespace ks
