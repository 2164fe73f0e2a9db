/*
 * Keeps pieces as files in one folder, with the id in the file names as the index: the listing
 * comes from scanning for music files, and the paths of a piece's files are built on stemOf(),
 * which refuses unusable ids. Downloaded music is written under a temporary name and renamed into
 * place, while a removal renames files aside until restore() or discard() settles them. prepare()
 * sweeps such leftovers, so it must not run while a removal may still be undone. The object holds
 * just the folder path, so answers follow what is on disk at the time of the call.
 */
#include "library/LocalStore.h"

#include "data/FileParser.h"
#include "data/PieceId.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace ks {

LocalStore LocalStore::ofDataDirectory(const std::string& dataDirectory) {
    return LocalStore(Files::join(dataDirectory, "Music"));
}

void LocalStore::create() const {
    if (!Files::directoryExists(folder_)) {
        Files::createDirectory(folder_);
    }
}

std::optional<std::string> LocalStore::prepare() const {
    // Asked first, so that a plain file in the folder's place is reported as the cause before
    // create() tries to make a folder there.
    if (Files::anythingAt(folder_) && !Files::directoryExists(folder_)) {
        return "the Music folder is not a folder";
    }
    try {
        create();
    } catch (const std::runtime_error&) {
        return "the Music folder cannot be made";
    }
    try {
        removeStaleTemporaries();
    } catch (const std::runtime_error&) {
        return "the Music folder cannot be read";
    }
    // Only a write tells whether writes work (permissions, a read-only mount).
    const std::string probe = Files::join(folder_, ".m_write-check.tmp");
    try {
        // The probe's name fits the ".m_*.tmp" pattern, so one left behind when its removal fails
        // is swept by a later prepare().
        Files::writeText(probe, "");
        Files::remove(probe);
    } catch (const std::runtime_error&) {
        return "the Music folder is read-only";
    }
    return std::nullopt;
}

// Left by a download or a save that was cut short.
void LocalStore::removeStaleTemporaries() const {
    // The first pattern fits a file staged by writeMusicFile(), such as m_7.msc.part; the second
    // fits one set aside by remove(), such as .m_7.msc.removed.tmp.
    for (const char* pattern : {"m_*.part", ".m_*.tmp"}) {
        for (const std::string& path : Files::listFiles(folder_, pattern)) {
            Log::info("Stale temporary removed: ", path);
            Files::remove(path);
        }
    }
}

std::string LocalStore::stemOf(const std::string& id) const {
    if (!isUsableId(id)) {
        throw std::invalid_argument("unusable piece id " + quoted(id));
    }
    return Files::join(folder_, "m_" + id);
}

std::string LocalStore::musicFileOf(const std::string& id) const {
    return stemOf(id) + std::string(musicExtension);
}

std::string LocalStore::progressFileOf(const std::string& id) const {
    return stemOf(id) + std::string(progressExtension);
}

bool LocalStore::hasMusic(const std::string& id) const {
    return Files::exists(musicFileOf(id));
}

std::vector<std::string> LocalStore::storedIds() const {
    std::vector<std::string> ids;
    for (const std::string& path : Files::listFiles(folder_)) {
        // idFromMusicFile() cuts off the extension's length without looking at it, so only names
        // that end in .msc may reach it.
        if (!path.ends_with(musicExtension)) {
            continue;
        }
        const std::string id = idFromMusicFile(path);
        // Two names can give the same id: m_7.msc and x_7.msc both read as 7, which is then listed
        // once.
        if (!isUsableId(id)) {
            Log::error("Stored piece skipped: unusable id ", quoted(id), " from ", path);
        } else if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    }
    return ids;
}

std::vector<std::string> LocalStore::progressFiles() const {
    if (!Files::directoryExists(folder_)) {
        return {};
    }
    std::string pattern = "*";
    pattern += progressExtension;
    return Files::listFiles(folder_, pattern);
}

MusicMeta LocalStore::readProgress(const std::string& id) const {
    const std::string path = progressFileOf(id);
    MusicMeta meta = FileParser::loadMetaOrRecover(path);
    // Missing, or set aside as damaged: a new record.
    if (Files::anythingAt(path)) {
        return meta;
    }
    // Set before the try, so that the fresh record carries its id even when the music cannot be
    // read and the names stay unfilled.
    meta.id = id;
    try {
        const MusicData music = FileParser::load(musicFileOf(id));
        meta.author = music.author;
        meta.name = music.name;
        // Stored now, so that the lesson's saves keep the names.
        writeProgress(meta);
    } catch (const std::runtime_error& error) {
        Log::error("Progress record of ", quoted(id), " not stored: ", error.what());
    }
    return meta;
}

void LocalStore::writeProgress(const MusicMeta& meta) const {
    FileParser::saveMeta(meta, progressFileOf(meta.id));
}

