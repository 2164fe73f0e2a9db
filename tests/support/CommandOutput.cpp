/*
 * Puts the variables as quoted assignments in front of the command, so they apply to that command
 * alone, and collects its output through a pipe; if the pipe cannot be opened, the result is
 * empty.
 */
#include "support/CommandOutput.h"

#include <cstdio>

namespace ks::test {

std::string commandOutput(const std::map<std::string, std::string>& environment,
                          const std::string& command) {
    std::string line;
    for (const auto& [variable, value] : environment) {
        line += variable + "='" + value + "' ";
    }
    line += command;
    std::string out;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

} // namespace ks::test
