#pragma once

#include "data/MusicData.h"
#include "data/MusicMeta.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks {

// The local store, the one place that knows its layout: the data directory's
// "Music" folder holds each piece as "m_<id>.msc" (its music) and
// "m_<id>.msm" (its progress), with ids by the catalogue's rule, and
// "m_<id>.notes" (how many notes its music has, so that the list can show
// the progress as a share of the piece without reading the music).
class LocalStore {
public:
    static constexpr std::string_view musicExtension = ".msc";
    static constexpr std::string_view progressExtension = ".msm";
    static constexpr std::string_view noteCountExtension = ".notes";

    // A stored piece taken out of the listing by remove(): its files under
    // names of their own until restore() brings them back or discard()
    // deletes them.
    struct RemovedPiece {
        std::string id;
        // Each file's name in the store, and where it was set aside.
        std::vector<std::pair<std::string, std::string>> files;
    };

    // The store of the app's data directory.
    static LocalStore ofDataDirectory(const std::string& dataDirectory);
    // The store in the folder given.
    explicit LocalStore(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }
    // Makes the folder when it is missing.
    void create() const;
    // Makes the folder when it is missing and removes the store's stale
    // temporaries (a staged music file, a save's temporary file); gives why
    // pieces cannot be stored here, if they cannot.
    std::optional<std::string> prepare() const;

    // The stem of a piece's two files; an id that would escape the store or
    // read back differently throws std::invalid_argument.
    std::string stemOf(const std::string& id) const;
    std::string musicFileOf(const std::string& id) const;
    std::string progressFileOf(const std::string& id) const;
    bool hasMusic(const std::string& id) const;

    // The ids of the stored pieces, in the order first found; a music file
    // whose name gives no usable id is passed over with a log line.
    std::vector<std::string> storedIds() const;
    // Every progress file of the store, in listing order.
    std::vector<std::string> progressFiles() const;
    // A piece's progress record. A damaged or missing file gives a fresh one
    // that takes its id from the music file's name and its author and name
    // from the music file, and is stored (a failure is logged).
    MusicMeta readProgress(const std::string& id) const;
    void writeProgress(const MusicMeta& meta) const;
    // How many notes a piece's music has, as written when it was stored;
    // none when that was not written (a piece stored before) or cannot be read.
    std::optional<int> noteCountOf(const std::string& id) const;
    void writeNoteCount(const std::string& id, std::size_t notes) const;
    // Reads the music of each piece for its note count, for pieces stored
    // before the counts were kept. Writes and logs nothing (it may run on a
    // worker): gives each count, and for each piece that could not be read
    // its id and why.
    struct Counted {
        std::vector<std::pair<std::string, std::size_t>> counts;
        std::vector<std::pair<std::string, std::string>> failed;
    };
    Counted countNotes(const std::vector<std::string>& ids) const;

    // Sets a piece's files aside, the music first (the piece leaves the
    // listing at once). A file that cannot be moved throws
    // std::runtime_error with the files already moved put back.
    RemovedPiece remove(const std::string& id) const;
    // Puts the files back, the music last (the piece shows only once all are back).
    void restore(const RemovedPiece& piece) const;
    // Deletes the set-aside files; a failure is logged (the next start removes them).
    static void discard(const RemovedPiece& piece);
    // Writes a music file's text at the path: to a file of its own beside it
    // first (".part": the store's listing passes it over), read back as a
    // music file, and only then under the path's name. A text that is no
    // music file throws the reading's error and leaves nothing behind. Gives
    // the music read back.
    static MusicData writeMusicFile(const std::string& path, const std::string& text);

    // The id a music file's path names: between the last "_" and ".msc".
    static std::string idFromMusicFile(std::string_view path);
    // The id rule of the catalogue (PieceId).
    static bool isUsableId(std::string_view id);
    // An id as a log line can show it: quoted, control bytes as \xNN.
    static std::string quoted(std::string_view id);
    // How a stored piece is named on its row and its lesson: "author  name",
    // or the name alone when there is no author.
    static std::string displayName(const std::string& author, const std::string& name);

private:
    void removeStaleTemporaries() const;

    std::string folder_;
};

} // namespace ks
