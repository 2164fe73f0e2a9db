#pragma once

#include "platform/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace ks {

class MidiImportCard;
class ScrollList;
class Text;

// Picks a MIDI file from the computer's folders inside the app, the same on
// every platform and without a window of the system's: the folder's folders
// and its MIDI files (.mid, .midi, .kar, .rmi; hidden ones left out), folders
// first, by name. A folder opens, "Up" opens the folder above, a file opens
// the import card. It starts in the folder a file was last taken from (kept
// in the settings), else in the home folder.
class MidiFileChooser : public Component {
public:
    // What a row shows: a folder or a file.
    struct Entry {
        std::string name;
        bool folder = false;
    };

    static constexpr const char* folderSetting = "midiFolder";
    static constexpr const char* emptyText = "No folders or MIDI files here.";

    // Design data.
    MidiImportCard* card = nullptr;
    Object* dialog = nullptr;
    Text* folderText = nullptr;
    Text* emptyLabel = nullptr;
    ScrollList* list = nullptr;
    Object* rows = nullptr;
    // Makes a row: a button with a "caption" label.
    std::function<Object&(Object& parent)> rowTemplate;

    void open();
    void openFolder(const std::string& folder);
    void up();
    void pick(std::size_t entry);
    void close();

    const std::string& folder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // The entries of a folder; the reason in the log (and none) when it cannot be read.
    static std::vector<Entry> entriesOf(const std::string& folder, std::string& problem);

private:
    std::string startFolder() const;
    void showEntries(const std::string& problem);

    std::string folder_;
    std::vector<Entry> entries_;
};

} // namespace ks
