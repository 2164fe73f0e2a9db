/*
 * Keeps a copy of the watched texts and shown states and calls arrange only when one differs from
 * the last look, storing the new state before it does.
 */
#include "app/screens/LayoutWatch.h"

#include "platform/Engine.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ks {

// Compared in place: an unchanged frame copies nothing.
void LayoutWatch::layOutLate() {
    // The sizes are compared first, since std::equal would otherwise read past the end of a
    // shorter copy, as at the first look.
    const bool same =
        seenTexts_.size() == texts.size() && seenShown_.size() == shown.size() &&
        std::equal(texts.begin(), texts.end(), seenTexts_.begin(),
                   [](const Text* text, const std::string& seen) { return text->text == seen; }) &&
        std::equal(shown.begin(), shown.end(), seenShown_.begin(),
                   [](const Object* object, bool seen) { return object->activeSelf() == seen; });
    if (same) {
        return;
    }
    seenTexts_.clear();
    for (const Text* text : texts) {
        seenTexts_.push_back(text->text);
    }
    seenShown_.clear();
    for (const Object* object : shown) {
        seenShown_.push_back(object->activeSelf());
    }
    if (arrange) {
        arrange(engine().screen());
    }
}

} // namespace ks
