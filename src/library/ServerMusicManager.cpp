#include "library/ServerMusicManager.h"

#include "data/FileParser.h"
#include "editor/MusicEditorManager.h"
#include "lesson/GameManager.h"
#include "library/CatalogueFeed.h"
#include "library/HintManager.h"
#include "library/ServerAPI.h"
#include "library/UIList.h"
#include "library/UIServerMusicItem.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace ks {

namespace {

constexpr std::string_view musicExtension = ".msc";

// An id as a log line can show it: control bytes as \xNN.
std::string quoted(std::string_view id) {
    std::string text = "\"";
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

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool ServerMusicManager::isTestMode = false;

void ServerMusicManager::start() {
    Log::info("musicPath=", musicPath());
    if (!Files::directoryExists(musicPath())) {
        Files::createDirectory(musicPath());
    }
    player().setOnButtonPress([this](const std::string& note, float velocity) {
        if (piano) {
            piano->onButtonPress(note, velocity);
        }
    });
    player().setOnButtonUnPress([this](const std::string& note) {
        if (piano) {
            piano->onButtonUnPress(note);
        }
    });
    initializeMusicList();
}

void ServerMusicManager::initializeMusicList() {
    PendingList pending;
    pending.build = ++builds_;
    pending.own = loadMyMusics();
    pending.url = ServerAPI::ServerDataUrl(catalogueBaseUrl);
    if (isTestMode) {
        pending.url += ".test";
    }
    const std::string url = pending.url;
    startRoutine(downloadAndSaveFileAsync(
        url,
        [this, pending](const std::string& text) {
            if (pending.build == builds_) {
                startRoutine(
                    CatalogueFeed::readLater(text, isTestMode, settleWorkers,
                                             [this, pending](const CatalogueFeed::Reader& rows) {
                                                 // Only the latest list build's catalogue is shown.
                                                 if (pending.build == builds_) {
                                                     catalogueArrived(pending, rows);
                                                 }
                                             }));
            }
        },
        [this, pending](const std::string& reason) {
            if (pending.build == builds_) {
                catalogueUnavailable(pending, reason);
            }
        }));
}

void ServerMusicManager::adctionShowTests() {
    isTestMode = true;
    initializeMusicList();
}

std::vector<ServerMusicManager::OwnPiece> ServerMusicManager::loadMyMusics() {
    myMusics.clear();
    for (const std::string& path : Files::listFiles(musicPath())) {
        if (!path.ends_with(musicExtension)) {
            continue;
        }
        const std::string id = idFromMusicFile(path);
        if (!isUsableId(id)) {
            Log::error("Stored piece skipped: unusable id ", quoted(id), " from ", path);
        } else if (!contains(myMusics, id)) {
            myMusics.push_back(id);
        }
    }
    std::vector<OwnPiece> pieces;
    for (const std::string& id : myMusics) {
        pieces.push_back(addMyMusic(id));
    }
    return pieces;
}

ServerMusicManager::OwnPiece ServerMusicManager::addMyMusic(const std::string& id) const {
    const std::string base = getMusicPathWithoutExt(id);
    const MusicMeta meta = FileParser::loadMetaOrRecover(base + ".msm");
    return {meta.id, meta.author + "  " + meta.name, base};
}

std::string ServerMusicManager::getTitle(const ServerMusic& music) {
    const std::string prefix = music.isTest != 0 ? "TEST " : "";
    if (music.author.empty()) {
        return prefix + music.name;
    }
    if (music.name.empty()) {
        return prefix + music.author;
    }
    return prefix + music.author + " - " + music.name;
}

void ServerMusicManager::catalogueArrived(PendingList pending, const CatalogueFeed::Reader& read) {
    CatalogueRows rows;
    try {
        rows = read();
    } catch (const CatalogueError& error) {
        catalogueUnavailable(std::move(pending), error.what());
        return;
    }
    loadingIndicator().setActive(false);
    for (const std::string& id : rows.unusableIds) {
        Log::error("Catalogue entry skipped: unusable id ", quoted(id));
    }
    showList(std::move(pending.own), std::move(rows.shown));
}

// The own pieces stay usable; the catalogue is asked again on the next visit.
void ServerMusicManager::catalogueUnavailable(PendingList pending, const std::string& reason) {
    Log::error("Catalogue unavailable: ", pending.url, ": ", reason);
    showList(std::move(pending.own), std::nullopt);
    loadingIndicator().setActive(true);
    if (downloadStateText) {
        downloadStateText->text = catalogueUnavailableText;
    }
}

void ServerMusicManager::showList(std::vector<OwnPiece> own,
                                  std::optional<std::vector<ServerMusic>> catalogue) {
    ++shownLists_;
    previewRow_.reset();
    own_ = std::move(own);
    catalogue_ = catalogue ? std::move(*catalogue) : std::vector<ServerMusic>();
    std::vector<UIList::Section> sections;
    sections.push_back({"My musics", own_.size(), [this](UIServerMusicItem& row, std::size_t k) {
                            bindOwnRow(row, own_[k]);
                        }});
    if (catalogue) {
        sections.push_back(
            {"Available musics", catalogue_.size(),
             [this](UIServerMusicItem& row, std::size_t k) { bindCatalogueRow(row, k); }});
    }
    list().setContent(std::move(sections));
}

void ServerMusicManager::bindOwnRow(UIServerMusicItem& row, const OwnPiece& piece) {
    row.initialize(piece.id, piece.label);
    const std::string musicFile = piece.base + std::string(musicExtension);
    row.setButton1(
        whileAlive(*this, [musicFile](ServerMusicManager& self, UIServerMusicItem& pressed) {
            self.toggleOwnPreview(musicFile, pressed.listRow);
        }));
    row.setButton2(whileAlive(*this, [base = piece.base, label = piece.label](
                                         ServerMusicManager& self, UIServerMusicItem&) {
        self.openOwnLesson(base, label);
    }));
    row.setTestButton({});
}

// The actions find the entry when pressed: a row's object is bound to
// another entry as the list scrolls, and the list is bound anew when shown.
void ServerMusicManager::bindCatalogueRow(UIServerMusicItem& row, std::size_t entry) {
    const ServerMusic& music = catalogue_[entry];
    row.initialize(music.id, getTitle(music));
    row.setButton1(whileAlive(*this, [entry](ServerMusicManager& self, UIServerMusicItem& pressed) {
        self.toggleCataloguePreview(self.catalogue_[entry], pressed.listRow);
    }));
    row.setButton2(whileAlive(*this, [entry](ServerMusicManager& self, UIServerMusicItem&) {
        self.openCatalogueLesson(self.catalogue_[entry]);
    }));
    UIServerMusicItem::Action edit;
    if (isTestMode) {
        edit = whileAlive(*this, [entry](ServerMusicManager& self, UIServerMusicItem&) {
            self.editCatalogueEntry(self.catalogue_[entry]);
        });
    }
    row.setTestButton(std::move(edit));
}

bool ServerMusicManager::isPreviewOf(const UIServerMusicItem& row) const {
    return currentlyPlayingMusicUrl && previewRow_ == row.listRow;
}

void ServerMusicManager::stopPreview() {
    player().stop();
    if (piano) {
        piano->stop();
    }
}

void ServerMusicManager::playPreview(const std::string& musicFile) {
    MusicData music = FileParser::load(musicFile);
    // The player reads the notes while it plays: stop it before they change.
    stopPreview();
    previewMusic_ = std::move(music);
    player().setMusic(previewMusic_.notes);
    player().play(-1, 0, {});
}

void ServerMusicManager::toggleCataloguePreview(const ServerMusic& music, std::size_t row) {
    stopPreview();
    if (currentlyPlayingMusicUrl == music.url) {
        setCurrentPreview(std::nullopt, std::nullopt);
        return;
    }
    DownloadAndPlayMusic(music, row);
}

void ServerMusicManager::DownloadAndPlayMusic(const ServerMusic& music,
                                              std::optional<std::size_t> row) {
    const std::int64_t shown = shownLists_;
    startRoutine(downloadAndSaveFileAsync(music.url, previewFilePath(), [this, shown, music, row] {
        // The row pressed has gone with its list.
        if (shown != shownLists_) {
            return;
        }
        setCurrentPreview(music.url, row);
        playPreview(previewFilePath());
    }));
}

void ServerMusicManager::toggleOwnPreview(const std::string& musicFile, std::size_t row) {
    stopPreview();
    if (currentlyPlayingMusicUrl != musicFile) {
        setCurrentPreview(musicFile, row);
        playPreview(musicFile);
    } else {
        setCurrentPreview(std::nullopt, std::nullopt);
    }
}

void ServerMusicManager::setCurrentPreview(std::optional<std::string> source,
                                           std::optional<std::size_t> row) {
    currentlyPlayingMusicUrl = std::move(source);
    previewRow_ = row;
}

void ServerMusicManager::openCatalogueLesson(const ServerMusic& music) {
    if (!contains(myMusics, music.id)) {
        try {
            getFileOrDownload(music);
        } catch (const DownloadError& error) {
            Log::error(error.what());
            if (hintManager) {
                hintManager->showDialog(downloadFailedText);
            }
            return;
        }
    }
    openLesson(music);
}

void ServerMusicManager::openLesson(const ServerMusic& music) {
    const std::string base = getMusicPathWithoutExt(music.id);
    GameManager::init(base + std::string(musicExtension), base + ".msm",
                      music.author + "  " + music.name);
    engine().loadScreen("Game");
}

void ServerMusicManager::openOwnLesson(const std::string& basePath, const std::string& label) {
    GameManager::init(basePath + std::string(musicExtension), basePath + ".msm", label);
    engine().loadScreen("Game");
}

void ServerMusicManager::editCatalogueEntry(const ServerMusic& music) {
    Files::writeText(previewFilePath(), ServerAPI::getString(engine().web(), music.url));
    openMusicEdit(previewFilePath());
}

void ServerMusicManager::openMusicEdit(const std::string& path) {
    MusicEditorManager::musicFile = path;
    engine().loadScreen("MusicEditor");
}

std::string ServerMusicManager::musicPath() const {
    return Files::join(engine().dataDirectory(), "Music");
}

std::string ServerMusicManager::getMusicPathWithoutExt(const std::string& id) const {
    if (!isUsableId(id)) {
        throw std::invalid_argument("unusable piece id " + quoted(id));
    }
    return Files::join(musicPath(), "m_" + id);
}

std::string ServerMusicManager::previewFilePath() const {
    return Files::join(engine().dataDirectory(), "tmp.json");
}

std::string ServerMusicManager::getFileOrDownload(const ServerMusic& music) {
    const std::string base = getMusicPathWithoutExt(music.id);
    const std::string musicFile = base + std::string(musicExtension);
    if (!Files::exists(musicFile)) {
        storeDownload(music.url, musicFile);
    }
    createMetaFile(music);
    return base;
}

// The body is checked in a file of its own beside the store's music files
// (the scan passes it over), and only a music file takes the piece's name.
void ServerMusicManager::storeDownload(const std::string& url, const std::string& musicFile) {
    const WebResponse response = ServerAPI::sendRequest(engine().web(), url);
    if (!response.transferred()) {
        throw DownloadError("Download failed: " + url + ": " + response.error);
    }
    if (response.status != 200) {
        throw DownloadError("Download failed: " + url + ": status " +
                            std::to_string(response.status));
    }
    const std::string staged = musicFile + ".part";
    Files::writeText(staged, response.text());
    try {
        FileParser::load(staged);
    } catch (const std::runtime_error& error) {
        Files::remove(staged);
        throw DownloadError("Download failed: " + url + ": not a music file: " + error.what());
    }
    Files::rename(staged, musicFile);
}

void ServerMusicManager::createMetaFile(const ServerMusic& music) {
    MusicMeta meta;
    meta.id = music.id;
    meta.author = music.author;
    meta.name = music.name;
    FileParser::saveMeta(meta, getMusicPathWithoutExt(music.id) + ".msm");
}

Routine ServerMusicManager::downloadAndSaveFileAsync(std::string url, std::string file_name,
                                                     std::function<void()> onComplete) {
    // Held by the routine: released on every way out, also when it is ended.
    const std::unique_ptr<WebRequest> www = engine().web().get(url);
    co_await finished(*www);
    Files::writeBytes(file_name, www->response().body);
    if (www->response().status == 200 && onComplete) {
        onComplete();
    }
}

Routine ServerMusicManager::downloadAndSaveFileAsync(std::string url, TextCallback onComplete,
                                                     FailureCallback onFailure) {
    Log::info(url);
    const std::unique_ptr<WebRequest> www = engine().web().get(url);
    co_await finished(*www);
    const WebResponse& response = www->response();
    if (response.status == 200 && response.transferred()) {
        if (onComplete) {
            onComplete(response.text());
        }
    } else if (onFailure) {
        onFailure(response.transferred() ? "status " + std::to_string(response.status)
                                         : response.error);
    }
}

std::string ServerMusicManager::idFromMusicFile(std::string_view path) {
    const std::string_view stem = path.substr(0, path.size() - musicExtension.size());
    const auto underscore = stem.rfind('_');
    return std::string(underscore == std::string_view::npos ? stem : stem.substr(underscore + 1));
}

bool ServerMusicManager::isUsableId(std::string_view id) {
    return PieceId::isUsable(id);
}

} // namespace ks
