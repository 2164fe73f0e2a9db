/*
 * Walks the packages and entries of a catalogue folder and collects what is wrong with them as
 * lines of text. Each entry gets a short-lived EntryCheck that knows its place in packages.json
 * and appends to the one list of problems; a map of the ids met so far is shared by the whole
 * walk. A bad entry does not end the walk, but a folder or catalogue that cannot be read does. The
 * test of the loaded notes stands apart, so that it also works on music that comes from elsewhere.
 */
#include "server/CatalogueCheck.h"

#include "data/FileParser.h"
#include "data/KeyList.h"
#include "data/PieceId.h"
#include "platform/Files.h"
#include "server/CatalogueFolder.h"

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

namespace ks {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// Problems of one entry, each line starting with where the entry sits.
class EntryCheck {
public:
    // Keeps references to the folder and the list, so both must outlive it.
    EntryCheck(const CatalogueFolder& folder, std::string where, std::vector<std::string>& out)
        : folder_(folder), where_(std::move(where)), out_(out) {}

    void problem(const std::string& text) { out_.push_back(where_ + ": " + text); }

    // An unusable id is still entered in seen, so a second entry with it is reported for both
    // reasons.
    void id(const Json& entry, std::map<std::string, std::string>& seen) {
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string()) {
            problem("no id");
            return;
        }
        const auto text = id->get<std::string>();
        if (!PieceId::isUsable(text)) {
            problem("id \"" + text + "\" is not usable: 1 to " +
                    std::to_string(PieceId::maxLength) +
                    " bytes, no \"_\", \"/\", \"\\\", \"..\" or control characters");
        }
        // An id already there keeps its first place, so a third entry with the same id is also
        // told of the first one, not the second.
        const auto [earlier, first] = seen.try_emplace(text, where_);
        if (!first) {
            problem("id \"" + text + "\" is also the id of " + earlier->second);
        }
    }

    // A missing isTest is fine; true, "1" and 1.0 are all reported, as JSON holds none of them as
    // an integer.
    void isTest(const Json& entry) {
        const auto isTest = entry.find("isTest");
        if (isTest != entry.end() && !isTest->is_number_integer()) {
            problem("isTest is not an integer");
        }
    }

    void music(const Json& entry) {
        const auto url = entry.find("url");
        if (url == entry.end() || !url->is_string()) {
            problem("no url");
            return;
        }
        const auto text = url->get<std::string>();
        const auto file = folder_.entryFile(text);
        if (!file) {
            problem("url \"" + text + "\" names no music file inside the catalogue folder");
            return;
        }
        // A file that does not load becomes a problem of this entry, and the walk goes on with the
        // next.
        try {
            fits(FileParser::load(file->string()), text);
        } catch (const std::runtime_error& error) {
            problem(error.what());
        }
    }

private:
    void fits(const MusicData& music, const std::string& url) {
        if (const auto problem = CatalogueCheck::musicProblem(music)) {
            this->problem(url + ": " + *problem);
        }
    }

    const CatalogueFolder& folder_;
    std::string where_;
    std::vector<std::string>& out_;
};

// The pointer leads into object and is good only as long as object lives unchanged.
const Json* arrayIn(const Json& object, const char* name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto member = object.find(name);
    return member != object.end() && member->is_array() ? &*member : nullptr;
}

} // namespace

std::optional<std::string> CatalogueCheck::musicProblem(const MusicData& music) {
    if (music.notes.empty()) {
        return "no notes";
    }
    int outside = 0;
    int backwards = 0;
    std::size_t firstOutside = 0;
    std::size_t firstBackwards = 0;
    for (std::size_t i = 0; i < music.notes.size(); ++i) {
        const NoteData& note = music.notes[i];
        // The right side runs only for a bad note, so outside counts those alone and is 0 just at
        // the first, whose index is kept. The line for backwards works the same way.
        if (KeyList::findNoteIndex(note.name) < 0 && outside++ == 0) {
            firstOutside = i;
        }
        if (!(note.duration >= 0 && note.time >= 0) && backwards++ == 0) {
            firstBackwards = i;
        }
    }
    // One problem is told at a time: with notes of both kinds, only those that are no key are
    // named.
    if (outside > 0) {
        return "notes that are no key from C1 to B6: " + std::to_string(outside) +
               ", the first note " + std::to_string(firstOutside) + " \"" +
               music.notes[firstOutside].name + "\"";
    }
    if (backwards > 0) {
        return "notes with a negative duration or time: " + std::to_string(backwards) +
               ", the first note " + std::to_string(firstBackwards);
    }
    return std::nullopt;
}

std::vector<std::string> CatalogueCheck::problems(const fs::path& root) {
    std::vector<std::string> found;
    try {
        const CatalogueFolder folder(root);
        const std::string file = (folder.root() / "packages.json").string();
        // Text that is not JSON gives a discarded value instead of an exception; that is no
        // object, so it ends in the message below.
        const auto data = Json::parse(Files::readText(file), nullptr, false);
        const Json* packages = arrayIn(data, "packages");
        if (packages == nullptr) {
            return {file + ": not a JSON object with an array \"packages\""};
        }
        std::map<std::string, std::string> ids;
        for (std::size_t p = 0; p < packages->size(); ++p) {
            const Json* musics = arrayIn((*packages)[p], "musics");
            // A package without a "musics" array is passed over and makes no problem.
            for (std::size_t m = 0; musics != nullptr && m < musics->size(); ++m) {
                EntryCheck entry(
                    folder, "packages[" + std::to_string(p) + "].musics[" + std::to_string(m) + "]",
                    found);
                const Json& music = (*musics)[m];
                if (!music.is_object()) {
                    entry.problem("not an object");
                    continue;
                }
                entry.id(music, ids);
                entry.isTest(music);
                entry.music(music);
            }
        }
    } catch (const std::runtime_error& error) {
        // What was found before the failure is kept, and the reason comes last.
        found.push_back(error.what());
    }
    return found;
}

} // namespace ks
