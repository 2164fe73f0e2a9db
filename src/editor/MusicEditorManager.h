#pragma once

#include "data/MusicData.h"
#include "editor/SlicedMusic.h"
#include "platform/Component.h"
#include "platform/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace ks {

class InputField;
class Object;
class Piano;
class PianoPlayer;
class Text;
class UINoteStrip;
struct WebResponse;

// The controller of the editor screen: walks through a piece note by note
// while it sounds, toggles the break marks that cut it into slices, adjusts
// the skip counts that join notes in a lesson, and uploads the edited piece.
//
// The current note stays inside the piece: every move (playing on, a skip
// that reaches past either end) stops at the first or the last note.
class MusicEditorManager : public Component {
public:
    // Hand-over from the library: the music file to edit. It survives a
    // change of screens.
    static std::string musicFile;

    // Design data. The piano, the player, the three labels, the export field
    // and its dialog must be set; a missing one fails start with an error line.
    Piano* piano = nullptr;
    PianoPlayer* pianoPlayer = nullptr;
    Text* skipCount = nullptr;
    Text* noteNumber = nullptr;
    Text* sliceLength = nullptr;
    InputField* exportText = nullptr;
    Object* exportDialog = nullptr;
    // The question asked on leaving with changes not uploaded.
    Object* leaveDialog = nullptr;
    // Optional design data: the strip of notes around the current one; the
    // caption of the upload button, which tells of an upload in flight; what
    // shows the note, and what replaces it when the piece cannot be read.
    UINoteStrip* noteStrip = nullptr;
    Text* exportCaption = nullptr;
    Object* noteInfo = nullptr;
    Text* loadFailedText = nullptr;
    // Scheme and host of the upload server (the catalogue's).
    std::string catalogueBaseUrl;

    // Run-time state.
    int currNote = 0;
    MusicData musicData;
    bool fixateCurrNote = false;
    std::unique_ptr<SlicedMusic> slicedMusic;
    // Real time since start, in seconds, of the last note the player sounded.
    float lastNote = 0.0f;

    void start() override;

    void actionAddSlice();
    void actionPlaySlice();
    void actionNextSlice();
    void actionPrevSlice();
    void actionPlay();
    void actionStop();
    void actionPlaySkip();
    void actionNext();
    void actionPrev();
    void actionFromBegin();
    void actionNext7Notes();
    void actionIncreaseSkip();
    void actionDecreaseSkip();
    void actionExportXml();
    void actionCloseExportDialog();
    // Back to the library; with changes not uploaded, it asks first.
    void actionBackToMainScene();
    // The question's answers: leave, keeping the changes for a return to the
    // piece until the app closes, or stay in the editor.
    void actionLeaveEditor();
    void actionStayInEditor();

    void onButtonPress(const std::string& note, float velocity);
    void onButtonUnPress(const std::string& note);
    void updateUI();
    // Posts the piece's JSON text to the upload server and shows the result
    // with the text in the export dialog.
    Routine StartUploading(std::string music);

    // Whether the piece was read; without it every action does nothing.
    bool hasPiece() const { return slicedMusic != nullptr; }
    // Whether the piece differs from what was opened or last uploaded.
    bool hasChangesNotUploaded() const;

private:
    Piano& sound() const { return required(piano, "piano"); }
    PianoPlayer& player() const { return required(pianoPlayer, "pianoPlayer"); }
    Text& skipLabel() const { return required(skipCount, "skipCount"); }
    Text& noteLabel() const { return required(noteNumber, "noteNumber"); }
    Text& sliceLabel() const { return required(sliceLength, "sliceLength"); }
    InputField& exportField() const { return required(exportText, "exportText"); }
    Object& dialog() const { return required(exportDialog, "exportDialog"); }
    Object& leaveQuestion() const { return required(leaveDialog, "leaveDialog"); }
    void requireDesignData() const;

    void loadPiece();
    // Marks an edit, redrawing the labels.
    void edited();
    void showLoadFailure(const std::string& reason);
    int noteCount() const { return static_cast<int>(musicData.notes.size()); }
    // The current note; none in an empty piece.
    NoteData* currentNote();
    void moveTo(int note);
    // Stops, fixes the current note and plays [start, end) from the piece,
    // freeing the current note again at the end.
    void playFixed(int end, int start);
    void showUploading(bool uploading);
    // The error text of a finished upload: empty when the server took it.
    static std::string uploadError(const WebResponse& response);
    std::string sliceText() const;

    std::vector<NoteData> sliceNotes_;
    bool uploading_ = false;
    // The piece's text as opened or as the server last took it.
    std::string uploadedText_;
    // Whether the author changed the piece, here or in an earlier visit.
    bool edited_ = false;
    // The upload button's caption and its designed text.
    WeakRef<Text> caption_;
    std::string captionText_;
};

} // namespace ks
