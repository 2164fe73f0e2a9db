#pragma once

#include <ostream>
#include <string>

namespace ks {

// `--detect FILE`: the notes heard in a recording, one line each,
// "SECONDS NOTE" (the onset with 3 decimals, the note's name). 0 when the
// file was read, 1 with a message on `errors` when it could not be.
int detectFile(const std::string& path, std::ostream& out, std::ostream& errors);

} // namespace ks
