#include "keyboard/UIPianoOctave.h"

#include "keyboard/KeyNumber.h"
#include "platform/Object.h"

#include <string>

namespace ks {

std::vector<Object*>& UIPianoOctave::getKeyObjects() {
    for (Object* key : keyObjects) {
        const auto designNumber = KeyNumber::parse(key->name());
        // The keyboard reports and leaves out a key it cannot number.
        if (designNumber) {
            key->setName(std::to_string(octaveIndexInKeyboard * 12 + *designNumber % 12));
        }
    }
    return keyObjects;
}

} // namespace ks
