/*
 * Drives the library screen: it lists the learner's stored pieces before the catalogue's entries
 * and ties the rows' buttons to preview, lesson, removal and editing. A list build reads the own
 * pieces at once and then waits for the catalogue; answer and failure both end in showList, which
 * replaces the two lists. Two counters guard the asynchronous work: builds_ drops answers to an
 * older build, and shownLists_ drops results meant for a list that has gone. prepareStore has to
 * run before start, which reports the problem it found and reads the stored pieces accordingly.
 */
#include "library/ServerMusicManager.h"

#include "data/ScreenNames.h"
#include "editor/MusicEditorManager.h"
#include "library/CatalogueFeed.h"
#include "library/HintManager.h"
#include "library/PieceFetch.h"
#include "library/PieceRemoval.h"
#include "library/ServerAPI.h"
#include "library/UIList.h"
#include "library/UIServerMusicItem.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Web.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ks {

// Shared by all instances, so test mode outlasts the screen that turned it on.
bool ServerMusicManager::isTestMode = false;

void ServerMusicManager::start() {
    Log::info("musicPath=", musicPath());
    if (storeProblem_) {
        Log::error("Pieces cannot be stored in ", musicPath(), ": ", *storeProblem_);
    }
    preview_.routeToPiano();
    initializeMusicList();
}

// The notice doubles as the flag for an unusable store: while it is not empty, no stored piece is
// listed and no catalogue entry opens as a lesson.
void ServerMusicManager::prepareStore() {
    storeProblem_ = store().prepare();
    storeNotice_ = storeProblem_ ? storeUnusablePrefix + *storeProblem_ + "." : "";
}

