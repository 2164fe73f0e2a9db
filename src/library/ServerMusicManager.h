#pragma once

#include "data/PieceId.h"
#include "library/CatalogueFeed.h"
#include "library/LessonRequest.h"
#include "library/LocalStore.h"
#include "library/PieceFetch.h"
#include "library/PiecePreview.h"
#include "library/ServerMusic.h"
#include "library/StoredPiece.h"
#include "library/UIServerMusicItem.h"
#include "platform/Component.h"
#include "platform/Routine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

class HintManager;
class Object;
class Piano;
class PianoPlayer;
class PieceRemoval;
class Text;
class UIList;
struct WebResponse;

// The controller of the library screen "ServerMusic": the list of stored and
// catalogue pieces, their previews, the hand-over to the lesson and the
// editor, and test mode. The catalogue comes through CatalogueFeed, the
// stored pieces and downloads go through LocalStore.
class ServerMusicManager : public Component {
public:
    // The hand-over to the lesson screen (the app's openLesson).
    using LessonOpener = std::function<void(const LessonRequest& request)>;

    static constexpr const char* catalogueUnavailableText = "Catalogue unavailable";
    static constexpr const char* storeUnusablePrefix = "Pieces cannot be stored on this device: ";
    // Ids name files: none longer than this.
    static constexpr std::size_t maxIdLength = PieceId::maxLength;

    // Design data; all must be set, but for the last four and the piano.
    UIList* content = nullptr;
    LessonOpener lessonOpener;
    // May come after the start (its samples may still be decoding): the
    // previews are silent until it does.
    Piano* piano = nullptr;
    PianoPlayer* pianoPlayer = nullptr;
    Object* objectToHideOnDownload = nullptr;
    // The loading indicator's label: it says when the catalogue cannot be had.
    Text* downloadStateText = nullptr;
    // Tells the learner when a piece could not be downloaded.
    HintManager* hintManager = nullptr;
    // Removes own pieces; their rows offer no removal without it.
    PieceRemoval* removal = nullptr;
    // Fetches a piece for a lesson or the editor, a panel covering the screen.
    PieceFetch* pieceFetch = nullptr;
    // Deployment setting: scheme and host of the catalogue, no trailing "/".
    std::string catalogueBaseUrl;
    // Ids of the stored pieces, in the order first found.
    std::vector<std::string> myMusics;
    // The url (catalogue) or music file path (own piece) of the last preview started.
    std::optional<std::string> currentlyPlayingMusicUrl;
    // Whether the current preview was started from that row of the list shown.
    bool isPreviewOf(const UIServerMusicItem& row) const { return preview_.isOn(row.listRow); }
    // On from the first switch until the app ends.
    static bool isTestMode;

    // Readies the store (LocalStore::prepare) and keeps what the learner is
    // told when it cannot be used: called by the screen's builder, whose
    // layout makes room for that notice.
    void prepareStore();
    void start() override;

    void initializeMusicList();
    // Lists the stored pieces anew (one was removed or brought back), the
    // catalogue's rows as they are.
    void refreshMyMusics();
    void adctionShowTests();
    static std::string getTitle(const ServerMusic& music) { return CatalogueFeed::titleOf(music); }
    // The list row, when given, is the one the preview shows on.
    void DownloadAndPlayMusic(const ServerMusic& music,
                              std::optional<std::size_t> row = std::nullopt);
    void openLesson(const ServerMusic& music);
    void openMusicEdit(const std::string& path);
    // Ends the piece's fetch under way, if any: nothing is stored or opened.
    void cancelFetch();
    // Why pieces cannot be stored, as the learner is told; empty when they can.
    const std::string& storeNotice() const { return storeNotice_; }

    // The local store of the data directory.
    LocalStore store() const;
    std::string musicPath() const { return store().folder(); }
    // The stem of a piece's two files (LocalStore::stemOf).
    std::string getMusicPathWithoutExt(const std::string& id) const { return store().stemOf(id); }
    std::string previewFilePath() const;
    void createMetaFile(const ServerMusic& music);
    // File download: the body goes to file_name whatever the status; the
    // completion runs for status 200 only.
    Routine downloadAndSaveFileAsync(std::string url, std::string file_name,
                                     std::function<void()> onComplete);
    // The id a music file's path names: between the last "_" and ".msc".
    static std::string idFromMusicFile(std::string_view path) {
        return LocalStore::idFromMusicFile(path);
    }
    // The id rule of the catalogue (PieceId).
    static bool isUsableId(std::string_view id) { return LocalStore::isUsableId(id); }

private:
    // A list under construction, awaiting the catalogue.
    struct PendingList {
        std::vector<StoredPiece> own;
        std::string url;
        std::int64_t build = 0;
    };

    UIList& list() const { return required(content, "content"); }
    PianoPlayer& player() const { return required(pianoPlayer, "pianoPlayer"); }
    Object& loadingIndicator() const {
        return required(objectToHideOnDownload, "objectToHideOnDownload");
    }
    std::vector<StoredPiece> loadMyMusics();
    StoredPiece addMyMusic(const std::string& id) const { return StoredPiece::read(store(), id); }

    // Shows the list with the catalogue rows that `read` gives (or throws
    // CatalogueError for).
    void catalogueArrived(PendingList pending, const std::function<CatalogueRows()>& read);
    void catalogueUnavailable(PendingList list, const std::string& reason);
    void tellInFooter(const std::string& text);
    // Shows the own pieces, and the catalogue's when there is one; the notes
    // of own pieces whose count is not stored are counted off the frame.
    void showList(std::vector<StoredPiece> own, std::optional<std::vector<ServerMusic>> catalogue);
    // Shows the own pieces' progress as their records and counts now tell.
    // Not when a list was shown since the count began (it read the counts itself).
    void rereadProgress(std::int64_t shown);
    void bindOwnRow(UIServerMusicItem& row, const StoredPiece& piece);
    void bindCatalogueRow(UIServerMusicItem& row, std::size_t entry);
    // Applies `act` to the catalogue entry when pressed.
    UIServerMusicItem::Action entryAction(std::size_t entry,
                                          void (ServerMusicManager::*act)(const ServerMusic&));

    void toggleCataloguePreview(const ServerMusic& music, std::size_t row);
    void toggleOwnPreview(const std::string& musicFile, std::size_t row);
    void openCatalogueLesson(const ServerMusic& music);
    // Fetches the entry's music file (PieceFetch) and gives the finished
    // response to `use`.
    void fetchPiece(const ServerMusic& music, PieceFetch::Use use);
    void editCatalogueEntry(const ServerMusic& music);
    void openLessonWith(const LessonRequest& request) const {
        required(lessonOpener ? &lessonOpener : nullptr, "lessonOpener")(request);
    }

    PiecePreview preview_{currentlyPlayingMusicUrl, [this] {
                              return PiecePreview::Sound{player(), piano};
                          }};
    // The pieces of the list shown.
    std::vector<StoredPiece> own_;
    // None while the catalogue could not be had.
    std::optional<std::vector<ServerMusic>> catalogue_;
    // Counts list builds: only the latest one's catalogue is shown.
    std::int64_t builds_ = 0;
    // Counts lists shown: a preview of a row that has gone does nothing.
    std::int64_t shownLists_ = 0;
    // Set by prepareStore.
    std::optional<std::string> storeProblem_;
    std::string storeNotice_;
};

} // namespace ks
