#include "keyboard/UIPianoOctave.h"

#include "keyboard/KeyNumber.h"
#include "platform/Object.h"

#include <string>

namespace ks {

std::vector<Object*>& UIPianoOctave::getKeyObjects() {
    for (std::size_t i = 0; i < keyObjects.size(); ++i) {
        Object& key = required(keyObjects[i], "keyObjects[" + std::to_string(i) + "]");
        const auto designNumber = KeyNumber::parse(key.name());
        // The keyboard reports and leaves out a key it cannot number.
        if (designNumber) {
            key.setName(std::to_string(octaveIndexInKeyboard * 12 + *designNumber % 12));
        }
    }
    return keyObjects;
}

} // namespace ks
