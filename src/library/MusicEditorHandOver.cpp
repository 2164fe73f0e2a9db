/*
 * Gives the shared hand-over string its storage; it starts out empty.
 */
#include "library/MusicEditorHandOver.h"

namespace ks {

std::string MusicEditorHandOver::musicFile;

} // namespace ks
