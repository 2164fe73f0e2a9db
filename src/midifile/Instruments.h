#pragma once

#include <string>

namespace ks::midi {

// The General MIDI name of a program change's instrument (0-127), such as
// "Flute"; "Piano" for a program outside the table, as a player sounds it.
std::string instrumentName(int program);

} // namespace ks::midi
