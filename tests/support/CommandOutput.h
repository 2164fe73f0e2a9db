#pragma once

#include <map>
#include <string>

namespace ks::test {

// What a shell command prints on its standard output, run with the given
// environment variables set (a test's own sound or MIDI server's).
std::string commandOutput(const std::map<std::string, std::string>& environment,
                          const std::string& command);

} // namespace ks::test
