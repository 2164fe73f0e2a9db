/*
 * Shows one folder at a time and turns a pick into either another folder or a file for the import
 * card. Moves between folders go through openFolder, which sets the folder, reads its entries and
 * redraws the rows. Rows know only their index, which pick looks up in entries_, so rows and
 * entries have to change together. The folder is remembered in the settings only when a file is
 * taken from it, not while browsing.
 */
#include "app/screens/MidiFileChooser.h"

#include "app/screens/DesignKit.h"
#include "app/screens/MidiImportCard.h"
#include "app/screens/ReusedRows.h"
#include "midifile/MidiReader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ks {

namespace {

namespace fs = std::filesystem;

std::string lowered(const std::string& text) {
    std::string lower = text;
    // tolower is undefined for negative values, which a plain char can hold in names beyond ASCII;
    // hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isFolder(const std::string& path) {
    // With an error code the test does not throw: a path that is missing or cannot be examined
    // counts as no folder.
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

std::vector<MidiFileChooser::Entry> MidiFileChooser::entriesOf(const std::string& folder,
                                                               std::string& problem) {
    std::vector<Entry> entries;
    std::error_code error;
    // Stepping with increment(error) rather than ++ keeps a failure midway from throwing. It ends
    // the loop, and what was read so far is dropped below.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') {
            continue;
        }
        // An error of its own, so that one entry that cannot be examined, such as a broken link,
        // does not end the whole listing.
        std::error_code kind;
        if (it->is_directory(kind)) {
            entries.push_back({name, true});
        } else if (midi::hasMidiExtension(name)) {
            entries.push_back({name, false});
        }
    }
    if (error) {
        problem = folder + " cannot be read: " + error.message();
        Log::error(problem);
        return {};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : lowered(a.name) < lowered(b.name);
    });
    return entries;
}

std::string MidiFileChooser::startFolder() const {
    const std::string last = engine().settings().getText(folderSetting, "");
    if (!last.empty() && isFolder(last)) {
        return last;
    }
    // HOME may be unset, which gives null, so the pointer is tested before it is used as a path.
    const char* home = std::getenv("HOME");
    return home && isFolder(home) ? home : fs::current_path().string();
}

void MidiFileChooser::open() {
    dialog->setActive(true);
    openFolder(startFolder());
}

void MidiFileChooser::openFolder(const std::string& folder) {
    // "/a/b/../c/" becomes "/a/c/" and then "/a/c". With the slash left on, the parent path would
    // be "/a/c" again and up() would not move. The size test keeps the root "/" whole.
    folder_ = fs::path(folder).lexically_normal().string();
    if (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
    std::string problem;
    entries_ = entriesOf(folder_, problem);
    showEntries(problem);
}

void MidiFileChooser::up() {
    // The root's parent is the root itself, so going up from there just reads it again.
    openFolder(fs::path(folder_).parent_path().string());
}

void MidiFileChooser::pick(std::size_t entry) {
    if (entry >= entries_.size()) {
        return;
    }
    // The path is built before openFolder replaces entries_.
    const std::string path = (fs::path(folder_) / entries_[entry].name).string();
    if (entries_[entry].folder) {
        openFolder(path);
        return;
    }
    engine().settings().setText(folderSetting, folder_);
    close();
    required(card, "card").open(path);
}

void MidiFileChooser::close() {
    dialog->setActive(false);
}

void MidiFileChooser::showEntries(const std::string& problem) {
    folderText->setText(folder_);
    emptyLabel->object().setActive(entries_.empty());
    emptyLabel->setText(problem.empty() ? emptyText : problem);
    const std::vector<Object*> shown =
        ReusedRows::show(*rows, entries_.size(), [this](std::size_t i) -> Object& {
            Object& row = rowTemplate(*rows);
            // The action holds the index, not the name, so it picks from the entries shown at the
            // time of the click.
            row.getComponent<Button>()->addDesignAction([this, i] { pick(i); });
            return row;
        });
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Entry& entry = entries_[i];
        DesignKit::textOf(*shown[i]->find("caption"))
            .setText(entry.folder ? entry.name + "/" : entry.name);
    }
    list->setScrollOffset(0.0f);
}

} // namespace ks
