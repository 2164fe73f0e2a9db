#pragma once

namespace ks {

class Object;
struct ScreenContext;

// Design data of the editor screen "MusicEditor": the current note, its
// slice and skip count with a strip of the notes around it; the buttons of
// playback, slices and skip counts; the upload in the top bar, and the
// dialog that shows its result with the piece's text; the question asked on
// leaving with changes not uploaded.
class MusicEditorScreen {
public:
    static void build(Object& root, const ScreenContext& context);
};

} // namespace ks