// A second call does not end the first request. If builds_ goes from 1 to 2 meanwhile, the answer
// that captured 1 no longer matches and is dropped. The own pieces travel with the request and are
// shown when it ends, either way.
void ServerMusicManager::initializeMusicList() {
    PendingList pending;
    pending.build = ++builds_;
    pending.own = loadMyMusics();
    pending.url = ServerAPI::ServerDataUrl(catalogueBaseUrl);
    if (isTestMode) {
        pending.url += ".test";
    }
    // Only the latest list build's catalogue is shown.
    startRoutine(CatalogueFeed::fetch(
        engine().web(), pending.url, isTestMode, engine().settlesWork(),
        [this, pending](const CatalogueFeed::Reader& rows) {
            if (pending.build == builds_) {
                catalogueArrived(pending, rows);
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

// The bare ids stay in myMusics, where openCatalogueLesson looks up whether an entry is already
// among the own pieces.
std::vector<StoredPiece> ServerMusicManager::loadMyMusics() {
    myMusics = storeNotice_.empty() ? store().storedIds() : std::vector<std::string>();
    std::vector<StoredPiece> pieces;
    for (const std::string& id : myMusics) {
        pieces.push_back(addMyMusic(id));
    }
    return pieces;
}

void ServerMusicManager::catalogueArrived(PendingList pending, const CatalogueFeed::Reader& read) {
    CatalogueRows rows;
    // The reader is run before anything on the screen changes, so a text that is no catalogue
    // takes the same path as a failed request.
    try {
        rows = read();
    } catch (const CatalogueError& error) {
        catalogueUnavailable(std::move(pending), error.what());
        return;
    }
    // The footer keeps telling why nothing can be stored.
    tellInFooter(storeNotice_);
    for (const std::string& id : rows.unusableIds) {
        Log::error("Catalogue entry skipped: unusable id ", LocalStore::quoted(id));
    }
    showList(std::move(pending.own), std::move(rows.shown));
}

// The own pieces stay usable; the catalogue is asked again on the next visit.
void ServerMusicManager::catalogueUnavailable(PendingList pending, const std::string& reason) {
    Log::error("Catalogue unavailable: ", pending.url, ": ", reason);
    // No catalogue means no section for it at all, whereas an empty catalogue still gets one.
    showList(std::move(pending.own), std::nullopt);
    tellInFooter(catalogueUnavailableText);
}

// The loading indicator shows a text that is not empty, and hides for an empty one.
void ServerMusicManager::tellInFooter(const std::string& text) {
    loadingIndicator().setActive(!text.empty());
    if (downloadStateText && !text.empty()) {
        downloadStateText->text = text;
    }
}

void ServerMusicManager::showList(std::vector<StoredPiece> own,
                                  std::optional<std::vector<ServerMusic>> catalogue) {
    // Marks earlier lists as gone: a download or note count started under list 3 finds 4 here and
    // leaves the new rows alone.
    ++shownLists_;
    preview_.rowsReplaced();
    own_ = std::move(own);
    catalogue_ = std::move(catalogue);
    std::vector<UIList::Section> sections;
    // The binders index own_ and catalogue_ when they are called, so both members are replaced
    // before setContent.
    sections.push_back({"My musics", own_.size(), [this](UIServerMusicItem& row, std::size_t k) {
                            bindOwnRow(row, own_[k]);
                        }});
    if (catalogue_) {
        sections.push_back(
            {"Available musics", catalogue_->size(),
             [this](UIServerMusicItem& row, std::size_t k) { bindCatalogueRow(row, k); }});
    }
    list().setContent(std::move(sections));
    // The list is shown without waiting for missing note counts; a routine counts them, and
    // rereadProgress then brings the rows up to date.
    if (std::vector<std::string> uncounted = StoredPiece::uncounted(own_); !uncounted.empty()) {
        startRoutine(
            StoredPiece::countNotes(store(), std::move(uncounted), engine().settlesWork(),
                                    [this, shown = shownLists_] { rereadProgress(shown); }));
    }
}

void ServerMusicManager::rereadProgress(std::int64_t shown) {
    if (shown != shownLists_) {
        return;
    }
    // Only the progress changes. Number and order of the pieces stay, so binding the same rows
    // again is enough.
    for (StoredPiece& piece : own_) {
        piece.progress = StoredPiece::read(store(), piece.storedAs).progress;
    }
    list().rebind();
}

void ServerMusicManager::refreshMyMusics() {
    // The rows move: a preview's row is not known any more.
    preview_.stop();
    preview_.forget();
    // The catalogue is passed by value, so showList can replace the member it came from, and no
    // new request is needed.
    showList(loadMyMusics(), catalogue_);
}

void ServerMusicManager::bindOwnRow(UIServerMusicItem& row, const StoredPiece& piece) {
    row.initialize(piece.id, piece.lesson.title);
    row.showProgress(piece.progress);
    // Stays empty when there is no removal component, and the row is then given no remove action.
    UIServerMusicItem::Action remove;
    if (removal) {
        remove = whileAlive(*this, [piece](ServerMusicManager& self, UIServerMusicItem&) {
            self.removal->ask(piece.storedAs, piece.lesson.title);
        });
    }
    row.setRemoveButton(std::move(remove));
    // The actions hold a copy of the piece, so they do not depend on own_, which may be replaced
    // before a press.
    row.setButton1(whileAlive(*this, [piece](ServerMusicManager& self, UIServerMusicItem& pressed) {
        self.toggleOwnPreview(piece.lesson.musicFile, pressed.listRow);
    }));
    row.setButton2(whileAlive(*this, [piece](ServerMusicManager& self, UIServerMusicItem&) {
        self.openLessonWith(piece.lesson);
    }));
    row.setTestButton({});
}

// The actions find the entry when pressed: a row's object is bound to
// another entry as the list scrolls, and the list is bound anew when shown.
void ServerMusicManager::bindCatalogueRow(UIServerMusicItem& row, std::size_t entry) {
    const ServerMusic& music = (*catalogue_)[entry];
    row.initialize(music.id, getTitle(music));
    // The row object may have shown an own piece before, so its progress and remove action are
    // cleared.
    row.showProgress({});
    row.setRemoveButton({});
    row.setButton1(whileAlive(*this, [entry](ServerMusicManager& self, UIServerMusicItem& pressed) {
        self.toggleCataloguePreview((*self.catalogue_)[entry], pressed.listRow);
    }));
    row.setButton2(entryAction(entry, &ServerMusicManager::openCatalogueLesson));
    row.setTestButton(isTestMode ? entryAction(entry, &ServerMusicManager::editCatalogueEntry)
                                 : UIServerMusicItem::Action());
}

// Makes a row action from a member function. Only the index is captured: an action made for entry
// 2 acts on whatever stands third in catalogue_ when it is pressed.
UIServerMusicItem::Action
ServerMusicManager::entryAction(std::size_t entry,
                                void (ServerMusicManager::*act)(const ServerMusic&)) {
    return whileAlive(*this, [entry, act](ServerMusicManager& self, UIServerMusicItem&) {
        (self.*act)((*self.catalogue_)[entry]);
    });
}

void ServerMusicManager::toggleCataloguePreview(const ServerMusic& music, std::size_t row) {
    // The sound stops in either case. False means that another piece, or none, was current, so
    // this one is started.
    if (!preview_.stopAndEndIfOf(music.url)) {
        DownloadAndPlayMusic(music, row);
    }
}

void ServerMusicManager::DownloadAndPlayMusic(const ServerMusic& music,
                                              std::optional<std::size_t> row) {
    // The routine outlasts this call, and music refers into catalogue_, which a new list replaces;
    // the callback therefore keeps a copy of the entry along with the list's number.
    const std::int64_t shown = shownLists_;
    startRoutine(downloadAndSaveFileAsync(music.url, previewFilePath(), [this, shown, music, row] {
        // The row pressed has gone with its list.
        if (shown == shownLists_) {
            preview_.start(music.url, previewFilePath(), row);
        }
    }));
}

void ServerMusicManager::toggleOwnPreview(const std::string& musicFile, std::size_t row) {
    if (!preview_.stopAndEndIfOf(musicFile)) {
        // The path serves both as the name of the preview and as the file to play; nothing is
        // downloaded.
        preview_.start(musicFile, musicFile, row);
    }
}

void ServerMusicManager::openCatalogueLesson(const ServerMusic& music) {
    // An own piece opens as it is: createMetaFile would write a fresh progress record for it.
    if (std::find(myMusics.begin(), myMusics.end(), music.id) != myMusics.end()) {
        openLesson(music);
        return;
    }
    if (!storeNotice_.empty()) {
        if (hintManager) {
            hintManager->showDialog(storeNotice_);
        }
        return;
    }
    // The music file is already in the store, so the piece only needs a progress record and no
    // download.
    if (store().hasMusic(music.id)) {
        createMetaFile(music);
        openLesson(music);
        return;
    }
    fetchPiece(music, [this, music](const WebResponse& response) {
        // Saving comes first: if it throws, no note count or progress record is written and no
        // lesson opens.
        const MusicData stored =
            CatalogueFeed::savePiece(music.url, response, store().musicFileOf(music.id));
        store().writeNoteCount(music.id, stored.notes.size());
        createMetaFile(music);
        openLesson(music);
    });
}

// A request made while another fetch is under way is ignored, so callers cannot count on use being
// run.
void ServerMusicManager::fetchPiece(const ServerMusic& music, PieceFetch::Use use) {
    required(pieceFetch, "pieceFetch").fetch(music.url, getTitle(music), std::move(use));
}

void ServerMusicManager::cancelFetch() {
    if (pieceFetch) {
        pieceFetch->cancel();
    }
}

void ServerMusicManager::openLesson(const ServerMusic& music) {
    openLessonWith({store().musicFileOf(music.id), store().progressFileOf(music.id),
                    LocalStore::displayName(music.author, music.name)});
}

// Only a piece that loads replaces the editor's file.
void ServerMusicManager::editCatalogueEntry(const ServerMusic& music) {
    fetchPiece(music, [this, music](const WebResponse& response) {
        CatalogueFeed::savePiece(music.url, response, previewFilePath());
        openMusicEdit(previewFilePath());
    });
}

void ServerMusicManager::openMusicEdit(const std::string& path) {
    // The editor gets its file through this static member, so it is set before the screen is
    // loaded.
    MusicEditorManager::musicFile = path;
    engine().loadScreen(screens::editor);
}

LocalStore ServerMusicManager::store() const {
    return LocalStore::ofDataDirectory(engine().dataDirectory());
}

// Previews and the editor share this one file, so a new download replaces the one before.
std::string ServerMusicManager::previewFilePath() const {
    return Files::join(engine().dataDirectory(), "tmp.json");
}

void ServerMusicManager::createMetaFile(const ServerMusic& music) {
    // The members not named here take their defaults, so the piece begins with no progress of its
    // own.
    store().writeProgress({.id = music.id, .author = music.author, .name = music.name});
}

// The url and path are taken by value: a coroutine goes on after its caller has returned, when
// references to the caller's strings could dangle.
Routine ServerMusicManager::downloadAndSaveFileAsync(std::string url, std::string file_name,
                                                     std::function<void()> onComplete) {
    // Held by the routine: released on every way out, also when it is ended.
    const std::unique_ptr<WebRequest> www = engine().web().get(url);
    co_await finished(*www);
    Files::writeBytes(file_name, www->response().body);
    // With another status the callback is not run, so no preview starts.
    if (www->response().status == 200 && onComplete) {
        onComplete();
    }
}

} // namespace ks