std::optional<int> LocalStore::noteCountOf(const std::string& id) const {
    const std::string path = stemOf(id) + std::string(noteCountExtension);
    if (!Files::exists(path)) {
        return std::nullopt;
    }
    int count = 0;
    try {
        const std::string text = Files::readText(path);
        // The whole text must be one number: "12" gives 12, while "12x" stops before the end, "-3"
        // fails the sign check, and an empty or too large number sets the error. Each of these
        // falls through to the log line.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error == std::errc() && end == text.data() + text.size() && count >= 0) {
            return count;
        }
    } catch (const std::runtime_error&) {
    }
    Log::error("Note count of ", quoted(id), " unreadable: ", path);
    return std::nullopt;
}

// A failed write is logged and not thrown, so storing a piece does not fail over its count. An
// unusable id still throws, because stemOf() runs outside the try.
void LocalStore::writeNoteCount(const std::string& id, std::size_t notes) const {
    const std::string path = stemOf(id) + std::string(noteCountExtension);
    try {
        Files::writeText(path, std::to_string(notes));
    } catch (const std::runtime_error& error) {
        Log::error("Note count of ", quoted(id), " not stored: ", error.what());
    }
}

LocalStore::Counted LocalStore::countNotes(const std::vector<std::string>& ids) const {
    Counted result;
    for (const std::string& id : ids) {
        // The try sits inside the loop and catches std::exception, so an unusable id, like
        // unreadable music, costs that one piece and the rest are still counted.
        try {
            result.counts.emplace_back(id, FileParser::load(musicFileOf(id)).notes.size());
        } catch (const std::exception& error) {
            result.failed.emplace_back(id, error.what());
        }
    }
    return result;
}

// Set aside under the names of the store's temporaries: a removal that is
// never discarded (the app ended first) is cleaned up at the next start.
LocalStore::RemovedPiece LocalStore::remove(const std::string& id) const {
    RemovedPiece piece{id, {}};
    const std::string stem = stemOf(id);
    // This order decides which file moves first. A piece may lack its progress or count file, so a
    // missing one is passed over.
    for (const std::string_view extension :
         {musicExtension, progressExtension, noteCountExtension}) {
        const std::string file = stem + std::string(extension);
        if (!Files::anythingAt(file)) {
            continue;
        }
        // The added ending keeps the file out of storedIds(), which looks for names ending in
        // .msc, and the leading dot and .tmp let removeStaleTemporaries() find it.
        const std::string aside =
            Files::join(folder_, ".m_" + id + std::string(extension) + ".removed.tmp");
        try {
            Files::rename(file, aside);
        } catch (const std::runtime_error&) {
            restore(piece);
            throw;
        }
        // Recorded after the rename has succeeded, so restore() is given just the files that
        // really moved.
        piece.files.emplace_back(file, aside);
    }
    return piece;
}

// Walks backwards through the order in which remove() filled the list: with music and progress set
// aside, the progress returns first.
void LocalStore::restore(const RemovedPiece& piece) const {
    // A file already back (an undo cut short before) stays as it is.
    for (auto it = piece.files.rbegin(); it != piece.files.rend(); ++it) {
        if (Files::anythingAt(it->second)) {
            Files::rename(it->second, it->first);
        }
    }
}

void LocalStore::discard(const RemovedPiece& piece) {
    for (const auto& [file, aside] : piece.files) {
        // Each file has its own try, so one that cannot be deleted does not keep the others from
        // being deleted.
        try {
            Files::remove(aside);
        } catch (const std::runtime_error& error) {
            Log::error("Removed file not deleted: ", aside, ": ", error.what());
        }
    }
}

MusicData LocalStore::writeMusicFile(const std::string& path, const std::string& text) {
    const std::string staged = path + ".part";
    Files::writeText(staged, text);
    MusicData music;
    try {
        // Checked under the staged name, so a bad text leaves a music file already stored at the
        // path untouched.
        music = FileParser::load(staged);
    } catch (const std::runtime_error&) {
        Files::remove(staged);
        throw;
    }
    Files::rename(staged, path);
    return music;
}

std::string LocalStore::idFromMusicFile(std::string_view path) {
    // For Music/m_7.msc the stem is Music/m_7, and the text after its last underscore is 7. An id
    // holding an underscore would come back shortened: a_b would read as b.
    const std::string_view stem = path.substr(0, path.size() - musicExtension.size());
    const auto underscore = stem.rfind('_');
    return std::string(underscore == std::string_view::npos ? stem : stem.substr(underscore + 1));
}

bool LocalStore::isUsableId(std::string_view id) {
    return PieceId::isUsable(id);
}

std::string LocalStore::quoted(std::string_view id) {
    std::string text = "\"";
    // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative and
    // mistaken for control bytes. A line feed becomes \x0a: four characters, plus the terminator
    // that makes the buffer five.
    for (const unsigned char c : id) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "\"";
}

std::string LocalStore::displayName(const std::string& author, const std::string& name) {
    return author.empty() ? name : author + "  " + name;
}

} // namespace ks
