/*
 * Drives the editor screen: start() loads a piece, or the draft left of it, and the player's
 * callbacks and the button actions then move currNote through it. Edits change musicData in place,
 * while slicedMusic points into its notes and is rebuilt when a break mark changes. Whether there
 * is something to upload is found by comparing the piece's JSON text with uploadedText_. On
 * leaving, an edited piece goes into a map of drafts that outlives the component.
 */
#include "editor/MusicEditorManager.h"

#include "data/FileParser.h"
#include "data/ScreenNames.h"
#include "editor/UINoteStrip.h"
#include "keyboard/MusicAnalyser.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Web.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "sound/Piano.h"
#include "sound/PianoPlayer.h"

#include <algorithm>
#include <map>

namespace ks {

namespace {

// Stands for what is not there: the skip of no note, the slice of the last two notes.
const char* const none = "\u2013";

// The reason phrases of the statuses a server refuses an upload with.
std::string statusLine(long status) {
    static const std::map<long, const char*> reasons = {
        {400, "Bad Request"},         {401, "Unauthorized"},
        {403, "Forbidden"},           {404, "Not Found"},
        {405, "Method Not Allowed"},  {408, "Request Timeout"},
        {413, "Payload Too Large"},   {415, "Unsupported Media Type"},
        {429, "Too Many Requests"},   {500, "Internal Server Error"},
        {501, "Not Implemented"},     {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"},
    };
    // 404 gives "HTTP 404 Not Found"; a status not in the table, such as 418, gives just "HTTP
    // 418".
    const auto reason = reasons.find(status);
    return "HTTP " + std::to_string(status) +
           (reason == reasons.end() ? std::string() : std::string(" ") + reason->second);
}

// What an author left without uploading, by music file, for a return to the
// piece while the app runs.
struct Draft {
    MusicData music;
    std::string uploadedText;
};

// The map is a function-local static: it is built at first use and belongs to no editor instance,
// so a draft is still there when a new one starts.
std::map<std::string, Draft>& drafts() {
    static std::map<std::string, Draft> kept;
    return kept;
}

} // namespace

std::string MusicEditorManager::musicFile;

// The accessors are called only for their check, so that a missing reference shows at start and
// not in the middle of an action.
void MusicEditorManager::requireDesignData() const {
    sound();
    player();
    skipLabel();
    noteLabel();
    sliceLabel();
    exportField();
    dialog();
    leaveQuestion();
}

void MusicEditorManager::start() {
    requireDesignData();
    if (exportCaption) {
        caption_ = WeakRef<Text>(*exportCaption);
        // Kept so that showUploading() can put the designed caption back after an upload.
        captionText_ = exportCaption->text;
    }
    Log::info("loading music ", musicFile);
    try {
        loadPiece();
    } catch (const std::exception& failure) {
        showLoadFailure(failure.what());
        return;
    }
    player().setOnButtonPress(
        whileAlive(*this, [](MusicEditorManager& self, const std::string& note, float velocity) {
            self.onButtonPress(note, velocity);
        }));
    player().setOnButtonUnPress(
        whileAlive(*this, [](MusicEditorManager& self, const std::string& note) {
            self.onButtonUnPress(note);
        }));
    // actionStop() later compares the player's notes pointer with this list's address to tell
    // whether a slice is loaded instead of the whole piece.
    player().setMusic(musicData.notes);
    updateUI();
}

void MusicEditorManager::loadPiece() {
    if (const auto draft = drafts().find(musicFile); draft != drafts().end()) {
        // As the author left it: the repetition analysis would undo their skip counts.
        Log::info("the editor goes on with the changes left in ", musicFile);
        musicData = draft->second.music;
        uploadedText_ = draft->second.uploadedText;
        // Set although nothing has changed in this visit yet: an upload made now without a further
        // edit must still reach the stored draft when the editor is left.
        edited_ = true;
    } else {
        musicData = FileParser::load(musicFile);
        MusicAnalyser().findRepetitions(musicData);
        // Taken after the analysis, so that the skip counts it sets do not pass for changes of the
        // author's.
        uploadedText_ = FileParser::musicToJson(musicData);
    }
    // Set only once all has gone well: the slices are what says there is a piece.
    slicedMusic = std::make_unique<SlicedMusic>(musicData);
    moveTo(currNote);
}

bool MusicEditorManager::hasChangesNotUploaded() const {
    // Comparing texts means that an edit taken back, such as a skip raised and lowered again,
    // leaves nothing to upload.
    return hasPiece() && FileParser::musicToJson(musicData) != uploadedText_;
}

void MusicEditorManager::edited() {
    // Stays set even if the edit is taken back or uploaded, unlike the answer of
    // hasChangesNotUploaded().
    edited_ = true;
    updateUI();
}

void MusicEditorManager::showLoadFailure(const std::string& reason) {
    Log::error("the editor cannot open the piece: ", reason);
    if (noteInfo) {
        noteInfo->setActive(false);
    }
    if (loadFailedText) {
        loadFailedText->text = "This piece cannot be opened.\n" + reason;
        loadFailedText->object().setActive(true);
    }
}

NoteData* MusicEditorManager::currentNote() {
    return currNote >= 0 && currNote < noteCount() ? &musicData.notes[currNote] : nullptr;
}

void MusicEditorManager::moveTo(int note) {
    // The lower bound is applied last: in an empty piece the inner min gives -1 and the outer max
    // makes it 0, where currentNote() finds nothing. In a piece of 10 notes, 12 becomes 9.
    currNote = std::max(0, std::min(note, noteCount() - 1));
}

void MusicEditorManager::updateUI() {
    if (!hasPiece()) {
        return;
    }
    const NoteData* note = currentNote();
    skipLabel().text = note ? std::to_string(note->skip) : none;
    // Notes are shown counted from 1; an empty piece reads "0 / 0".
    noteLabel().text =
        std::to_string(note ? currNote + 1 : 0) + " / " + std::to_string(noteCount());
    sliceLabel().text = sliceText() + (note && note->isBreak != 0 ? " break" : "");
    if (noteStrip) {
        noteStrip->show(musicData.notes, currNote);
    }
}

std::string MusicEditorManager::sliceText() const {
    const int s = slicedMusic->getSliceIndexForNote(currNote);
    const std::string count = std::to_string(slicedMusic->getSlices().size());
    if (s < 0) {
        return std::string(none) + " / " + count + "  len:" + none;
    }
    // The overlap is taken off the last slice too. In a piece of 20 notes with a break at index 8,
    // the first slice holds 10 pointers and shows "len:8", the second holds 12 and shows "len:10".
    const int length =
        static_cast<int>(slicedMusic->getSlices()[s].size()) - slicedMusic->noteCountAfterSlice;
    return std::to_string(s + 1) + " / " + count + "  len:" + std::to_string(length);
}

void MusicEditorManager::onButtonPress(const std::string& note, float velocity) {
    const auto now = static_cast<float>(engine().time().realtimeSinceStartup());
    // Logged before lastNote is overwritten, since the last figure is the time since the previous
    // note.
    Log::info(note, "  ", now, "  ", now - lastNote);
    lastNote = now;
    sound().onButtonPress(note, velocity);
    // One step for each callback, so that the display follows the playing: the first note sounded
    // from index 4 leaves currNote at 5. A fixed passage holds currNote where it is.
    if (!fixateCurrNote) {
        moveTo(currNote + 1);
    }
    updateUI();
}

void MusicEditorManager::onButtonUnPress(const std::string& note) {
    sound().onButtonUnPress(note);
    updateUI();
}

void MusicEditorManager::actionStop() {
    if (!hasPiece()) {
        return;
    }
    fixateCurrNote = false;
    player().stop();
    sound().stop();
    // After a slice the player gets the whole piece back.
    if (player().notes != &musicData.notes) {
        player().setMusic(musicData.notes);
    }
    updateUI();
}

void MusicEditorManager::actionPlay() {
    if (!hasPiece()) {
        return;
    }
    actionStop();
    // No end callback is needed: actionStop() has cleared fixateCurrNote, so currNote moves along
    // with the notes.
    player().play(-1, currNote, {});
    updateUI();
}

void MusicEditorManager::playFixed(int end, int start) {
    // Must come before the flag is set, because actionStop() clears fixateCurrNote; setting it
    // before play() keeps the passage's first note from moving currNote.
    actionStop();
    fixateCurrNote = true;
    player().play(end, start,
                  whileAlive(*this, [](MusicEditorManager& self) { self.fixateCurrNote = false; }));
}

void MusicEditorManager::actionPlaySkip() {
    if (const NoteData* note = currentNote()) {
        // The end is exclusive: at index 10 with a skip of 2 it is 13, so notes 10, 11 and 12
        // play.
        playFixed(currNote + note->skip + 1, currNote);
        updateUI();
    }
}

void MusicEditorManager::actionNext() {
    if (const NoteData* note = currentNote()) {
        const int passage = note->skip + 1;
        playFixed(currNote + passage, currNote);
        // Moved only after playFixed() has been given the old position. At index 10 with a skip of
        // 2, notes 10 to 12 play while the display already stands at 13, and the fixed flag keeps
        // the callbacks from moving it further.
        moveTo(currNote + passage);
        updateUI();
    }
}

void MusicEditorManager::actionPrev() {
    if (!hasPiece() || currNote == 0) {
        return;
    }
    moveTo(currNote - 1);
    // Three notes from the new position, whatever its skip count: from index 10 the editor steps
    // back to 9 and plays 9, 10 and 11.
    playFixed(currNote + 3, currNote);
    updateUI();
}

void MusicEditorManager::actionNext7Notes() {
    if (currentNote()) {
        playFixed(currNote + 7, currNote);
        updateUI();
    }
}

void MusicEditorManager::actionFromBegin() {
    if (!hasPiece()) {
        return;
    }
    // Stopped before the jump; otherwise the next note sounded would step currNote on from 0.
    actionStop();
    currNote = 0;
    updateUI();
}

void MusicEditorManager::actionPlaySlice() {
    if (!hasPiece()) {
        return;
    }
    // The last two notes lie in no slice: there is nothing to play.
    const int s = slicedMusic->getSliceIndexForNote(currNote);
    if (s < 0) {
        return;
    }
    // The copy is a member because the player refers to its notes by address, so the list has to
    // last beyond this call. It takes in the whole slice, its last two notes included.
    sliceNotes_.clear();
    for (const NoteData* note : slicedMusic->getSlices()[s]) {
        sliceNotes_.push_back(*note);
    }
    player().setMusic(sliceNotes_);
    // Play starts at index 0 of the copy, so the slice sounds from its own beginning wherever
    // currNote stands in it. The end callback restores the whole piece, as actionStop() does for a
    // slice broken off.
    player().play(-1, 0, whileAlive(*this, [](MusicEditorManager& self) {
        self.player().setMusic(self.musicData.notes);
    }));
}

void MusicEditorManager::actionAddSlice() {
    if (NoteData* note = currentNote()) {
        note->isBreak = note->isBreak != 0 ? 0 : 1;
        // Break marks are read only while SlicedMusic is being built, so a changed mark needs a
        // new one. A mark too near the end of the piece is kept on the note but opens no slice.
        slicedMusic = std::make_unique<SlicedMusic>(musicData);
        edited();
    }
}

void MusicEditorManager::actionNextSlice() {
    if (!hasPiece()) {
        return;
    }
    const int s = slicedMusic->getSliceIndexForNote(currNote);
    if (s < static_cast<int>(slicedMusic->getSlices().size()) - 1) {
        moveTo(slicedMusic->getSliceStartNoteIndex(s + 1));
        updateUI();
    }
}

void MusicEditorManager::actionPrevSlice() {
    if (!hasPiece()) {
        return;
    }
    const int s = slicedMusic->getSliceIndexForNote(currNote);
    // Goes to the start of the slice before, not of the current one; the first slice has none
    // before it, so currNote stays.
    if (s > 0) {
        moveTo(slicedMusic->getSliceStartNoteIndex(s - 1));
        updateUI();
    }
}

void MusicEditorManager::actionIncreaseSkip() {
    if (NoteData* note = currentNote()) {
        // Slices do not depend on skip counts, so slicedMusic stays valid here, unlike after a
        // break change.
        ++note->skip;
        edited();
    }
}

void MusicEditorManager::actionDecreaseSkip() {
    if (NoteData* note = currentNote()) {
        // The count may fall below zero: at index 10 a skip of -3 makes actionNext() move to 8,
        // and moveTo() keeps such a move inside the piece.
        --note->skip;
        edited();
    }
}

void MusicEditorManager::actionExportXml() {
    // One upload at a time: the button says that one is under way.
    if (!hasPiece() || uploading_) {
        return;
    }
    startRoutine(StartUploading(FileParser::musicToJson(musicData)));
}

void MusicEditorManager::actionCloseExportDialog() {
    dialog().setActive(false);
}

void MusicEditorManager::actionBackToMainScene() {
    if (hasChangesNotUploaded()) {
        leaveQuestion().setActive(true);
        return;
    }
    actionLeaveEditor();
}

void MusicEditorManager::actionLeaveEditor() {
    // Tests edited_ and not hasChangesNotUploaded(): after an upload the draft must be stored as
    // well, or a return to the piece would bring back an older draft or run the analysis over the
    // author's skip counts.
    if (edited_) {
        drafts()[musicFile] = {musicData, uploadedText_};
    }
    engine().loadScreen(screens::library);
}

void MusicEditorManager::actionStayInEditor() {
    leaveQuestion().setActive(false);
}

std::string MusicEditorManager::uploadError(const WebResponse& response) {
    if (!response.transferred()) {
        return response.error;
    }
    // A status below 400 counts as accepted, so the empty string here means success to the caller.
    return response.status >= 400 ? statusLine(response.status) : std::string();
}

void MusicEditorManager::showUploading(bool uploading) {
    // Set whether or not there is a caption, because actionExportXml() relies on this flag to
    // refuse a second upload.
    uploading_ = uploading;
    if (Text* caption = caption_.get()) {
        caption->text = uploading ? "Uploading\u2026" : captionText_;
    }
}

// The text is taken by value so that the coroutine's frame owns it across the co_await; a
// reference could dangle by the time the routine resumes.
Routine MusicEditorManager::StartUploading(std::string music) {
    // However the routine ends, the button is free again.
    // (A routine that ends with its screen outlives the editor and the caption.)
    struct InFlight {
        WeakRef<MusicEditorManager> editor;
        explicit InFlight(MusicEditorManager& e) : editor(e) { e.showUploading(true); }
        ~InFlight() {
            if (MusicEditorManager* alive = editor.get()) {
                alive->showUploading(false);
            }
        }
        // A copy's destructor would free the button while the upload is still under way.
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;
    } inFlight(*this);
    const WebFilePart part{"musicFile", "musicFile", "application/octet-stream",
                           std::vector<std::uint8_t>(music.begin(), music.end())};
    const std::unique_ptr<WebRequest> request =
        engine().web().postFile(catalogueBaseUrl + "/test.php", part);
    co_await finished(*request);
    const std::string error = uploadError(request->response());
    if (error.empty()) {
        // Records the text that was sent, not the piece as it is now, so edits made during the
        // upload still count as not uploaded.
        uploadedText_ = music;
    }
    exportField().setText(error.empty() ? "upload DONE. \n" + music
                                        : "upload FAILED  " + error + ". \n" + music);
    dialog().setActive(true);
}

} // namespace ks
