#include "library/ServerMusicManager.h"

#include "data/FileParser.h"
#include "editor/MusicEditorManager.h"
#include "lesson/GameManager.h"
#include "library/HintManager.h"
#include "library/ServerAPI.h"
#include "library/ServerDataParser.h"
#include "library/UIList.h"
#include "library/UIServerHeaderItem.h"
#include "library/UIServerMusicItem.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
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
    // An earlier list that never got its catalogue is dropped.
    for (const auto& row : stagingArea().children()) {
        row->destroy();
    }
    PendingList pending;
    pending.build = ++builds_;
    addHeader("My musics", pending.rows);
    loadMyMusics(pending.rows);
    pending.ownRows = pending.rows.size();
    addHeader("Available musics", pending.rows);
    pending.url = ServerAPI::ServerDataUrl(catalogueBaseUrl);
    if (isTestMode) {
        pending.url += ".test";
    }
    const std::string url = pending.url;
    startRoutine(downloadAndSaveFileAsync(
        url,
        [this, pending](const std::string& text) {
            if (pending.build == builds_) {
                startRoutine(readCatalogue(pending, text));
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

Object& ServerMusicManager::stagingArea() {
    if (!staging_) {
        staging_ = &object().createChild("rowsAwaitingCatalogue");
        staging_->setActive(false);
    }
    return *staging_;
}

void ServerMusicManager::addHeader(const std::string& s, Rows& list) {
    Object& row = rowTemplate(serverHeaderItemTemplate, "serverHeaderItemTemplate")(stagingArea());
    auto& header = required(row.getComponent<UIServerHeaderItem>(), "serverHeaderItemTemplate");
    header.init(s);
    list.push_back(&header);
}

UIServerMusicItem& ServerMusicManager::addMusicRow(const std::string& id, const std::string& label,
                                                   Rows& list) {
    Object& row = rowTemplate(serverMusicItemTemplate, "serverMusicItemTemplate")(stagingArea());
    auto& item = required(row.getComponent<UIServerMusicItem>(), "serverMusicItemTemplate");
    item.initialize(id, label);
    list.push_back(&item);
    return item;
}

void ServerMusicManager::loadMyMusics(Rows& list) {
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
    for (const std::string& id : myMusics) {
        addMyMusic(id, list);
    }
}

void ServerMusicManager::addMyMusic(const std::string& id, Rows& list) {
    const std::string base = getMusicPathWithoutExt(id);
    const MusicMeta meta = FileParser::loadMetaOrRecover(base + ".msm");
    const std::string label = meta.author + "  " + meta.name;
    UIServerMusicItem& row = addMusicRow(meta.id, label, list);
    const std::string musicFile = base + std::string(musicExtension);
    row.setButton1(
        whileAlive(*this, [musicFile](ServerMusicManager& self, UIServerMusicItem& pressed) {
            self.toggleOwnPreview(musicFile, pressed);
        }));
    row.setButton2(whileAlive(*this, [base, label](ServerMusicManager& self, UIServerMusicItem&) {
        self.openOwnLesson(base, label);
    }));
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

// A catalogue of thousands of entries takes longer to read than a frame
// lasts: a large one is read on a worker while the frames go on.
Routine ServerMusicManager::readCatalogue(PendingList pending, std::string text) {
    if (text.size() <= readAtOnceBytes) {
        catalogueArrived(std::move(pending), [&text] { return ServerDataParser::parse(text); });
        co_return;
    }
    std::future<ServerData> reading = std::async(
        std::launch::async, [text = std::move(text)] { return ServerDataParser::parse(text); });
    co_await until([&reading] {
        return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (pending.build == builds_) {
        catalogueArrived(std::move(pending), [&reading] { return reading.get(); });
    }
}

void ServerMusicManager::catalogueArrived(PendingList pending,
                                          const std::function<ServerData()>& read) {
    ServerData data;
    try {
        data = read();
    } catch (const CatalogueError& error) {
        catalogueUnavailable(std::move(pending), error.what());
        return;
    }
    if (data.packages.empty()) {
        catalogueUnavailable(std::move(pending), "the catalogue has no package");
        return;
    }
    loadingIndicator().setActive(false);
    std::vector<ServerMusic> shown;
    for (ServerMusic& music : data.packages.front().musics) {
        if (!isTestMode && music.isTest != 0) {
            continue;
        }
        if (!isUsableId(music.id)) {
            Log::error("Catalogue entry skipped: unusable id ", quoted(music.id));
            continue;
        }
        shown.push_back(std::move(music));
    }
    showList(pending.rows);
    startRoutine(appendCatalogueRows(std::move(shown)));
}

Routine ServerMusicManager::appendCatalogueRows(std::vector<ServerMusic> musics) {
    const std::int64_t shown = shownLists_;
    for (std::size_t first = 0; first < musics.size(); first += catalogueRowsPerFrame) {
        if (first > 0) {
            co_await nextFrame();
        }
        // A list shown since has replaced this one.
        if (shown != shownLists_) {
            co_return;
        }
        Rows rows;
        const std::size_t end = std::min(musics.size(), first + catalogueRowsPerFrame);
        for (std::size_t i = first; i < end; ++i) {
            addCatalogueRow(musics[i], rows);
        }
        list().append(rows);
    }
}

// The own pieces stay usable; the catalogue is asked again on the next visit.
void ServerMusicManager::catalogueUnavailable(PendingList pending, const std::string& reason) {
    Log::error("Catalogue unavailable: ", pending.url, ": ", reason);
    for (std::size_t i = pending.ownRows; i < pending.rows.size(); ++i) {
        pending.rows[i]->object().destroy();
    }
    pending.rows.resize(pending.ownRows);
    showList(pending.rows);
    loadingIndicator().setActive(true);
    if (downloadStateText) {
        downloadStateText->text = catalogueUnavailableText;
    }
}

void ServerMusicManager::addCatalogueRow(const ServerMusic& music, Rows& list) {
    UIServerMusicItem& row = addMusicRow(music.id, getTitle(music), list);
    row.setButton1(whileAlive(*this, [music](ServerMusicManager& self, UIServerMusicItem& pressed) {
        self.toggleCataloguePreview(music, pressed);
    }));
    row.setButton2(whileAlive(*this, [music](ServerMusicManager& self, UIServerMusicItem&) {
        self.openCatalogueLesson(music);
    }));
    if (isTestMode) {
        row.setTestButton(whileAlive(*this, [music](ServerMusicManager& self, UIServerMusicItem&) {
            self.editCatalogueEntry(music);
        }));
    }
}

void ServerMusicManager::showList(const Rows& rows) {
    ++shownLists_;
    previewRow_ = nullptr;
    list().setContent(rows);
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

void ServerMusicManager::toggleCataloguePreview(const ServerMusic& music,
                                                const UIServerMusicItem& row) {
    stopPreview();
    if (currentlyPlayingMusicUrl == music.url) {
        setCurrentPreview(std::nullopt, nullptr);
        return;
    }
    DownloadAndPlayMusic(music, &row);
}

void ServerMusicManager::DownloadAndPlayMusic(const ServerMusic& music,
                                              const UIServerMusicItem* row) {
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

void ServerMusicManager::toggleOwnPreview(const std::string& musicFile,
                                          const UIServerMusicItem& row) {
    stopPreview();
    if (currentlyPlayingMusicUrl != musicFile) {
        setCurrentPreview(musicFile, &row);
        playPreview(musicFile);
    } else {
        setCurrentPreview(std::nullopt, nullptr);
    }
}

void ServerMusicManager::setCurrentPreview(std::optional<std::string> source,
                                           const UIServerMusicItem* row) {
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
